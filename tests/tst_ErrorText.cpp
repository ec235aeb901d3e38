// Status texts of failed system calls: the system's own words for an errno
// value, without the closing full stop or line end a status line cannot use.
#include "core/ErrorText.h"

#include <QTest>

#include <cerrno>
#include <cstring>

class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void systemErrorText_data();
    void systemErrorText();
};

void TestErrorText::systemErrorText_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::newRow("access denied") << EACCES;
    QTest::newRow("not found") << ENOENT;
    QTest::newRow("device") << EIO;
    QTest::newRow("net unreachable") << ENETUNREACH;
    QTest::newRow("timed out") << ETIMEDOUT;
    QTest::newRow("not supported") << EOPNOTSUPP;
    QTest::newRow("rarely met") << ENOTBLK;
    QTest::newRow("unknown") << 7777;
    QTest::newRow("negative") << -1;
}

void TestErrorText::systemErrorText() {
    QFETCH(int, errnoValue);
    const QString result = ::systemErrorText(errnoValue);
    QCOMPARE(result, QString::fromLocal8Bit(std::strerror(errnoValue)));
    QVERIFY(!result.isEmpty());
    QVERIFY(!result.endsWith(u'.'));
    QVERIFY(!result.endsWith(u'\n'));
}

QTEST_APPLESS_MAIN(TestErrorText)
#include "tst_ErrorText.moc"
