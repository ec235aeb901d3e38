// Status texts of failed system calls: the system's own words for an errno
// value, without the closing full stop or line end a status line cannot use.
#include "core/ErrorText.h"

#include <QTest>

#include <cerrno>

class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void systemWords_data();
    void systemWords();
    void madeFitForTheStatusLine_data();
    void madeFitForTheStatusLine();
};

// The C library's words (the tests run in the C locale), with the number
// where the socket messages show it.
void TestErrorText::systemWords_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("socketText");
    QTest::newRow("access denied") << EACCES << "Permission denied"
                                   << "Permission denied (#13)";
    QTest::newRow("net unreachable") << ENETUNREACH << "Network is unreachable"
                                     << "Network is unreachable (#101)";
    QTest::newRow("unknown") << 7777 << "Unknown error 7777"
                             << "Unknown error 7777 (#7777)";
    QTest::newRow("none") << 0 << "Success"
                          << "No Error";
}

void TestErrorText::systemWords() {
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    QFETCH(QString, socketText);
    QCOMPARE(systemErrorText(errnoValue), text);
    QCOMPARE(socketErrorText(errnoValue), socketText);
}

void TestErrorText::madeFitForTheStatusLine_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::newRow("as it is") << "Permission denied"
                              << "Permission denied";
    QTest::newRow("full stop") << "Permission denied."
                               << "Permission denied";
    QTest::newRow("line end") << "No such device\n"
                              << "No such device";
    QTest::newRow("stops and blanks") << "I/O error. .\r\n "
                                      << "I/O error";
    QTest::newRow("inner stop kept") << "Err. 5 happened"
                                     << "Err. 5 happened";
    QTest::newRow("empty") << ""
                           << "Error #5";
    QTest::newRow("nothing but stops") << " . \n"
                                       << "Error #5";
}

void TestErrorText::madeFitForTheStatusLine() {
    QFETCH(QString, description);
    QFETCH(QString, text);
    QCOMPARE(statusLineErrorText(description, 5), text);
}

QTEST_APPLESS_MAIN(TestErrorText)
#include "tst_ErrorText.moc"
