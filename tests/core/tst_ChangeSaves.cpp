// The changes one part of the program makes to the known computers, matched
// with the ends of their saves by id: an end told before the change's call
// returned, one told later, a failure, and the changes of other parts.
#include "FakeServices.h"
#include "core/ChangeSaves.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(FakeComputers::Save)

class TestChangeSaves : public QObject {
    Q_OBJECT
private slots:
    void tellsEachOwnChange_data();
    void tellsEachOwnChange();
    void leavesOtherChangesAlone();
};

void TestChangeSaves::tellsEachOwnChange_data() {
    QTest::addColumn<FakeComputers::Save>("save");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved before the call returned") << FakeComputers::Save::AtOnce << true;
    QTest::newRow("saved later") << FakeComputers::Save::Later << true;
    QTest::newRow("not saved") << FakeComputers::Save::Fails << false;
}

void TestChangeSaves::tellsEachOwnChange() {
    QFETCH(FakeComputers::Save, save);
    QFETCH(bool, saved);
    FakeComputers computers;
    computers.save = save;
    ChangeSaves saves(computers);
    QSignalSpy ended(&saves, &ChangeSaves::saveEnded);
    const MacAddress mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (const QString& name : {QStringLiteral("nas"), QStringLiteral("box")})
        QVERIFY(saves.make([&] { return computers.remember(name, mac, QString()); }, name));
    QCOMPARE(saves.saving(), save == FakeComputers::Save::Later);
    QTRY_COMPARE(ended.size(), 2);
    QCOMPARE(ended.at(0), (QVariantList{QStringLiteral("nas"), saved}));
    QCOMPARE(ended.at(1), (QVariantList{QStringLiteral("box"), saved}));
    QVERIFY(!saves.saving());
}

// A change the list refused is not waited for; the saves of changes made
// elsewhere are not this part's, even those told during its own call.
void TestChangeSaves::leavesOtherChangesAlone() {
    FakeComputers computers;
    ChangeSaves saves(computers);
    QSignalSpy ended(&saves, &ChangeSaves::saveEnded);
    const MacAddress mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    QVERIFY(!saves.make([] { return std::optional<quint64>(); }, QStringLiteral("refused")));
    QVERIFY(!saves.saving());
    (void)computers.remember(QStringLiteral("elsewhere"), mac, QString());
    QVERIFY(saves.make(
        [&] {
            (void)computers.remember(QStringLiteral("also elsewhere"), mac, QString());
            return computers.remember(QStringLiteral("mine"), mac, QString());
        },
        QStringLiteral("mine")));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first(), (QVariantList{QStringLiteral("mine"), true}));
    QVERIFY(!saves.saving());
}

QTEST_GUILESS_MAIN(TestChangeSaves)
#include "tst_ChangeSaves.moc"
