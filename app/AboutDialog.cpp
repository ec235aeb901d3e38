/*
 * Builds the About box in its constructor and sizes it once. The labels sit at fixed pixel places
 * inside a sunken panel, with the OK button below it. Labels are made first because the box, panel
 * and button are sized from the labels' measured geometry: long text or larger fonts push the
 * edges outwards from the 292 by 150 design size. Pixel font sizes keep the text in step with
 * those fixed places.
 */
#include "app/AboutDialog.h"

#include "app/AppIcon.h"
#include "app/PaletteContrast.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Client size of the box as laid out at 96 dpi.
constexpr int DesignWidth = 292;
constexpr int DesignHeight = 150;

// The label sizes itself to its text, which has to come after the font is set: the constructor
// below reads the resulting geometry to decide how wide the box must be.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  int pixelSize, bool bold, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* owner, const QString& vendorLists)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(tr("About"));

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setLineWidth(1);

    m_iconLabel = new QLabel(m_panel);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setGeometry(16, 16, 33, 33);
    m_iconLabel->setPixmap(appIcon().pixmap(QSize(32, 32), devicePixelRatioF()));

    // Navy as designed where it reads; dark and high-contrast palettes get
    // their own accent.
    const QColor accent = readableAccent(palette(), QColor(0x00, 0x00, 0x80));
    const QColor windowText = palette().color(QPalette::WindowText);
    m_nameLabel =
        makeLabel(m_panel, "nameLabel", QStringLiteral("Lanrouse"), 64, 6, 16, true, accent);
    m_platformLabel =
        makeLabel(m_panel, "platformLabel", tr("for Linux"), 66, 28, 12, false, accent);
    m_versionLabel = makeLabel(m_panel, "versionLabel", tr("Version 1.0.1 (2003-01-12)"), 67, 46,
                               12, false, windowText);
    // Wrapped within the window's width at 96 dpi rather than widening it.
    m_vendorListsLabel =
        makeLabel(m_panel, "vendorListsLabel", vendorLists, 8, 64, 11, false, windowText);
    m_vendorListsLabel->setWordWrap(true);
    // makeLabel() sized this label before word wrap was on. Here it gets 276 pixels of width and
    // the height its wrapped text needs; 8 + 276 = 284 stays inside the panel's smallest width of
    // 285.
    m_vendorListsLabel->resize(276, m_vendorListsLabel->heightForWidth(276));
    m_commentLabel = makeLabel(m_panel, "commentLabel", QString(), 8, 86, 12, false, windowText);
    m_commentLabel->resize(270, 15);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(tr("Close About Dialog"));
    m_okButton->setDefault(true);
    // The button ends the dialog as Esc and the close box do.
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::close);

    // The places as laid out, grown where this system's fonts need more room.
    int width = DesignWidth;
    // right() is the last pixel inside the label, so right() + 1 is its outer edge. A name label
    // from 64 that is 300 wide ends at 364 and makes the box 388 wide.
    for (const QLabel* label : {m_nameLabel, m_platformLabel, m_versionLabel})
        width = std::max(width, label->geometry().right() + 1 + 16 + 8);
    const QSize button = m_okButton->sizeHint().expandedTo(QSize(75, 25));
    // The comment label ends at 86 + 15 = 101, which with the margin of 8 gives the design height
    // of 109; wrapped vendor lists that reach further down make the panel taller.
    const int panelHeight = std::max({109, m_commentLabel->geometry().bottom() + 1 + 8,
                                      m_vendorListsLabel->geometry().bottom() + 1 + 8});
    m_panel->setGeometry(4, 4, width - 7, panelHeight);
    m_okButton->setGeometry((width - button.width()) / 2, 4 + panelHeight + 7, button.width(),
                            button.height());
    // At design size the button starts at 4 + 109 + 7 = 120 and ends at 145 when 25 high; the
    // margin of 5 then gives exactly 150.
    setFixedSize(width, std::max(DesignHeight, m_okButton->geometry().bottom() + 1 + 5));
}
