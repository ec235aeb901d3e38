// File > Scan Network: the scan window over the window's own scan engine,
// driven by fakes of the scan's services and of the window's. Nothing here
// sends anything: the fakes record what they are asked.
#include "FakeScanServices.h"
#include "FakeServices.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "app/ScanDialog.h"
#include "app/ScanResultModel.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

#include <cerrno>

namespace {

constexpr std::uint32_t ip(int last) {
    return 0xC6120000u | std::uint32_t(last); // 198.18.0.last
}

MacAddress mac(std::uint8_t last) {
    return {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
}

} // namespace

class TestScanDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuEntryNeedsAScan();
    void rowsFollowTheScan();
    void stopEndsTheScanAtOnce_data();
    void stopEndsTheScanAtOnce();
    void noticesShowAndTheScanGoesOn();
    void remembersOnlyWhenAsked_data();
    void remembersOnlyWhenAsked();
    void rememberTakesNoOtherComputersName();
    void silentRememberedComputerIsGreyed();
    void conflictsAreMarkedAndGoneEntriesDropped();
    void unaskedRepliesAreMarkedAndNeverRemembered();
    void wakeWaitsUntilUp_data();
    void wakeWaitsUntilUp();

private:
    // Opens the scan window by its menu entry.
    ScanDialog* open();
    // The table's cell texts, row by row as shown: "name|ip|mac|remembered|status".
    QStringList rows() const;
    void selectRows(const QList<int>& shownRows);

    FakeNetworkServices* net = nullptr;
    FakeScanServices* scan = nullptr;
    MainWindow* form = nullptr;
    WindowParts ui;
    ScanDialog* dialog = nullptr;
};

void TestScanDialog::init() {
    net = new FakeNetworkServices;
    scan = new FakeScanServices;
    form = new MainWindow(net->services(), nullptr, &scan->computers);
    ui = WindowParts(*form);
    form->setScanServices({scan->sweep, scan->nameQueries, scan->hostNames});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    dialog = nullptr;
}

void TestScanDialog::cleanup() {
    delete form;
    ui = WindowParts();
    delete scan;
    delete net;
}

ScanDialog* TestScanDialog::open() {
    ui.scanNetworkAction->trigger();
    dialog = form->findChild<ScanDialog*>(QStringLiteral("ScanDialog"));
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

QStringList TestScanDialog::rows() const {
    QStringList texts;
    const QAbstractItemModel* shown = dialog->scanTable->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        QStringList cells;
        for (int column : {ScanResultModel::Name, ScanResultModel::Address, ScanResultModel::Mac,
                           ScanResultModel::Remembered, ScanResultModel::Status})
            cells << shown->index(row, column).data().toString();
        texts << cells.join(u'|');
    }
    return texts;
}

