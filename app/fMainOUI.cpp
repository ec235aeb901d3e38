// The vendor table of the main window: organization and address by OUI.
#include "app/fMainOUI.h"

#include "app/MainWindow.h"
#include "core/OctetText.h"
#include "core/QvDef.h"
#include "platform/QvDefSystem.h"
#include "platform/StrFileStream.h"
#include "platform/SystemOUIFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

TOUITable OUIList;
bool OUILoaded = false;
QString OUISystemFileName = SystemOUIFileName();

QString OUIFileName() {
    const QString own = ExtractFilePathW(ParamStrW(0)) + QStringLiteral("oui.txt");
    if (!QFileInfo::exists(own) && !OUISystemFileName.isEmpty() &&
        QFileInfo::exists(OUISystemFileName))
        return OUISystemFileName;
    return own;
}

void MainWindow::WuLoadOUI() {
    if (OUILoaded)
        return;
    // Set before events are processed below: a second call arriving from there returns at the test
    // above instead of loading again.
    OUILoaded = true;
    const QString fileName = OUIFileName();
    WuShowStatus(QStringLiteral("Loading OUI's..."));
    // Lets the status line appear before the load blocks. The window may also be closed during
    // this pass, hence the check that follows.
    QCoreApplication::processEvents();
    if (ApplicationTerminated)
        return;

    QString failure;
    {
        // The commands are re-evaluated however the load ends.
        struct TTestActionsAtEnd {
            MainWindow* Form;
            ~TTestActionsAtEnd() { Form->WuTestActions(); }
        } testActions{this};
        // Declared after testActions and so destroyed before it: the file is closed by the time
        // the commands are re-evaluated.
        std::unique_ptr<TStrFileStreamW> stream;
        try {
            stream = std::make_unique<TStrFileStreamW>(fileName, fmOpenRead | fmShareDenyWrite);
            QCoreApplication::processEvents();
            if (!ApplicationTerminated) {
                const int count = OUIList.Load(*stream);
                WuShowStatus(QStringLiteral("Loaded %1 OUI's").arg(count));
            }
        } catch (const Exception& error) {
            // Only noted here and shown after the block, when the stream is gone and the commands
            // are up to date.
            failure = error.Message();
        }
    }
    if (!failure.isEmpty())
        WuShowStatus(failure);
}

void MainWindow::WuClearOUI() {
    OUIList.Clear();
}

const TOUIData* MainWindow::WuFindOUI(std::int32_t oui) const {
    return OUIList.Find(oui);
}

void MainWindow::WuShowOUI(const TMACAddress& mac) {
    // The same key as in TableVendors::find(), and the two must agree: 0x08, 0x00, 0x27 at indexes
    // 5, 4, 3 give 0x080027, or 524327.
    const TOUIData* vendor = WuFindOUI(mac[5] * 65536 + mac[4] * 256 + mac[3]);
    // An unknown vendor leaves both fields as they are; for Get MAC they are already blank,
    // cleared by actWuGetMACExecute().
    if (!vendor)
        return;
    txtWuOrganization->setText(OctetsToText(vendor->Organization));
    // Setting the text leaves the cursor at its end, which would scroll a long text to its tail.
    txtWuOrgAddress->setText(OctetsToText(vendor->Address));
    // Long texts show their beginning, not their tail.
    txtWuOrganization->setCursorPosition(0);
    txtWuOrgAddress->setCursorPosition(0);
}
