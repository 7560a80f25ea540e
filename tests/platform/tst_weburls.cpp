/*
 * Checks, mostly from tables, how stored lines and links become addresses to open. Each _data slot
 * fills the table for the slot named like it without the suffix. Where no address may be opened
 * the expected url is empty, so one comparison covers accepted and refused input alike. For links
 * the tables also give the action to take and whether the user is asked first, which depends on
 * the text shown for the link.
 */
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
    void follow_data();
    void follow();
    void targetForMessage();
};

void TestWebUrls::web_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("url"); // empty: not opened
    QTest::newRow("bare host") << "www.x.org" << "http://www.x.org";
    QTest::newRow("http") << "http://x.org/a?b=1" << "http://x.org/a?b=1";
    // QUrl keeps schemes in lower case, so just the spelling of the scheme changes.
    QTest::newRow("upper case secure") << "HTTPS://x.org" << "https://x.org";
    QTest::newRow("mixed case") << "Http://x.org" << "http://x.org";
    QTest::newRow("ftp") << "ftp://files.x.org" << "ftp://files.x.org";
    QTest::newRow("blanks around") << "  x.org  " << "http://x.org";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("other scheme") << "smb://host/share" << "";
    QTest::newRow("empty") << "" << "";
    // Blanks at the ends are dropped, but a line break inside refuses the whole line.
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
    // Encoding "?", "&", "#" and "/" keeps them part of the address. Left plain, "?" would start
    // the mail headers, and "attach" could name a file to send.
    QTest::newRow("attachment") << "ann@x.org?attach=/etc/passwd" << "mailto:ann@x.org%3Fattach=%2Fetc%2Fpasswd";
    QTest::newRow("headers") << "ann@x.org&cc=b@y.org#x" << "mailto:ann@x.org%26cc=b@y.org%23x";
    QTest::newRow("blank inside") << "ann smith@x.org" << "mailto:ann%20smith@x.org";
    // The letter is two bytes in UTF-8, C3 and BC, and each is encoded by itself.
    QTest::newRow("non-ASCII") << QStringLiteral("j\u00fcrgen@x.de") << "mailto:j%C3%BCrgen@x.de";
    QTest::newRow("stored scheme") << "mailto:ann@x.org" << "mailto:ann@x.org";
    QTest::newRow("stored scheme, upper case") << " MailTo:ann@x.org" << "mailto:ann@x.org";
    // One scheme is taken off and one put back, so the second "mailto:" stays as part of the
    // address.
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
    // Compared in encoded form, because toString() may decode characters and hide whether they
    // were encoded.
    QCOMPARE(result ? QString::fromLatin1(result->toEncoded()) : QString(), url);
    if (result)
        QVERIFY(result->query().isEmpty() && result->fragment().isEmpty());
}

