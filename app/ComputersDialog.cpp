/*
 * Shows the remembered computers in a list and edits one of them through four fields. Data goes
 * from KnownComputers into the list, from the selected row into the fields, and from the fields
 * through checkComputerInput() back into KnownComputers. Refilling the list is kept apart from
 * filling the fields, so a refresh caused by a finished save does not overwrite what is being
 * typed. After a successful save or forget the list is rebuilt first and computersChanged() is
 * emitted last.
 */
#include "app/ComputersDialog.h"

#include "core/ComputerInput.h"
#include "core/ComputerListFile.h"
#include "core/KnownComputers.h"
#include "core/WakeRelay.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The accessible name is given by hand without the "&" of the visible caption. maxLength limits
// what can be typed or pasted; whether the text is valid is decided later, in saveComputer().
QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength, const QString& accessibleName,
                    const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setAccessibleName(accessibleName);
    edit->setToolTip(hint);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& accessibleName, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(hint);
    // Push buttons in a dialog are auto-default otherwise, and the one with the focus would take
    // over Enter. With this off, Enter stays with Save, the button made default in
    // createControls().
    button->setAutoDefault(false);
    return button;
}

} // namespace

ComputersDialog::ComputersDialog(KnownComputers& computers, QWidget* parent)
    : QDialog(parent), m_computers(computers) {
    setObjectName(QStringLiteral("ComputersDialog"));
    setWindowTitle(tr("Computers"));
    setModal(false);
    // The controls come first: showComputers() reads and fills the list widget and sets the state
    // of the Forget button.
    createControls();
    // A change made elsewhere (a wake, Get MAC, another program) shows once saved.
    connect(&m_computers, &KnownComputers::saveFinished, this, &ComputersDialog::showComputers);
    showComputers();
}

void ComputersDialog::createControls() {
    m_computerList = new QTreeWidget(this);
    m_computerList->setObjectName(QStringLiteral("computerList"));
    m_computerList->setColumnCount(ColumnCount);
    m_computerList->setHeaderLabels({tr("Name"), tr("MAC Address"), tr("IP Address"), tr("Relay")});
    m_computerList->setRootIsDecorated(false);
    m_computerList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_computerList->setAllColumnsShowFocus(true);
    m_computerList->setAccessibleName(tr("Remembered computers"));
    m_computerList->setAccessibleDescription(
        tr("Name, MAC address, IP address and relay of each remembered computer"));
    const QFontMetrics metrics = m_computerList->fontMetrics();
    const int pad = 16;
    // Columns are measured in the list's own font from sample texts, so they follow the font size
    // in use. The relay column gets no width here; it is the last one.
    m_computerList->setColumnWidth(Name,
                                   metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")) + pad);
    m_computerList->setColumnWidth(
        Mac, metrics.horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + pad);
    m_computerList->setColumnWidth(
        Address, metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + pad);
    m_computerList->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('W')) * 50);
    m_computerList->setMinimumHeight(metrics.height() * 10);
    m_computerListLabel = new QLabel(tr("&Computers:"), this);
    m_computerListLabel->setObjectName(QStringLiteral("computerListLabel"));
    m_computerListLabel->setBuddy(m_computerList);

    m_nameEdit = makeEdit(this, "nameEdit", static_cast<int>(ComputerListFile::MaxNameLength),
                          tr("Name"), tr("The Name the Computer is Remembered by"));
    m_macEdit = makeEdit(this, "macEdit", 24, tr("MAC address"),
                         tr("The MAC Address of the Computer's Network Adapter"));
    m_addressEdit = makeEdit(this, "addressEdit", 20, tr("IP address"),
                             tr("The Computer's IP Address (empty: the one remembered is kept)"));
    m_relayEdit =
        makeEdit(this, "relayEdit", static_cast<int>(RelayDestination::MaxLength), tr("Relay"),
                 tr("The ssh destination ([user@]host[:port]) of a computer on the same network "
                    "that wakes this one (empty: woken from here)"));

    auto* fields = new QFormLayout;
    // QT_TR_NOOP only marks the captions for translation; tr() in the loop looks them up. Each
    // label is its field's buddy, so Alt with the underlined letter moves the focus to that field.
    const struct {
        const char* name;
        const char* caption;
        QLineEdit* edit;
    } rows[] = {{"nameLabel", QT_TR_NOOP("&Name:"), m_nameEdit},
                {"macLabel", QT_TR_NOOP("&MAC:"), m_macEdit},
                {"addressLabel", QT_TR_NOOP("&IP Address:"), m_addressEdit},
                {"relayLabel", QT_TR_NOOP("&Relay:"), m_relayEdit}};
    for (const auto& row : rows) {
        auto* label = new QLabel(tr(row.caption), this);
        label->setObjectName(QLatin1String(row.name));
        label->setBuddy(row.edit);
        fields->addRow(label, row.edit);
    }

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    // It quotes what was typed: never read as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messageLabel->setAccessibleName(tr("Message"));
    m_messageLabel->setAccessibleDescription(tr("Why the computer was not saved"));

    m_saveButton = makeButton(this, "saveButton", tr("&Save"), tr("Save"),
                              tr("Remember the Computer as the Fields Describe it"));
    m_forgetButton = makeButton(this, "forgetButton", tr("&Forget"), tr("Forget"),
                                tr("Forget the Selected Computer"));
    m_closeButton = makeButton(this, "closeButton", tr("Close"), tr("Close"), QString());
    // Enter in a field saves.
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &ComputersDialog::saveComputer);
    connect(m_forgetButton, &QPushButton::clicked, this, &ComputersDialog::forgetSelected);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Runs when the user picks another row or select() changes the selection. showComputers()
    // blocks the list's signals, so a refill does not come through here.
    connect(m_computerList, &QTreeWidget::itemSelectionChanged, this, [this] {
        fillFromSelected();
        updateButtons();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_forgetButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_computerListLabel);
    layout->addWidget(m_computerList, 1);
    layout->addLayout(fields);
    layout->addWidget(m_messageLabel);
    layout->addLayout(buttons);

    // Each call puts its second widget right after its first, so the pairs must run down the chain
    // in this order.
    setTabOrder(m_computerList, m_nameEdit);
    setTabOrder(m_nameEdit, m_macEdit);
    setTabOrder(m_macEdit, m_addressEdit);
    setTabOrder(m_addressEdit, m_relayEdit);
    setTabOrder(m_relayEdit, m_saveButton);
    setTabOrder(m_saveButton, m_forgetButton);
    setTabOrder(m_forgetButton, m_closeButton);
}

