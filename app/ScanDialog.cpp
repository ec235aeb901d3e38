/*
 * Runs a network scan from a non-modal dialog and shows its reports in a sorted, filtered table.
 * The scan's index for a computer is also its row in the source model, and the later steps
 * (status, remembering, waking) refer to computers by that row, not by their place in the view. A
 * scan that ends by itself without an error is followed by a check of which computers are up,
 * whose results find their rows through m_checkedRows. Waking goes through a controller shared
 * with other windows, so m_wakeStage tells whether a wake-up in progress is this dialog's own. A
 * new scan resets the rows and whatever points at them.
 */
#include "app/ScanDialog.h"

#include "app/ScanResultModel.h"
#include "core/KnownComputers.h"
#include "core/NetworkScan.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Enter in the list remembers; on a button it presses that button.
    button->setAutoDefault(true);
    return button;
}

// The Enter key of the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
// Shift or Alt held the key does not count.
bool isEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// The scan, the controller and the two pointers are held without taking ownership, so they have to
// outlive the dialog.
ScanDialog::ScanDialog(NetworkScan& scan, ActionController& controller, KnownComputers* computers,
                       UpCheck* upCheck, QWidget* parent)
    : QDialog(parent), m_scan(scan), m_controller(controller), m_computers(computers),
      m_upCheck(upCheck) {
    setObjectName(QStringLiteral("ScanDialog"));
    setWindowTitle(tr("Scan Network"));
    setModal(false);
    m_wakeTicks.setInterval(1000);
    connect(&m_wakeTicks, &QTimer::timeout, this, &ScanDialog::showWaking);
    // The controls come first: updateButtons and updateFound below read the table, the model and
    // the labels made here. The scan itself waits for showEvent.
    createControls();
    connectScan();
    connectController();
    updateButtons();
    updateFound();
}