void TestWebUrls::follow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("action"); // LinkFollow::Action
    QTest::addColumn<QString>("url"); // encoded, for Open
    QTest::addColumn<bool>("confirm");
    const int record = int(LinkFollow::Action::Record);
    const int open = int(LinkFollow::Action::Open);
    const int refuse = int(LinkFollow::Action::Refuse);
    QTest::newRow("record") << "AmbrDB-5-12" << "Plan" << record << "" << false;
    QTest::newRow("web") << "https://example.org/a?b=1" << "our page" << open << "https://example.org/a?b=1" << false;
    QTest::newRow("ftp upper case") << "FTP://files.example.org" << "" << open << "ftp://files.example.org" << false;
    QTest::newRow("bare host") << "www.example.org" << "www.example.org" << open << "http://www.example.org" << false;
    // "example.org:" could be parsed as a scheme, since dots are allowed in one; it has to be read
    // as a host with a port.
    QTest::newRow("host and port") << "example.org:8080/x" << "" << open << "http://example.org:8080/x" << false;
    // The shown text and the target name the same host, so the different path needs no
    // confirmation.
    QTest::newRow("same host, other path") << "https://example.org/login" << "example.org" << open
                                           << "https://example.org/login" << false;
    QTest::newRow("mail") << "mailto:ann@example.org" << "ann@example.org" << open << "mailto:ann@example.org" << false;
    // Unlike mailAddressUrl, which keeps such text encoded in the address, a link loses everything
    // from the "?" on, also where it is written "%3F".
    QTest::newRow("mail attachment") << "mailto:ann@example.org?attach=~/.ssh/id_rsa" << "" << open
                                     << "mailto:ann@example.org" << false;
    QTest::newRow("mail encoded query") << "mailto:ann@example.org%3Fattach=x" << "" << open
                                        << "mailto:ann@example.org" << false;
    // Cutting at the "?" leaves no address, so the link is refused.
    QTest::newRow("mail, empty") << "mailto:?to=ann@example.org" << "" << refuse << "" << false;
    // The shown host differs here too, but confirm stays false because a refused link opens
    // nothing.
    QTest::newRow("smb") << "smb://192.0.2.7/share/invoice.desktop" << "https://bank.example/login" << refuse << "" << false;
    QTest::newRow("file url") << "file:///home/ann/x.desktop" << "" << refuse << "" << false;
    QTest::newRow("app handler") << "vscode://vscode.git/clone?url=https://192.0.2.7/r.git" << "" << refuse << "" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << "" << refuse << "" << false;
    QTest::newRow("web without slashes") << "http:example.org" << "" << refuse << "" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << "" << refuse << "" << false;
    QTest::newRow("home path") << "~/bin/x" << "" << refuse << "" << false;
    // The drive letter and its colon look like a scheme with one letter.
    QTest::newRow("drive") << "C:\\x.exe" << "" << refuse << "" << false;
    QTest::newRow("line break") << "https://x.org/\nevil" << "" << refuse << "" << false;
    QTest::newRow("empty") << "" << "" << refuse << "" << false;
    // The shown text is itself an address and names another host than the target, so the user has
    // to confirm.
    QTest::newRow("other host shown") << "https://evil.example/login" << "https://bank.example/login" << open
                                      << "https://evil.example/login" << true;
    QTest::newRow("other host, bare") << "http://evil.example" << "www.bank.example" << open << "http://evil.example"
                                      << true;
    QTest::newRow("other mail shown") << "mailto:eve@evil.example" << "ann@example.org" << open
                                      << "mailto:eve@evil.example" << true;
    QTest::newRow("shown file url") << "https://example.org" << "file:///etc/passwd" << open << "https://example.org"
                                    << true;
    // Plain words name no address that could contradict the target, so no question is asked.
    QTest::newRow("words shown") << "https://evil.example" << "click here" << open << "https://evil.example" << false;
}

void TestWebUrls::follow()
{
    QFETCH(QString, target);
    QFETCH(QString, shown);
    QFETCH(int, action);
    QFETCH(QString, url);
    QFETCH(bool, confirm);
    const LinkFollow result = linkFollow(target, shown);
    QCOMPARE(int(result.action), action);
    // The url is looked at for Open alone; for the other actions the row has to expect an empty
    // one.
    QCOMPARE(result.action == LinkFollow::Action::Open ? QString::fromLatin1(result.url.toEncoded()) : QString(), url);
    QCOMPARE(result.confirm, confirm);
}

void TestWebUrls::targetForMessage()
{
    // The outer blanks go and the line break becomes a blank, which keeps the target on one line.
    QCOMPARE(linkTargetForMessage(QStringLiteral(" smb://a/b\nc ")), QStringLiteral("smb://a/b c"));
    const QString cut = linkTargetForMessage(QString(1000, QLatin1Char('x')));
    // 300 characters of the 1000 are kept, and the ellipsis makes 301.
    QCOMPARE(cut.size(), 301);
    QVERIFY(cut.endsWith(QChar(0x2026)));
}

QTEST_GUILESS_MAIN(TestWebUrls)
#include "tst_weburls.moc"
