// The main window: the fields, the commands and the status line. It turns
// what the user types into calls of the action engine, and the engine's
// signals into fields, enabled commands and status texts.
#pragma once

#include "app/NameComboBox.h"
#include "core/ActionController.h"
#include "core/Addresses.h"
#include "core/KnownComputers.h"
#include "core/NetworkServices.h"
#include "platform/OUITable.h"
#include "platform/SystemOUIFile.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ComputerMemory;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // computers: the list the Name field offers and remembers into; none
    // (nullptr) offers and remembers nothing.
    explicit MainWindow(const NetworkServices& services, QWidget* parent = nullptr,
                        KnownComputers* computers = nullptr);
    ~MainWindow() override;

    ActionController& controller() { return *m_controller; }

    // Controls and actions, named as their object names.
    QWidget* panMain = nullptr;
    QGroupBox* grpWuRemote = nullptr;
    NameComboBox* txtWuRemoteName = nullptr;
    QLineEdit* txtWuRemoteIP = nullptr;
    QLineEdit* txtWuRemoteMAC = nullptr;
    QLineEdit* txtWuOrganization = nullptr;
    QLineEdit* txtWuOrgAddress = nullptr;
    QPushButton* btnWuWakeUp = nullptr;
    QPushButton* btnWuGetMAC = nullptr;
    QPushButton* btnWuPing = nullptr;
    QPushButton* btnWuStop = nullptr;
    QGroupBox* grpWuOptions = nullptr;
    QCheckBox* chkWuUseARP = nullptr;
    QCheckBox* chkWuUseNBTStat = nullptr;
    QStatusBar* stbStatus = nullptr;
    QLabel* stbStatusPanel = nullptr;
    QAction* actExit = nullptr;
    QAction* actAbout = nullptr;
    QAction* actWuWakeUp = nullptr;
    QAction* actWuGetMAC = nullptr;
    QAction* actWuPing = nullptr;
    QAction* actWuStop = nullptr;
    QAction* actWuUseARP = nullptr;
    QAction* actWuUseNBTStat = nullptr;
    QAction* actWuForget = nullptr;

    void WuShowStatus(const QString& text);
    void WuTestActions();

    // Vendor table: loaded once from oui.txt after start-up.
    TOUITable& vendorTable() { return m_vendorTable; }
    // Set by the first load, whatever its outcome: the file is read only once.
    bool vendorsLoaded() const { return m_vendorsLoaded; }
    // The system's copy of the list, read when the program's directory has none.
    QString systemVendorFile = SystemOUIFileName();
    // oui.txt in the program's directory when it is there, else the system's
    // copy when that is there, else the program-directory name (whose open
    // failure then names the place the user can put the file).
    QString vendorFileName() const;
    void WuLoadOUI();
    void WuClearOUI();
    const TOUIData* WuFindOUI(std::int32_t oui) const;
    void WuShowOUI(const TMACAddress& mac);

    // Commands.
    void actExitExecute();

    // Remembered computers.
    void WuLoadComputers();
    // Fills the MAC and vendor fields when the name is a known computer.
    void WuFillFromName(const QString& name);
    void WuForgetComputer(const QString& name);

    // Settings and About.
    void WuLoadSettings();
    void WuSaveSettings();
    void actAboutExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void createActions();
    void createControls();
    void createMenu();
    void connectController();
    QLineEdit* fieldEdit(ActionController::Field field) const;
    void showVendor(const std::optional<Vendor>& vendor);
    void connectComputers();
    // Forget is for a remembered computer in the Name field.
    void updateForget();

    TOUITable m_vendorTable;
    bool m_vendorsLoaded = false;
    // Closed: a load still queued opens nothing.
    bool m_closed = false;
    class TableVendors;
    std::unique_ptr<TableVendors> m_vendors;
    ActionController* m_controller = nullptr;
    KnownComputers* m_computers = nullptr;
    ComputerMemory* m_memory = nullptr;
    // The engine is writing the Name field: that is no choice of the user's.
    bool m_engineWritesName = false;
    // The MAC text the Name field last filled in.
    QString m_filledMac;
};
