#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "addressbook/contactrecord.h"
#include "appointments/appointmenteditorstate.h"
#include "exchange/propertylines.h"
#include "exchange/ui/exchangemenu.h"
#include "richtext/storeddocument.h"

#include <QFile>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// File > Add from: choosing the file, refusals and what reaches the editor openers.
class TestAddFrom : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Moment::fromDateTime(QDate(2027, 3, 10), QTime(9, 0)).value()};
    std::unique_ptr<TestContext> m_services;
    std::unique_ptr<ExchangeMenu> m_menu;
    QList<ContactRecord> m_cards;
    QList<AppointmentEditorState> m_events;
    QStringList m_asked;    // filter and last file of each open dialog
    QString m_choice;
    bool m_flagWhileAsked = false;

    QString path(const QString &name) const { return m_services->dir.filePath(name); }

private slots:
    void init()
    {
        m_services = std::make_unique<TestContext>(m_clock);
        m_menu = std::make_unique<ExchangeMenu>(m_services->context, nullptr);
        m_cards.clear();
        m_events.clear();
        m_asked.clear();
        m_menu->setAddFromTargets([this](const ContactRecord &r) { m_cards << r; },
                                  [this](const AppointmentEditorState &s) { m_events << s; });
        m_menu->setOpenFileRunner([this](const QString &filter, const QString &last) {
            m_asked << filter << last;
            m_flagWhileAsked = isMessageBoxUp();
            return m_choice;
        });
    }

    void firstEntryOpensAndTheRestIsReported()
    {
        MessageRecorder messages;
        QVERIFY(writeFile(path("two.vcf"), "BEGIN:VCARD\r\nFN:One\r\nNOTE:Hello\r\nEND:VCARD\r\n"
                                           "BEGIN:VCARD\r\nFN:Two\r\nEND:VCARD\r\n"));
        m_choice = path("two.vcf");
        m_menu->addFromVCard();
        QCOMPARE(m_cards.size(), 1);
        QCOMPARE(m_cards.first().title, QStringLiteral("One"));
        QVERIFY(RichText::isStoredDocument(m_cards.first().description));
        QCOMPARE(RichText::plainTextOfStored(m_cards.first().description), QStringLiteral("Hello"));
        QCOMPARE(m_cards.first().birthDate, QDate(2027, 3, 10));
        QCOMPARE(messages.texts(), QStringList{"Entries in the file not read: 1."});
        QVERIFY(m_flagWhileAsked);
        QVERIFY(!isMessageBoxUp());

        // The calendar command shares the dialog and its last file.
        QVERIFY(writeFile(path("one.vcs"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270310T100000\r\n"
                                           "DTEND:20270310T110000\r\nDESCRIPTION:A;B\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        m_choice = path("one.vcs");
        m_menu->addFromVCalendar();
        QCOMPARE(m_asked, (QStringList{"vCard files (*.vcf)", "", "vCalendar files (*.vcs)", path("two.vcf")}));
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().begin, Moment::fromDateTime(QDate(2027, 3, 10), QTime(10, 0)).value());
        QCOMPARE(RichText::plainTextOfStored(m_events.first().description), QStringLiteral("A\nB"));
        QCOMPARE(messages.texts().size(), 1);
    }

    void nothingOrAnError_data()
    {
        QTest::addColumn<QString>("name"); // the file chosen; empty: cancelled
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("error");
        QTest::newRow("cancelled") << QString() << QByteArray() << false;
        QTest::newRow("missing") << "gone.vcs" << QByteArray() << false;
        QTest::newRow("no frame") << "bad.vcs" << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n") << true;
        QTest::newRow("date only") << "date.vcs"
                                   << QByteArray("BEGIN:VCALENDAR\r\nDTSTART:20040512\r\nDTEND:20040512T100000\r\n"
                                                 "END:VCALENDAR\r\n") << true;
        QTest::newRow("a folder") << "folder.vcs" << QByteArray() << true;
        QTest::newRow("too large") << "large.vcs" << QByteArray() << true;
    }

    void nothingOrAnError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, error);
        MessageRecorder messages;
        m_choice = name.isEmpty() ? QString() : path(name);
        if (!content.isEmpty())
            QVERIFY(writeFile(m_choice, content));
        if (name == QLatin1String("folder.vcs"))
            QVERIFY(QDir().mkdir(m_choice));
        if (name == QLatin1String("large.vcs")) {
            QFile large(m_choice);
            QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(PropertyLines::MaxBytes + 1));
        }
        m_menu->addFromVCalendar();
        QVERIFY(m_events.isEmpty());
        if (error) {
            QCOMPARE(messages.texts(), QStringList{"Error reading file."});
            QCOMPARE(messages.messages.first().kind, MessageKind::Error);
            QVERIFY(messages.messages.first().messageBoxUp);
        } else {
            QVERIFY(messages.messages.isEmpty());
        }
    }
};

QTEST_MAIN(TestAddFrom)
#include "tst_addfrom.moc"
