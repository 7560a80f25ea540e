#include "platform/weburls.h"

#include <QtTest>

class TestWebUrls : public QObject
{
    Q_OBJECT
private slots:
    void web_data();
    void web();
    void mail_data();
    void mail();
};

void TestWebUrls::web_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("url"); // empty: not opened
    QTest::newRow("bare host") << "www.x.org" << "http://www.x.org";
    QTest::newRow("http") << "http://x.org/a?b=1" << "http://x.org/a?b=1";
    QTest::newRow("upper case secure") << "HTTPS://x.org" << "https://x.org";
    QTest::newRow("mixed case") << "Http://x.org" << "http://x.org";
    QTest::newRow("ftp") << "ftp://files.x.org" << "ftp://files.x.org";
    QTest::newRow("blanks around") << "  x.org  " << "http://x.org";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("other scheme") << "smb://host/share" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("line break") << "x.org\nevil" << "";
}

void TestWebUrls::web()
{
    QFETCH(QString, line);
    QFETCH(QString, url);
    const std::optional<QUrl> result = webAddressUrl(line);
    QCOMPARE(result ? result->toString() : QString(), url);
}

void TestWebUrls::mail_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("url"); // encoded; empty: not opened
    QTest::newRow("plain") << "ann@x.org" << "mailto:ann@x.org";
    QTest::newRow("attachment") << "ann@x.org?attach=/etc/passwd" << "mailto:ann@x.org%3Fattach=%2Fetc%2Fpasswd";
    QTest::newRow("headers") << "ann@x.org&cc=b@y.org#x" << "mailto:ann@x.org%26cc=b@y.org%23x";
    QTest::newRow("blank inside") << "ann smith@x.org" << "mailto:ann%20smith@x.org";
    QTest::newRow("non-ASCII") << QStringLiteral("j\u00fcrgen@x.de") << "mailto:j%C3%BCrgen@x.de";
    QTest::newRow("stored scheme") << "mailto:ann@x.org" << "mailto:ann@x.org";
    QTest::newRow("stored scheme, upper case") << " MailTo:ann@x.org" << "mailto:ann@x.org";
    QTest::newRow("only one scheme dropped") << "mailto:mailto:a@b" << "mailto:mailto:a@b";
    QTest::newRow("scheme alone") << "mailto:" << "";
    QTest::newRow("empty") << "   " << "";
    QTest::newRow("control") << "ann@x.org\r\nBcc: b@y.org" << "";
}

void TestWebUrls::mail()
{
    QFETCH(QString, line);
    QFETCH(QString, url);
    const std::optional<QUrl> result = mailAddressUrl(line);
    QCOMPARE(result ? QString::fromLatin1(result->toEncoded()) : QString(), url);
    if (result)
        QVERIFY(result->query().isEmpty() && result->fragment().isEmpty());
}

QTEST_GUILESS_MAIN(TestWebUrls)
#include "tst_weburls.moc"
