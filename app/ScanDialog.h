// File > Scan Network: a scan of this computer's networks started as the
// window opens, each computer listed as the scan reports it. The user may
// remember the selected computers (Remember, or Enter in the list) and wake
// one through the main window's engine, then see it come up. Nothing is
// remembered unless asked for.
#pragma once

#include "core/ActionController.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

class KnownComputers;
class NetworkScan;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class ScanResultModel;
struct ScannedComputer;

class ScanDialog : public QDialog {
    Q_OBJECT
public:
    // How long a computer woken here is waited for.
    static constexpr int WakeWaitSeconds = 120;

    // How long each computer found is checked for, once the scan has ended.
    static constexpr int UpCheckSeconds = 2;

    // computers: where Remember remembers; none (nullptr) disables it.
    // upCheck: tells which computers found are up (none: not asked).
    ScanDialog(NetworkScan& scan, ActionController& controller, KnownComputers* computers,
               UpCheck* upCheck = nullptr, QWidget* parent = nullptr);

    QLabel* scanNoticeLabel = nullptr;
    QLabel* scanTableLabel = nullptr;
    QTableView* scanTable = nullptr;
    QProgressBar* scanProgress = nullptr;
    QLabel* scanFoundLabel = nullptr;
    QPushButton* scanStopButton = nullptr;
    QPushButton* rememberButton = nullptr;
    QPushButton* wakeButton = nullptr;
    QPushButton* closeButton = nullptr;

    ScanResultModel& model() { return *m_model; }

    // A new scan; the list starts empty.
    void startScan();
    // Remembers the selected computers.
    void rememberSelected();
    // Wakes the selected computer, then waits until it answers.
    void wakeSelected();
    // The rows of the model (the scan's indexes) selected in the list.
    QList<int> selectedRows() const;

    void done(int result) override;

signals:
    // Computers were remembered.
    void computersRemembered();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class WakeStage { None, Sending, Waiting };

    void createControls();
    void connectScan();
    void connectController();
    void updateButtons();
    void updateFound();
    void showNotice(const QString& text);
    void computerReported(int index, const ScannedComputer& computer);
    void scanFinished(bool stopped, const QString& error);
    void wakeUpSent();
    void engineFinished(const ActionController::Result& result);
    void checkFound();
    void upCheckSettled(int index, const UpResult& result);
    void showWaking();
    void endWake(const QString& status);

    NetworkScan& m_scan;
    ActionController& m_controller;
    KnownComputers* m_computers;
    UpCheck* m_upCheck;
    QList<int> m_checkedRows; // by the check's index
    ScanResultModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    // How the last scan ended, for the found count: running, done or stopped.
    bool m_stopped = false;
    QStringList m_notices;

    WakeStage m_wakeStage = WakeStage::None;
    int m_wakeRow = -1; // -1: the row is gone with a new scan
    QElapsedTimer m_wakeClock;
    QTimer m_wakeTicks;
};