void TestScanDialog::selectRows(const QList<int>& shownRows) {
    QItemSelection selection;
    const QAbstractItemModel* shown = dialog->scanTable->model();
    for (int row : shownRows)
        selection.select(shown->index(row, 0), shown->index(row, ScanResultModel::ColumnCount - 1));
    dialog->scanTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TestScanDialog::menuEntryNeedsAScan() {
    // A window given no scan services has the entry, disabled.
    FakeNetworkServices otherNet;
    MainWindow without(otherNet.services());
    const WindowParts withoutUi(without);
    QVERIFY(!withoutUi.scanNetworkAction->isEnabled());
    withoutUi.scanNetworkAction->trigger();
    QVERIFY(!without.findChild<ScanDialog*>());

    auto* file = form->menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QVERIFY(file->actions().contains(ui.scanNetworkAction));
    QCOMPARE(ui.scanNetworkAction->text(), QStringLiteral("Sca&n Network..."));
    QVERIFY(ui.scanNetworkAction->isEnabled());
    // Opening starts a scan of the window's broadcast interfaces, at once.
    QVERIFY(open());
    QVERIFY(!dialog->isModal());
    QCOMPARE(scan->sweep.starts.size(), 1);
    QCOMPARE(scan->sweep.starts.first().first().text(), QStringLiteral("198.18.0.0/24"));
    QVERIFY(form->networkScan()->running());
    QCOMPARE(dialog->scanStopButton->text(), QStringLiteral("S&top"));
    QCOMPARE(dialog->scanProgress->maximum(), 254);
    QCOMPARE(QApplication::focusWidget(), dialog->scanTable);
}

void TestScanDialog::rowsFollowTheScan() {
    QVERIFY(open());
    scan->sweep.answer(ip(10), mac(0x10));
    scan->sweep.answer(ip(100), mac(0x64));
    scan->sweep.answer(ip(2), mac(0x5E));
    scan->sweep.progress(120);
    // Listed as found, sorted by their addresses as numbers (as text,
    // .10 and .100 would come before .2).
    QCOMPARE(rows(),
             QStringList({"|198.18.0.2|00-1A-2B-3C-4D-5E|—|", "|198.18.0.10|00-1A-2B-3C-4D-10|—|",
                          "|198.18.0.100|00-1A-2B-3C-4D-64|—|"}));
    QCOMPARE(dialog->scanProgress->value(), 120);
    QCOMPARE(dialog->scanFoundLabel->text(), QStringLiteral("Scanning, computers found: 3"));

    // Names as they come: a NetBIOS refusal and the system's name settle one.
    scan->nameQueries.refuse(ip(100));
    scan->hostNames.answer(ip(100), QStringLiteral("printer.lan"));
    QCOMPARE(rows().at(2), QStringLiteral("printer.lan|198.18.0.100|00-1A-2B-3C-4D-64|—|"));

    // Sorting by another column and back.
    dialog->scanTable->sortByColumn(ScanResultModel::Mac, Qt::DescendingOrder);
    QCOMPARE(rows().first().section(u'|', 2, 2), QStringLiteral("00-1A-2B-3C-4D-64"));
    QCOMPARE(rows().last().section(u'|', 2, 2), QStringLiteral("00-1A-2B-3C-4D-10"));

    for (int last : {2, 10}) {
        scan->nameQueries.refuse(ip(last));
        scan->hostNames.answer(ip(last), QString());
    }
    scan->sweep.end();
    QVERIFY(!form->networkScan()->running());
    QCOMPARE(dialog->scanProgress->value(), dialog->scanProgress->maximum());
    QCOMPARE(dialog->scanFoundLabel->text(), QStringLiteral("Computers found: 3"));
    QCOMPARE(dialog->scanStopButton->text(), QStringLiteral("&Scan"));
    // Then each computer found is asked once whether it is up: an adapter
    // answers ARP for a computer that sleeps, too.
    QTRY_COMPARE(net->upProbe.probed.size(), 3);
    net->upProbe.answer(ip(2), UpAnswer::Kind::Echo);
    const auto statusOf = [this](const QString& address) {
        return rows()
            .filter(QLatin1Char('|') + address + QLatin1Char('|'))
            .first()
            .section(u'|', 4);
    };
    QCOMPARE(statusOf(QStringLiteral("198.18.0.2")), QStringLiteral("up (echo)"));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(QStringLiteral("198.18.0.10")),
                              QStringLiteral("answers ARP only"), 4000);
    QCOMPARE(net->upProbe.probed.size(), 3 + 2); // a round a second for two seconds
    // Scan again: a fresh list.
    dialog->scanStopButton->click();
    QCOMPARE(scan->sweep.starts.size(), 2);
    QCOMPARE(dialog->scanTable->model()->rowCount(), 0);
}

void TestScanDialog::stopEndsTheScanAtOnce_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop") << false;
    QTest::newRow("Escape") << true;
}

void TestScanDialog::stopEndsTheScanAtOnce() {
    QFETCH(bool, escape);
    QVERIFY(open());
    scan->sweep.answer(ip(2), mac(0x5E));
    scan->sweep.progress(40);
    const int stopsBefore = scan->sweep.stops;
    if (escape)
        QTest::keyClick(dialog->scanTable, Qt::Key_Escape);
    else
        dialog->scanStopButton->click();
    QVERIFY(!form->networkScan()->running());
    QCOMPARE(scan->sweep.stops, stopsBefore + 1);
    QCOMPARE(dialog->isVisible(), !escape);
    // What the sweep still reports moves nothing.
    scan->sweep.progress(200);
    scan->sweep.answer(ip(3), mac(0x5F));
    QCOMPARE(dialog->scanProgress->value(), 40);
    QCOMPARE(dialog->scanTable->model()->rowCount(), 1);
    QCOMPARE(dialog->scanFoundLabel->text(), QStringLiteral("Stopped, computers found: 1"));
    QCOMPARE(dialog->scanStopButton->text(), QStringLiteral("&Scan"));
    if (escape) {
        // Opened again: a new scan.
        QVERIFY(open());
        QCOMPARE(scan->sweep.starts.size(), 2);
        QVERIFY(form->networkScan()->running());
    }
}