// Filled again at each show, so changes made while the dialog was hidden are listed when it comes
// back.
void ComputersDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    showComputers();
}

void ComputersDialog::showComputers() {
    // Taken before clear(), which destroys the items together with the selection.
    const QString selected = selectedName();
    // Without the blocker, selecting the row again would run fillFromSelected() and replace
    // half-typed text with the stored values. As the signal stays away, updateButtons() is called
    // by hand at the end.
    const QSignalBlocker blocker(m_computerList);
    m_computerList->clear();
    for (const KnownComputer& computer : m_computers.all()) {
        // all() can also hold computers from other sources; those are left out, so they can be
        // neither selected nor forgotten here.
        if (computer.source != KnownComputer::Source::Remembered)
            continue;
        auto* item = new QTreeWidgetItem(m_computerList);
        item->setText(Name, computer.name);
        item->setText(Mac, macAddressText(computer.mac));
        item->setText(Address, computer.lastAddress);
        item->setText(Relay, computer.relay);
        // Names are compared by the list file's own rule, not character by character. When nothing
        // was selected, no row is.
        if (!selected.isEmpty() && ComputerListFile::sameName(computer.name, selected))
            item->setSelected(true);
    }
    updateButtons();
}

// Returns the name as the list shows it, or an empty string when no row is selected; callers take
// empty to mean no selection.
QString ComputersDialog::selectedName() const {
    const QList<QTreeWidgetItem*> items = m_computerList->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(Name);
}

// Does nothing when no row has the name. The list must be up to date, so call it after
// showComputers().
void ComputersDialog::select(const QString& name) {
    for (int row = 0; row < m_computerList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_computerList->topLevelItem(row);
        if (!ComputerListFile::sameName(item->text(Name), name))
            continue;
        // In single selection mode making the item current selects it too. If that changes the
        // selection, the signal fills the fields; if the row was selected before, no signal comes
        // and the call below does it.
        m_computerList->setCurrentItem(item);
        // Already selected: the fields show what the list holds now.
        fillFromSelected();
        return;
    }
}

// With no selection the fields keep their text. With one, the last refusal is cleared too, as it
// was about text that is now replaced.
void ComputersDialog::fillFromSelected() {
    const QList<QTreeWidgetItem*> items = m_computerList->selectedItems();
    if (items.isEmpty())
        return;
    const QTreeWidgetItem* item = items.first();
    m_nameEdit->setText(item->text(Name));
    m_macEdit->setText(item->text(Mac));
    m_addressEdit->setText(item->text(Address));
    m_relayEdit->setText(item->text(Relay));
    m_messageLabel->clear();
}

// The same checks, in the same order and words, as the command line's remember.
void ComputersDialog::saveComputer() {
    // The list is given the values in input, not the raw field texts. Only one refusal is reported
    // at a time, and nothing has been changed when it is.
    const ComputerInput input = checkComputerInput(m_nameEdit->text(), m_macEdit->text(),
                                                   m_addressEdit->text(), m_relayEdit->text());
    using Field = ComputerInput::Field;
    switch (input.refused) {
    case Field::None:
        break;
    case Field::Name:
        refuse(input.why, m_nameEdit);
        return;
    case Field::Mac:
        refuse(input.why, m_macEdit);
        return;
    case Field::Address:
        refuse(input.why, m_addressEdit);
        return;
    case Field::Relay:
        refuse(input.why, m_relayEdit);
        return;
    }
    // An empty relay takes the one remembered away. The list refuses only
    // what the check above has refused already.
    if (!m_computers.remember(input.name, input.mac, input.address, input.relay))
        return;
    m_messageLabel->clear();
    // The rebuild selects the previously selected name again, and select() then moves to the saved
    // one. With "nas" selected and "printer" typed as the name, a save keeps "nas", adds "printer"
    // and ends with "printer" selected.
    showComputers();
    select(input.name);
    emit computersChanged();
}

// Does nothing without a selection or when the list refuses. Once the row is gone nothing is
// selected and Forget turns off, but the fields keep their text, so Save can remember the computer
// again.
void ComputersDialog::forgetSelected() {
    const QString name = selectedName();
    if (name.isEmpty() || !m_computers.forget(name))
        return;
    m_messageLabel->clear();
    showComputers();
    emit computersChanged();
}

// Selecting the whole text lets the next key typed replace the refused value.
void ComputersDialog::refuse(const QString& text, QLineEdit* field) {
    m_messageLabel->setText(text);
    field->setFocus();
    field->selectAll();
}

void ComputersDialog::updateButtons() {
    m_forgetButton->setEnabled(!m_computerList->selectedItems().isEmpty());
}
