// Octet strings from files shown as text: UTF-8, Latin-1 where not valid UTF-8.
#include "core/OctetText.h"

#include <QTest>

// Each row gives raw octets and the exact text that octetsToText must return, so an octet that is
// lost or replaced shows up as a difference.
class TestOctetText : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
};

void TestOctetText::decode_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Cisco Systems, Inc") << "Cisco Systems, Inc";
    QTest::newRow("utf-8") << QByteArray("ITF Fr\xC3\xB6schl GmbH")
                           << QString::fromUtf8("ITF Fröschl GmbH");
    QTest::newRow("four-octet utf-8")
        << QByteArray("a\xF0\x9F\x98\x80z") << QString::fromUtf8("a\xF0\x9F\x98\x80z");
    QTest::newRow("latin-1") << QByteArray("M\xFCnchen") << QString::fromUtf8("München");
    // The choice is made for each sequence, not for the whole string: 0xC3 0xB6 is read as UTF-8
    // and the lone 0xF6 as Latin-1, and both give ö.
    QTest::newRow("mixed") << QByteArray("\xC3\xB6 \xF6") << QString::fromUtf8("ö ö");
    // An overlong form of "/" must not decode to it; each octet becomes its own Latin-1 character.
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80")
                               << QString::fromUtf8("í\xC2\xA0\xC2\x80");
    // 0xE2 0x82 lacks its third octet, so both octets are kept as Latin-1.
    QTest::newRow("cut short at end")
        << QByteArray("ab\xE2\x82") << QString::fromUtf8("abâ\xC2\x82");
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QString::fromUtf8("ô\xC2\x90\xC2\x80\xC2\x80");
    QTest::newRow("lone continuation") << QByteArray("\x80x") << QString::fromUtf8("\xC2\x80x");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestOctetText::decode() {
    QFETCH(QByteArray, octets);
    QFETCH(QString, text);
    QCOMPARE(octetsToText(std::string_view(octets.constData(), std::size_t(octets.size()))), text);
}

QTEST_GUILESS_MAIN(TestOctetText)
#include "tst_OctetText.moc"