// What the scan cannot do is said on the notice line, one line each, and
// the scan goes on: NetBIOS names it cannot ask, requests it cannot send.
void TestScanDialog::noticesShowAndTheScanGoesOn() {
    scan->nameQueries.openFailure = QStringLiteral("socket failed: Too many open files");
    QVERIFY(open());
    QVERIFY(dialog->scanNoticeLabel->isVisible());
    QCOMPARE(
        dialog->scanNoticeLabel->text(),
        QStringLiteral("NetBIOS and multicast DNS names cannot be asked: socket failed: Too many "
                       "open files"));
    scan->sweep.cannotSend(EINVAL);
    QCOMPARE(
        dialog->scanNoticeLabel->text(),
        QStringLiteral("NetBIOS and multicast DNS names cannot be asked: socket failed: Too many "
                       "open files\n"
                       "Some addresses could not be asked: Invalid argument"));
    QVERIFY(form->networkScan()->running());
    scan->sweep.answer(ip(2), mac(0x5E));
    QVERIFY(scan->nameQueries.sent.isEmpty());
    scan->hostNames.answer(ip(2), QStringLiteral("target.lan"));
    scan->sweep.end();
    QVERIFY(!form->networkScan()->running());
    QCOMPARE(dialog->scanFoundLabel->text(), QStringLiteral("Computers found: 1"));
}

void TestScanDialog::remembersOnlyWhenAsked_data() {
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter in the list") << true;
    QTest::newRow("Remember") << false;
}

void TestScanDialog::remembersOnlyWhenAsked() {
    QFETCH(bool, enter);
    QVERIFY(open());
    scan->sweep.answer(ip(2), mac(0x5E));
    scan->sweep.answer(ip(3), mac(0x5F));
    scan->sweep.answer(ip(254), mac(0xFE));
    scan->hostNames.answer(ip(2), QStringLiteral("target.lan"));
    scan->nameQueries.refuse(ip(2));
    QVERIFY(!dialog->rememberButton->isEnabled());
    // Enter with nothing selected remembers nothing.
    QTest::keyClick(dialog->scanTable, Qt::Key_Return);
    selectRows({0, 2});
    QVERIFY(dialog->rememberButton->isEnabled());
    QVERIFY(scan->computers.remembered.isEmpty());
    if (enter)
        QTest::keyClick(dialog->scanTable, Qt::Key_Return);
    else
        dialog->rememberButton->click();
    // The one named by its name, the other by its address.
    QCOMPARE(scan->computers.remembered,
             QStringList({"target.lan 00-1A-2B-3C-4D-5E 198.18.0.2",
                          "host-3c4dfe 00-1A-2B-3C-4D-FE 198.18.0.254"}));
    QCOMPARE(rows(), QStringList({"target.lan|198.18.0.2|00-1A-2B-3C-4D-5E|Yes|",
                                  "|198.18.0.3|00-1A-2B-3C-4D-5F|—|",
                                  "|198.18.0.254|00-1A-2B-3C-4D-FE|Yes|"}));
    // The scan's end and Close change nothing more.
    scan->sweep.end();
    dialog->closeButton->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(scan->computers.remembered.size(), 2);
}

