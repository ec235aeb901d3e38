// The main window: fields, commands, status line and the controller that
// runs one network action at a time.
#pragma once

#include "core/QvDef.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;
class TWSocket;
class TPing;
struct TOUIData;

enum TWuAction : std::uint8_t { waNone = 0, waWakeUp = 1, waGetMAC = 2, waPing = 3 };

// State shared by the steps of one action.
extern TWuAction CurrentAction;
extern QString StatusText;
extern QString TargetName;
extern TIPAddr TargetIP;
extern std::uint16_t NBTTransactionID;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Controls and actions, named as their object names.
    QWidget* panMain = nullptr;
    QGroupBox* grpWuRemote = nullptr;
    QLineEdit* txtWuRemoteName = nullptr;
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
    TWSocket* socWuUDP = nullptr;

    // Controller.
    void WuShowStatus(const QString& text);
    void WuTestActions();
    void WuActionRun();
    void WuEnumEnd();
    void WuTimer(int timerId);

    // Commands.
    void actWuWakeUpExecute();
    void actWuGetMACExecute();
    void actWuPingExecute();
    void actWuStopExecute();
    void actExitExecute();

    // Target resolution.
    void WuResolveIP();
    void socWuUDPDnsLookupDone(std::uint16_t error);

    // Vendor table.
    void WuLoadOUI();
    void WuClearOUI();
    const TOUIData* WuFindOUI(std::int32_t oui) const;
    void WuShowOUI(const TMACAddress& mac);

    // MAC discovery.
    void WuGetMACbyARP();
    void WuSendNBTStat();
    void socWuUDPDataAvailable(std::uint16_t errorCode);

    // Ping.
    TPing* socWuPing = nullptr;
    void WuSendPing();
    void socWuPingEchoReply(TPing* sender, int status);

    // Settings and About.
    void WuLoadSettings();
    void WuSaveSettings();
    void actAboutExecute();

    // Timer 1 of the window: one expiry after the interval, none once killed.
    void SetTimer(int timerId, int milliseconds);
    void KillTimer(int timerId);
    bool TimerActive(int timerId) const;

    // The private start-up message that loads the vendor table.
    static constexpr int WM_WULOADOUI = 0x0401;
    void PostLoadOUI();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void createActions();
    void createControls();
    void createMenu();
    void createPing();
    // One pass of the event loop. False when the application is closing or
    // the action in progress was ended meanwhile.
    bool WuPumpMessages();

    QTimer* FTimer1 = nullptr;
    unsigned FActionSerial = 0;
};

// True once the main window has been closed; progress pumps stop then.
extern bool ApplicationTerminated;

// Removes leading and trailing characters whose code is 32 or less.
QString TrimBlanks(const QString& text);