void ScanDialog::createControls() {
    m_model = new ScanResultModel(this);
    m_model->setPalette(palette());
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(ScanResultModel::SortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_sorted->setSortLocaleAware(true);
    // An entry from before the scan whose check failed answered nothing.
    m_sorted->setFilterRole(ScanResultModel::ListedRole);
    // A fixed string matches anywhere in the role's text, so a value that merely contains "listed"
    // would pass as well. Rows filtered out stay in m_model, which keeps its rows equal to the
    // scan's indexes.
    m_sorted->setFilterFixedString(QStringLiteral("listed"));

    scanNoticeLabel = new QLabel(this);
    scanNoticeLabel->setObjectName(QStringLiteral("scanNoticeLabel"));
    scanNoticeLabel->setWordWrap(true);
    scanNoticeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scanNoticeLabel->setAccessibleDescription(tr("What the scan has to say about the networks"));
    scanNoticeLabel->hide();

    scanTable = new QTableView(this);
    scanTable->setObjectName(QStringLiteral("scanTable"));
    scanTable->setModel(m_sorted);
    scanTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    scanTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    scanTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells, which the
    // tab order set below relies on.
    scanTable->setTabKeyNavigation(false);
    scanTable->setWordWrap(false);
    scanTable->setSortingEnabled(true);
    scanTable->sortByColumn(ScanResultModel::Address, Qt::AscendingOrder);
    scanTable->verticalHeader()->hide();
    // One line of text a row, as compact as a list.
    scanTable->verticalHeader()->setDefaultSectionSize(scanTable->fontMetrics().height() + 6);
    scanTable->horizontalHeader()->setStretchLastSection(true);
    scanTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    scanTable->setAccessibleName(tr("Computers found"));
    scanTable->setAccessibleDescription(
        tr("Name, IP address, MAC address, vendor, whether remembered, and status of each "
           "computer the scan found. Enter remembers the selected computers."));
    // The filter sees Enter before the table does; see eventFilter.
    scanTable->installEventFilter(this);
    // Column widths are measured from sample texts in the table's own font, so they grow with it.
    const QFontMetrics metrics = scanTable->fontMetrics();
    const int pad = 16;
    scanTable->setColumnWidth(ScanResultModel::Name,
                              metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWWWWWW")) + pad);
    scanTable->setColumnWidth(ScanResultModel::Address,
                              metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + pad);
    scanTable->setColumnWidth(ScanResultModel::Mac,
                              metrics.horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + pad);
    scanTable->setColumnWidth(ScanResultModel::Vendor,
                              metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWWWWWW")) + pad);
    const QString rememberedHeader =
        m_model->headerData(ScanResultModel::Remembered, Qt::Horizontal).toString();
    scanTable->setColumnWidth(ScanResultModel::Remembered,
                              metrics.horizontalAdvance(rememberedHeader) + 2 * pad);
    scanTable->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('W')) * 70);
    scanTable->setMinimumHeight(metrics.height() * 14);

    scanTableLabel = new QLabel(tr("Co&mputers:"), this);
    scanTableLabel->setObjectName(QStringLiteral("scanTableLabel"));
    // Alt+M on the label moves the focus to the table, since a label takes none itself.
    scanTableLabel->setBuddy(scanTable);

    scanProgress = new QProgressBar(this);
    scanProgress->setObjectName(QStringLiteral("scanProgress"));
    // The range is 0 to 1 and not 0 to 0, which Qt draws as a busy indicator. The same reason
    // stands behind each std::max(..., 1) on the maximum.
    scanProgress->setRange(0, 1);
    scanProgress->setValue(0);
    scanProgress->setFormat(tr("%v of %m addresses"));
    scanProgress->setAccessibleName(tr("Addresses asked"));
    scanProgress->setAccessibleDescription(
        tr("How many of the networks' addresses the scan has asked so far"));

    // Its text is what a screen reader reads, and changes as computers are found.
    scanFoundLabel = new QLabel(this);
    scanFoundLabel->setObjectName(QStringLiteral("scanFoundLabel"));
    scanFoundLabel->setAccessibleDescription(tr("How many computers answered the scan"));

    // The tool-tip is left empty because updateButtons sets it, with the caption, for each state
    // of the scan.
    scanStopButton = makeButton(this, "scanStopButton", tr("&Scan"), QString());
    rememberButton = makeButton(this, "rememberButton", tr("&Remember"),
                                tr("Remember the Selected Computers by Name"));
    wakeButton = makeButton(this, "wakeButton", tr("&Wake"),
                            tr("Wake the Selected Computer and Wait until it Answers"));
    closeButton = makeButton(this, "closeButton", tr("&Close"), tr("Stop the Scan and Close"));
    // One button both starts and stops: the scan's state at the time of the click decides, not the
    // caption.
    connect(scanStopButton, &QPushButton::clicked, this, [this] {
        if (m_scan.running())
            m_scan.stop();
        else
            startScan();
    });
    connect(rememberButton, &QPushButton::clicked, this, &ScanDialog::rememberSelected);
    connect(wakeButton, &QPushButton::clicked, this, &ScanDialog::wakeSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model exists only once setModel has been called. Another call of setModel
    // would bring a new one, and this connection would have to be made again.
    connect(scanTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScanDialog::updateButtons);

    auto* status = new QHBoxLayout;
    status->addWidget(scanProgress, 1);
    status->addWidget(scanFoundLabel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {scanStopButton, rememberButton, wakeButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scanNoticeLabel);
    layout->addWidget(scanTableLabel);
    layout->addWidget(scanTable, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // The Scan button is as wide as its wider caption, so it does not jump.
    const int scanWidth =
        std::max(scanStopButton->sizeHint().width(), QPushButton(tr("S&top")).sizeHint().width());
    scanStopButton->setMinimumWidth(scanWidth);

    setTabOrder(scanTable, scanStopButton);
    setTabOrder(scanStopButton, rememberButton);
    setTabOrder(rememberButton, wakeButton);
    setTabOrder(wakeButton, closeButton);
    scanTable->setFocus();
}

// The three reports about a computer share one slot, as each carries the scan's index and the
// computer.
void ScanDialog::connectScan() {
    connect(&m_scan, &NetworkScan::notice, this, &ScanDialog::showNotice);
    connect(&m_scan, &NetworkScan::progress, this, [this](int probed, int total) {
        // A late count from a sweep already stopped moves nothing.
        if (!m_scan.running())
            return;
        // The maximum is set before the value because a progress bar ignores a value outside its
        // range: with the starting range of 0 to 1, a count of 40 would be dropped. A count above
        // the total is cut to it.
        scanProgress->setMaximum(std::max(total, 1));
        scanProgress->setValue(std::min(probed, scanProgress->maximum()));
    });
    connect(&m_scan, &NetworkScan::computerFound, this, &ScanDialog::computerReported);
    connect(&m_scan, &NetworkScan::computerUpdated, this, &ScanDialog::computerReported);
    connect(&m_scan, &NetworkScan::computerSettled, this, &ScanDialog::computerReported);
    connect(&m_scan, &NetworkScan::finished, this, &ScanDialog::scanFinished);
    if (m_upCheck != nullptr)
        connect(m_upCheck, &UpCheck::settled, this, &ScanDialog::upCheckSettled);
}

void ScanDialog::connectController() {
    // The controller may be started from elsewhere too, and Wake must be disabled then as well.
    connect(&m_controller, &ActionController::started, this, &ScanDialog::updateButtons);
    connect(&m_controller, &ActionController::wakeUpSent, this, &ScanDialog::wakeUpSent);
    connect(&m_controller, &ActionController::finished, this, &ScanDialog::engineFinished);
}

// A scan already running is left alone, so that showing the dialog does not empty its list.
void ScanDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened, not brought back from the task bar.
    if (!event->spontaneous() && !m_scan.running())
        startScan();
}

// Accepting, rejecting and closing the window all end here, so the scan and the check stop
// whichever way the dialog goes. A wake-up is not stopped: the controller carries on with it.
void ScanDialog::done(int result) {
    m_scan.stop();
    if (m_upCheck != nullptr)
        m_upCheck->stop();
    QDialog::done(result);
}

// m_model is null until createControls has run, and events can arrive before that.
void ScanDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && m_model)
        m_model->setPalette(palette());
    QDialog::changeEvent(event);
}

bool ScanDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scanTable && event->type() == QEvent::KeyPress &&
        isEnter(*static_cast<QKeyEvent*>(event))) {
        // Returning true keeps the key from going on to the dialog, where Enter would press the
        // default button.
        rememberSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Everything is reset before start() is called: a notice or a computer reported from within that
// call would be lost if the clearing came after it. A wake-up still in progress keeps its stage
// but loses its row, so setStatus must accept -1 as no row.
void ScanDialog::startScan() {
    m_model->clear();
    m_wakeRow = -1;
    m_checkedRows.clear();
    // Results of the previous check belong to rows that are gone. Should one still arrive, the
    // emptied m_checkedRows makes upCheckSettled drop it.
    if (m_upCheck != nullptr)
        m_upCheck->stop();
    m_notices.clear();
    scanNoticeLabel->clear();
    scanNoticeLabel->hide();
    m_stopped = false;
    scanProgress->setRange(0, 1);
    scanProgress->setValue(0);
    // start() returns an empty text on success; otherwise the text is shown as a notice and the
    // bar stays at 0 of 1.
    const QString error = m_scan.start();
    if (!error.isEmpty()) {
        showNotice(error);
    } else {
        scanProgress->setMaximum(std::max(m_scan.addressCount(), 1));
    }
    updateButtons();
    updateFound();
}

void ScanDialog::showNotice(const QString& text) {
    // Notices add up, one a line, until the next scan clears them, so an error does not hide an
    // earlier message.
    m_notices.append(text);
    scanNoticeLabel->setText(m_notices.join(QLatin1Char('\n')));
    scanNoticeLabel->show();
}

// The model is changed first, because both updates read from it.
void ScanDialog::computerReported(int index, const ScannedComputer& computer) {
    m_model->setComputer(index, computer);
    updateFound();
    updateButtons();
}

void ScanDialog::scanFinished(bool stopped, const QString& error) {
    // Set before updateFound below, which words the count by it.
    m_stopped = stopped;
    if (!stopped && error.isEmpty()) {
        // The progress slot ignores counts once the scan no longer runs, so the bar is filled
        // here. After a stop or an error it stays where it was, and no check is started.
        scanProgress->setValue(scanProgress->maximum());
        checkFound();
    }
    if (!error.isEmpty())
        showNotice(error);
    updateButtons();
    updateFound();
}

// A running scan takes precedence over m_stopped. A scan ended by an error, not by a stop, gets
// the plain wording. Each wording is a whole text with its own %1, so that translators can order
// it freely.
void ScanDialog::updateFound() {
    const int found = m_model->answeringCount();
    QString text;
    if (m_scan.running())
        text = tr("Scanning, computers found: %1");
    else if (m_stopped)
        text = tr("Stopped, computers found: %1");
    else
        text = tr("Computers found: %1");
    scanFoundLabel->setText(text.arg(found));
}

// Everything is worked out anew from the scan, the selection and the controller, so this may be
// called from any slot and in any order. Remember needs a store and at least one row; Wake needs
// exactly one row and an idle controller.
void ScanDialog::updateButtons() {
    const bool running = m_scan.running();
    scanStopButton->setText(running ? tr("S&top") : tr("&Scan"));
    scanStopButton->setToolTip(running ? tr("Stop the Scan") : tr("Scan the Networks Again"));
    const QList<int> rows = selectedRows();
    rememberButton->setEnabled(m_computers != nullptr && !rows.isEmpty());
    wakeButton->setEnabled(rows.size() == 1 && !m_controller.busy());
}

// The view selects rows of the sorted proxy, which are mapped back here: the first line shown may
// be row 7 of the model. Sorting the result makes it independent of the order of clicks and of the
// view.
QList<int> ScanDialog::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : scanTable->selectionModel()->selectedRows())
        rows.append(m_sorted->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A computer that cannot be remembered gets a notice and is passed over, and the rest of the
// selection still goes through. The signal is sent once after the loop, however many were
// remembered, and not at all if none was.
void ScanDialog::rememberSelected() {
    if (m_computers == nullptr)
        return;
    bool any = false;
    for (int row : selectedRows()) {
        const ScannedComputer& computer = m_model->computer(row);
        if (computer.unasked()) {
            showNotice(unaskedNotRememberedText(computer));
            continue;
        }
        if (computer.conflict()) {
            showNotice(conflictNotRememberedText(computer));
            continue;
        }
        if (rememberScanned(*m_computers, computer)) {
            m_model->setRemembered(row);
            any = true;
        }
    }
    if (any)
        emit computersRemembered();
}

void ScanDialog::wakeSelected() {
    const QList<int> rows = selectedRows();
    // Checked again although the button is disabled in these cases, since this method is public.
    if (rows.size() != 1 || m_controller.busy())
        return;
    const ScannedComputer& computer = m_model->computer(rows.first());
    // Row, stage and clock are set before the controller is called, because it may answer from
    // within wakeUp(). If it finishes there, endWake has already set the stage to None and the
    // test for refused input below is passed over.
    m_wakeRow = rows.first();
    m_wakeStage = WakeStage::Sending;
    m_wakeClock.start();
    showWaking();
    // Sent, then one round of probes a second until it answers, as `wake
    // --wait` does; only the adapter woken counts.
    ActionController::WakeUpOptions options;
    options.waitSeconds = WakeWaitSeconds;
    // An address of 0 stands for none and is handed on as an empty text.
    m_controller.wakeUp(macAddressText(computer.mac),
                        computer.address != 0 ? ipToText(computer.address) : QString(), options);
    // Input the engine refused starts nothing and ends with no finished().
    if (m_wakeStage == WakeStage::Sending && !m_controller.busy())
        endWake(m_controller.status());
}

// The signal also comes for a wake-up begun elsewhere; only one that this dialog is sending moves
// on to waiting.
void ScanDialog::wakeUpSent() {
    if (m_wakeStage != WakeStage::Sending)
        return;
    m_wakeStage = WakeStage::Waiting;
    // The clock starts again, so the seconds shown count the wait alone: after 3 s of sending, the
    // status begins at 0 s. The ticks start only now, so the text stands still while sending.
    m_wakeClock.start();
    m_wakeTicks.start();
    showWaking();
}

// Another action's end, or that of a wake-up begun elsewhere, leaves the stage alone. The buttons
// are updated in either case, as Wake depends on whether the controller is busy.
void ScanDialog::engineFinished(const ActionController::Result& result) {
    if (m_wakeStage != WakeStage::None && result.action == ActionController::Action::WakeUp)
        endWake(result.status);
    updateButtons();
}

// Each computer that answered ARP is asked once whether it is up: an
// adapter answers ARP for a computer that sleeps, too.
void ScanDialog::checkFound() {
    if (m_upCheck == nullptr)
        return;
    m_checkedRows.clear();
    QList<UpTarget> targets;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ScannedComputer& computer = m_model->computer(row);
        if (!computer.answering || computer.checking || computer.thisComputer ||
            computer.address == 0)
            continue;
        // The two lists grow together, so a target's index in the check leads back to its row: if
        // rows 0, 2 and 5 qualify, index 1 means row 2. Both are complete before the check starts.
        m_checkedRows << row;
        targets << UpTarget{computer.address, computer.mac};
    }
    if (!targets.isEmpty())
        m_upCheck->start(targets, UpCheckSeconds);
}