// The name a host gives itself is another remembered computer's: that
// computer stays as it was, the one found gets a name of its own, and the
// notice line says so.
void TestScanDialog::rememberTakesNoOtherComputersName() {
    scan->computers.computers = {{QStringLiteral("nas"),
                                  mac(0x40),
                                  QStringLiteral("198.18.0.40"),
                                  {},
                                  KnownComputer::Source::Remembered,
                                  QStringLiteral("root@relay1")}};
    QVERIFY(open());
    scan->sweep.answer(ip(7), mac(0x07));
    scan->hostNames.answer(ip(7), QStringLiteral("NAS"));
    scan->nameQueries.refuse(ip(7));
    selectRows({0});
    dialog->rememberButton->click();
    QCOMPARE(scan->computers.remembered, QStringList{"NAS-2 00-1A-2B-3C-4D-07 198.18.0.7"});
    QVERIFY2(dialog->scanNoticeLabel->text().contains(
                 QStringLiteral("198.18.0.7 (00-1A-2B-3C-4D-07) is remembered as NAS-2: NAS is "
                                "another computer's name")),
             qPrintable(dialog->scanNoticeLabel->text()));
    QCOMPARE(rows().first(), QStringLiteral("NAS|198.18.0.7|00-1A-2B-3C-4D-07|Yes|"));
}

void TestScanDialog::silentRememberedComputerIsGreyed() {
    scan->computers.computers = {
        {QStringLiteral("sleeper"), mac(0x60), QStringLiteral("198.18.0.60"), {}},
        {QStringLiteral("target"), mac(0x5E), QStringLiteral("198.18.0.2"), {}}};
    QVERIFY(open());
    scan->sweep.answer(ip(2), mac(0x5E));
    scan->nameQueries.refuse(ip(2));
    scan->hostNames.answer(ip(2), QString());
    scan->sweep.end();
    QCOMPARE(rows(), QStringList({"target|198.18.0.2|00-1A-2B-3C-4D-5E|Yes|",
                                  "sleeper|198.18.0.60|00-1A-2B-3C-4D-60|Yes|not answering"}));
    const QAbstractItemModel* shown = dialog->scanTable->model();
    const QColor grey = dialog->palette().color(QPalette::Disabled, QPalette::Text);
    for (int column = 0; column < ScanResultModel::ColumnCount; ++column) {
        QCOMPARE(shown->index(1, column).data(Qt::ForegroundRole).value<QBrush>().color(), grey);
        QVERIFY(!shown->index(0, column).data(Qt::ForegroundRole).isValid());
    }
    // Only the computers that answered are counted.
    QCOMPARE(dialog->scanFoundLabel->text(), QStringLiteral("Computers found: 1"));
    QVERIFY(scan->computers.remembered.isEmpty());
}

