#include "app/NameComboBox.h"

#include "app/OpaqueLineEdit.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

const QString MacSeparator = QStringLiteral("    ");

// Each entry of the open list shows the computer's MAC address after its name.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text += MacSeparator + index.data(NameComboBox::MacRole).toString();
    }
};

} // namespace

NameComboBox::NameComboBox(QWidget* parent) : QComboBox(parent) {
    // Editable with this line edit from the start (setEditable would first
    // make a line edit of its own): the text cursor's blink repaints the
    // field alone, as in the other fields.
    setLineEdit(new OpaqueLineEdit(this));
    // The list is the program's; Enter runs a command, it adds no entry.
    setInsertPolicy(QComboBox::NoInsert);
    // Long names in the list must not widen the window.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setMaxVisibleItems(12);
    view()->setItemDelegate(new EntryDelegate(view()));
    view()->installEventFilter(this);
}

QString NameComboBox::text() const {
    return lineEdit()->text();
}

void NameComboBox::setText(const QString& text) {
    lineEdit()->setText(text);
}

void NameComboBox::setMaxLength(int length) {
    lineEdit()->setMaxLength(length);
}

void NameComboBox::setComputers(const QList<KnownComputer>& computers) {
    const QString typed = text();
    const int cursor = lineEdit()->cursorPosition();
    const int highlighted = view()->isVisible() ? view()->currentIndex().row() : -1;
    {
        const QSignalBlocker blocker(this);
        const QSignalBlocker editBlocker(lineEdit());
        clear();
        for (const KnownComputer& computer : computers) {
            addItem(computer.name);
            const int row = count() - 1;
            setItemData(row, macAddressText(computer.mac), MacRole);
            setItemData(row, computer.source == KnownComputer::Source::Remembered, RememberedRole);
            if (!computer.relay.isEmpty()) {
                // Marked beside its name; the name alone fills the field.
                const QString through = tr("Woken through %1").arg(computer.relay);
                setItemIcon(row, style()->standardIcon(QStyle::SP_DriveNetIcon));
                setItemData(row, through, Qt::ToolTipRole);
                setItemData(row, through, Qt::AccessibleDescriptionRole);
            }
        }
        setCurrentIndex(-1);
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(cursor);
    }
    // After Shift+Del the open list highlights the entry that took its place.
    if (highlighted >= 0 && count() > 0)
        view()->setCurrentIndex(model()->index(std::min(highlighted, count() - 1), 0));
}

void NameComboBox::showPopup() {
    emit popupAboutToShow();
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup == window())
        return;
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        int width = view()->fontMetrics().horizontalAdvance(itemText(row) + MacSeparator +
                                                            itemData(row, MacRole).toString());
        if (!itemIcon(row).isNull())
            width += iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    // Room for the item's margins, the frame and a scroll bar.
    const int needed = widest + popup->width() - view()->viewport()->width() +
                       2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    if (needed <= popup->width())
        return;
    QRect area = popup->geometry();
    area.setWidth(needed);
    if (const QScreen* screen = popup->screen()) {
        const QRect available = screen->availableGeometry();
        area.setWidth(std::min(area.width(), available.width()));
        if (area.right() > available.right())
            area.moveRight(available.right());
    }
    popup->setGeometry(area);
}

QString NameComboBox::highlightedName() const {
    const QModelIndex index = view()->currentIndex();
    if (!index.isValid() || !index.data(RememberedRole).toBool())
        return {};
    return index.data(Qt::EditRole).toString();
}

bool NameComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ShiftModifier) {
            const QString name = highlightedName();
            if (!name.isEmpty())
                emit forgetRequested(name);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