void ScanDialog::upCheckSettled(int index, const UpResult& result) {
    // An index with no row comes from a check whose list has been cleared since.
    if (index < 0 || index >= m_checkedRows.size())
        return;
    const int row = m_checkedRows.at(index);
    // A wake-up's own status stands.
    if (row == m_wakeRow && m_wakeStage != WakeStage::None)
        return;
    // Every state other than Up reads as ARP only, which holds because checkFound asks only
    // computers that answered the scan.
    m_model->setStatus(row, result.state == UpResult::State::Up
                                ? tr("up (%1)").arg(result.answer.text())
                                : tr("answers ARP only"));
}

void ScanDialog::showWaking() {
    // Whole seconds, rounded down: 2900 ms shows as 2 s.
    m_model->setStatus(m_wakeRow, tr("Waking… %1 s").arg(m_wakeClock.elapsed() / 1000));
}

// Ends a wake-up whether it was refused, failed or succeeded. The ticks must stop, or the next one
// would write the waiting text over the final status. m_wakeRow keeps its value; the stage alone
// tells that no wake-up is in progress.
void ScanDialog::endWake(const QString& status) {
    m_wakeStage = WakeStage::None;
    m_wakeTicks.stop();
    m_model->setStatus(m_wakeRow, status);
    updateButtons();
}