// Every computer of an address conflict is marked and never remembered; an
// entry from before the scan reads "checking…" until its check ends, and one
// that fails leaves the list.
void TestScanDialog::conflictsAreMarkedAndGoneEntriesDropped() {
    QVERIFY(open());
    scan->sweep.answer(ip(30), mac(0x30));
    scan->sweep.answer(ip(30), mac(0x31));
    scan->sweep.answer(ip(40), mac(0x40), true);
    scan->sweep.answer(ip(50), mac(0x50), true);
    for (int host : {30, 40, 50})
        scan->hostNames.answer(ip(host), QString());
    // A refused name query is its host's answer; .50 answers nothing.
    scan->nameQueries.refuse(ip(30));
    scan->nameQueries.refuse(ip(40));
    QCOMPARE(rows(), QStringList({"|198.18.0.30|00-1A-2B-3C-4D-30|—|address conflict",
                                  "|198.18.0.30|00-1A-2B-3C-4D-31|—|address conflict",
                                  "|198.18.0.40|00-1A-2B-3C-4D-40|—|",
                                  "|198.18.0.50|00-1A-2B-3C-4D-50|—|checking…"}));
    const QAbstractItemModel* shown = dialog->scanTable->model();
    for (int row : {0, 1})
        QVERIFY(!shown->index(row, ScanResultModel::Address)
                     .data(Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());
    QVERIFY(!shown->index(2, ScanResultModel::Address).data(Qt::DecorationRole).isValid());
    QCOMPARE(shown->index(1, ScanResultModel::Address).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Address conflict: 00-1A-2B-3C-4D-30 answered for this address too"));
    scan->sweep.lose(ip(50));
    QCOMPARE(rows().size(), 3);
    selectRows({0, 1, 2});
    dialog->rememberButton->click();
    QCOMPARE(scan->computers.remembered, QStringList{"host-3c4d40 00-1A-2B-3C-4D-40 198.18.0.40"});
    QVERIFY(dialog->scanNoticeLabel->text().contains(
        QStringLiteral("198.18.0.30 (00-1A-2B-3C-4D-31) is not remembered")));
}

// A MAC address that sends ARP replies nobody asked for is marked where its
// address is, says so in its status (before the conflict it makes) and is
// never remembered; the real host of its address is only in conflict.
void TestScanDialog::unaskedRepliesAreMarkedAndNeverRemembered() {
    QVERIFY(open());
    scan->sweep.answer(ip(76), mac(0x76));
    scan->sweep.answer(ip(76), mac(0xEE));
    scan->sweep.answer(ip(2), mac(0x02));
    scan->sweep.tellUnasked(ip(76), mac(0xEE), 12);
    for (int host : {2, 76}) {
        scan->hostNames.answer(ip(host), QString());
        scan->nameQueries.refuse(ip(host));
    }
    QCOMPARE(rows(),
             QStringList({"|198.18.0.2|00-1A-2B-3C-4D-02|—|",
                          "|198.18.0.76|00-1A-2B-3C-4D-76|—|address conflict",
                          "|198.18.0.76|00-1A-2B-3C-4D-EE|—|sends ARP replies nobody asked for"}));
    const QAbstractItemModel* shown = dialog->scanTable->model();
    QVERIFY(!shown->index(2, ScanResultModel::Address)
                 .data(Qt::DecorationRole)
                 .value<QIcon>()
                 .isNull());
    QCOMPARE(shown->index(2, ScanResultModel::Address).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Sends ARP replies nobody asked for (12 in this scan): the mark of ARP "
                            "poisoning\nAddress conflict: 00-1A-2B-3C-4D-76 answered for this "
                            "address too"));
    QVERIFY(!shown->index(0, ScanResultModel::Address).data(Qt::ToolTipRole).isValid());
    selectRows({0, 2});
    dialog->rememberButton->click();
    QCOMPARE(scan->computers.remembered, QStringList{"host-3c4d02 00-1A-2B-3C-4D-02 198.18.0.2"});
    QVERIFY(dialog->scanNoticeLabel->text().contains(
        QStringLiteral("198.18.0.76 (00-1A-2B-3C-4D-EE) is not remembered: it sends ARP replies "
                       "nobody asked for (12 in this scan)")));
}

void TestScanDialog::wakeWaitsUntilUp_data() {
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("status");
    QTest::newRow("up") << true << "Up after 0 s (TCP 3389)";
    QTest::newRow("stopped in the window") << false << "Action Canceled";
}

void TestScanDialog::wakeWaitsUntilUp() {
    QFETCH(bool, answers);
    QFETCH(QString, status);
    // A Wake Up from the window first, of a computer typed by name.
    ui.nameEdit->setText(QStringLiteral("office"));
    ui.macEdit->setText(QStringLiteral("00-1A-2B-00-00-01"));
    ui.wakeUpAction->trigger();
    QCOMPARE(scan->computers.remembered.size(), 1);
    net->udp.sent.clear();

    QVERIFY(open());
    scan->sweep.answer(ip(2), mac(0x5E));
    QVERIFY(!dialog->wakeButton->isEnabled());
    selectRows({0});
    QVERIFY(dialog->wakeButton->isEnabled());
    dialog->wakeButton->click();
    QCOMPARE(net->udp.sent, QStringList({"198.18.0.2:9 ffffffffffff" +
                                         QStringLiteral("001a2b3c4d5e").repeated(32)}));
    QTRY_COMPARE(net->upProbe.probed, QList<std::uint32_t>({ip(2)}));
    QCOMPARE(rows().first().section(u'|', 4), QStringLiteral("Waking… 0 s"));
    QVERIFY(!dialog->wakeButton->isEnabled());
    if (answers)
        net->upProbe.answer(ip(2), UpAnswer::Kind::Tcp, 3389);
    else
        ui.stopAction->trigger();
    QCOMPARE(rows().first().section(u'|', 4), status);
    QVERIFY(dialog->wakeButton->isEnabled());
    // The window's name was not given to the computer woken here.
    QCOMPARE(scan->computers.remembered.size(), 1);
}

QTEST_MAIN(TestScanDialog)
#include "tst_ScanDialog.moc"
