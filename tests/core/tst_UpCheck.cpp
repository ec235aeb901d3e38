// UpCheck on a fake probe: each target settled once, whatever answers
// after; targets that join a check under way; an open check's end.
#include "FakeServices.h"
#include "core/UpCheck.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr Ipv4Address Shared = 0xC6120002;  // 198.18.0.2
constexpr Ipv4Address Joining = 0xC6120003; // 198.18.0.3
const MacAddress Own{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const MacAddress Other{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x99};

// The indexes settled, in order.
QList<int> indexes(const QSignalSpy& settled) {
    QList<int> settledIndexes;
    for (const QList<QVariant>& arguments : settled)
        settledIndexes << arguments.at(0).toInt();
    return settledIndexes;
}

UpResult::State state(const QSignalSpy& settled, int at) {
    return settled.at(at).at(1).value<UpResult>().state;
}

} // namespace

class TestUpCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachTargetOfASharedAddressSettlesOnce();
    void aTargetJoinsTheCheckUnderWay();
    void anOpenCheckEndsWhenClosed();

private:
    std::unique_ptr<FakeUpProbe> probe;
    std::unique_ptr<FakeNeighbours> neighbours;
    std::unique_ptr<UpCheck> check;
};

void TestUpCheck::init() {
    probe = std::make_unique<FakeUpProbe>();
    neighbours = std::make_unique<FakeNeighbours>();
    check = std::make_unique<UpCheck>(*probe, *neighbours);
}

void TestUpCheck::cleanup() {
    check.reset();
    neighbours.reset();
    probe.reset();
}

// Two computers remembered at one address, the neighbour entry holding the
// first's MAC address: the first is up once, however often the address
// answers, and the second waits on until the time is up.
void TestUpCheck::eachTargetOfASharedAddressSettlesOnce() {
    neighbours->broadcast = 0xC61200FF;
    neighbours->cached =
        NeighbourAnswer{NeighbourAnswer::Outcome::Found,
                        QByteArray(reinterpret_cast<const char*>(Own.data()), 6), 0};
    QSignalSpy settled(check.get(), &UpCheck::settled);
    QSignalSpy finished(check.get(), &UpCheck::finished);
    check->start({UpTarget{Shared, Own}, UpTarget{Shared, Other}}, 2);
    QTRY_COMPARE(probe->probed, QList<Ipv4Address>{Shared}); // one round, one probe an address
    probe->answer(Shared, UpAnswer::Kind::Echo);
    probe->answer(Shared, UpAnswer::Kind::Tcp, 3389);
    probe->answer(Shared, UpAnswer::Kind::NetBios);
    QCOMPARE(indexes(settled), QList<int>{0});
    QCOMPARE(state(settled, 0), UpResult::State::Up);
    QVERIFY(check->running());
    QVERIFY(finished.isEmpty());
    QVERIFY(probe->forgotten.isEmpty()); // the second still waits for its answers
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(indexes(settled), (QList<int>{0, 1}));
    QCOMPARE(state(settled, 1), UpResult::State::AnotherDevice);
    QCOMPARE(probe->forgotten, QList<Ipv4Address>{Shared});
}

// A target added after the first round is probed at once, then with each
// round; the check ends when its time is up, not when the targets it had
// first are settled.
void TestUpCheck::aTargetJoinsTheCheckUnderWay() {
    QSignalSpy settled(check.get(), &UpCheck::settled);
    QSignalSpy finished(check.get(), &UpCheck::finished);
    check->start({UpTarget{Shared, std::nullopt}}, 2);
    check->setOpen(true);
    QTRY_COMPARE(probe->probed, QList<Ipv4Address>{Shared});
    probe->answer(Shared, UpAnswer::Kind::Echo);
    QCOMPARE(indexes(settled), QList<int>{0});
    QCOMPARE(check->add(UpTarget{Joining, std::nullopt}), 1);
    QCOMPARE(probe->probed, (QList<Ipv4Address>{Shared, Joining}));
    QTRY_COMPARE_WITH_TIMEOUT(probe->probed.size(), 3, 3000); // the next round: it alone
    QCOMPARE(probe->probed.last(), Joining);
    QVERIFY(finished.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(indexes(settled), (QList<int>{0, 1}));
    QCOMPARE(state(settled, 1), UpResult::State::NoReply);
    QCOMPARE(check->add(UpTarget{Joining, std::nullopt}), -1);
}

// Open, a check with no target waits; closed once every target it was given
// is settled, it ends from the event loop without waiting for a round.
void TestUpCheck::anOpenCheckEndsWhenClosed() {
    QSignalSpy finished(check.get(), &UpCheck::finished);
    check->start({}, 10);
    check->setOpen(true);
    QTest::qWait(50);
    QVERIFY(finished.isEmpty());
    QCOMPARE(check->add(UpTarget{Joining, std::nullopt}), 0);
    QTRY_COMPARE(probe->probed, QList<Ipv4Address>{Joining});
    probe->answer(Joining, UpAnswer::Kind::Tcp, 22);
    QVERIFY(finished.isEmpty());
    check->setOpen(false);
    QVERIFY(finished.isEmpty()); // never from inside the call
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 500);
    QVERIFY(!check->running());
}

QTEST_GUILESS_MAIN(TestUpCheck)
#include "tst_UpCheck.moc"
