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
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About"));

    panMain = new QFrame(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panMain->setLineWidth(1);

    imgIcon = new QLabel(panMain);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(16, 16, 33, 33);
    imgIcon->setPixmap(appIcon().pixmap(QSize(32, 32), devicePixelRatioF()));

    // Navy as designed where it reads; dark and high-contrast palettes get
    // their own accent.
    const QColor accent = readableAccent(palette(), QColor(0x00, 0x00, 0x80));
    const QColor windowText = palette().color(QPalette::WindowText);
    labName = makeLabel(panMain, "labName", QStringLiteral("Lanrouse"), 64, 6, 16, true, accent);
    labOS = makeLabel(panMain, "labOS", tr("for Linux"), 66, 28, 12, false, accent);
    labVersion = makeLabel(panMain, "labVersion", tr("Version 1.0.1 (2003-01-12)"), 67, 46, 12,
                           false, windowText);
    // Wrapped within the window's width at 96 dpi rather than widening it.
    labVendors = makeLabel(panMain, "labVendors", vendorLists, 8, 64, 11, false, windowText);
    labVendors->setWordWrap(true);
    labVendors->resize(276, labVendors->heightForWidth(276));
    labComment = makeLabel(panMain, "labComment", QString(), 8, 86, 12, false, windowText);
    labComment->resize(270, 15);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(tr("Close About Dialog"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &AboutDialog::btnOKClick);

    // The places as laid out, grown where this system's fonts need more room.
    int width = DesignWidth;
    for (const QLabel* label : {labName, labOS, labVersion})
        width = std::max(width, label->geometry().right() + 1 + 16 + 8);
    const QSize button = btnOK->sizeHint().expandedTo(QSize(75, 25));
    const int panelHeight = std::max(
        {109, labComment->geometry().bottom() + 1 + 8, labVendors->geometry().bottom() + 1 + 8});
    panMain->setGeometry(4, 4, width - 7, panelHeight);
    btnOK->setGeometry((width - button.width()) / 2, 4 + panelHeight + 7, button.width(),
                       button.height());
    setFixedSize(width, std::max(DesignHeight, btnOK->geometry().bottom() + 1 + 5));
}

// Esc and the close box end the dialog the same way as the button.
void AboutDialog::btnOKClick() {
    close();
}
