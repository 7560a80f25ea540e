#include "exchange/propertylines.h"
#include "exchange/vcalendarreader.h"
#include "exchange/vcardreader.h"

#include <QtTest>

namespace {

// Lines joined by CR LF, with a final break.
QByteArray file(const QList<QByteArray> &lines) { return lines.join("\r\n") + "\r\n"; }
QByteArray card(const QList<QByteArray> &body) { return file(QList<QByteArray>{"BEGIN:VCARD"} + body + QList<QByteArray>{"END:VCARD"}); }
QByteArray calendar(const QList<QByteArray> &body)
{
    return file(QList<QByteArray>{"BEGIN:VCALENDAR"} + body + QList<QByteArray>{"END:VCALENDAR"});
}

// "name=value" per field row, for comparing the grid in one line.
QStringList rows(const ContactRecord &r)
{
    QStringList out;
    for (const ContactField &f : r.fields.rows())
        out << f.name + u'=' + f.value;
    return out;
}

ContactRecord oneCard(const QByteArray &bytes)
{
    const QList<ContactRecord> cards = readVCards(bytes, nullptr, QDate(2024, 1, 1));
    if (cards.size() != 1)
        qWarning("expected one card, got %d", int(cards.size()));
    return cards.value(0);
}

QDateTime at(QDate d, int h, int m = 0) { return QDateTime(d, QTime(h, m), QTimeZone::utc()); }

} // namespace

class TestCardReaders : public QObject
{
    Q_OBJECT

private slots:
    void lines();
    void split_data();
    void split();
    void continuations_data();
    void continuations();
    void charsets();

    void names_data();
    void names();
    void fieldRows_data();
    void fieldRows();
    void memosNotesAndBirthday();
    void cardFrames_data();
    void cardFrames();
    void severalCards();
    void badInput();

    void dateTimes_data();
    void dateTimes();
    void zones_data();
    void zones();
    void event();
    void eventFrames_data();
    void eventFrames();
    void priority_data();
    void priority();
};

void TestCardReaders::lines()
{
    // The whole literal but its terminator: the reader stops at the NUL inside it.
    static constexpr char bytes[] = "a\r\nb\nc\rd\r\n\r\ne\0f\nignored";
    const PropertyLines l(QByteArray(bytes, sizeof bytes - 1));
    QCOMPARE(l.lines(), (QList<QByteArray>{"a", "b", "c", "d", "", "e"}));
    QCOMPARE(PropertyLines(QByteArray()).count(), 0);
    PropertyLines t("\n\nX\n  \n\n");
    t.trimEmptyEnds();
    QCOMPARE(t.lines(), (QList<QByteArray>{"X", "  "}));
}

void TestCardReaders::split_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("qp");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("adr") << QByteArray(";;Main Street 1;Springfield;;12345;") << false << false
                         << QStringList{"", "", "Main Street 1", "Springfield", "", "12345"};
    QTest::newRow("a;;b") << QByteArray("a;;b") << false << false << QStringList{"a", "", "b"};
    QTest::newRow(";a") << QByteArray(";a") << false << false << QStringList{"", "a"};
    QTest::newRow(";") << QByteArray(";") << false << false << QStringList{""};
    QTest::newRow(";;") << QByteArray(";;") << false << false << QStringList{"", ""};
    QTest::newRow("a;b;") << QByteArray("a;b;") << false << false << QStringList{"a", "b"};
    QTest::newRow("empty") << QByteArray() << false << false << QStringList{};
    QTest::newRow("qp x/y") << QByteArray("x=0D=0Ay") << true << false << QStringList{"x", "y"};
    QTest::newRow("qp x/") << QByteArray("x=0D=0A") << true << false << QStringList{"x"};
    QTest::newRow("qp /x") << QByteArray("=0D=0Ax") << true << false << QStringList{"", "x"};
    QTest::newRow("qp x//y") << QByteArray("x=0D=0A=0D=0Ay") << true << false << QStringList{"x", "", "y"};
    QTest::newRow("qp bad hex stays") << QByteArray("x=ZZ=4") << true << false << QStringList{"x=ZZ=4"};
    QTest::newRow("qp encoded ; does not split") << QByteArray("a=3Bb;c") << true << false << QStringList{"a;b", "c"};
    QTest::newRow("old format: \\; splits") << QByteArray("a\\;b") << false << false << QStringList{"a\\", "b"};
    QTest::newRow("escaped") << QByteArray("a\\;b\\,c;d\\ne\\\\f") << false << true
                             << QStringList{"a;b,c", "d", "e\\f"};
    QTest::newRow("escaped backslash before ;") << QByteArray("a\\\\;b") << false << true << QStringList{"a\\", "b"};
}

void TestCardReaders::split()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, qp);
    QFETCH(bool, escapes);
    QFETCH(QStringList, items);
    QCOMPARE(splitPropertyValue(value, qp, QByteArray(), escapes), items);
}

void TestCardReaders::continuations_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("last");
    QTest::newRow("qp soft break") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:First=0D=0ASecond=\r\nThird\r\nX:y")
                                   << QStringList{"First", "SecondThird"} << 1;
    QTest::newRow("qp parameter anywhere") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:A=0D=0AB")
                                           << QStringList{"A", "B"} << 0;
    QTest::newRow("bare qp parameter") << QByteArray("NOTE;QUOTED-PRINTABLE:A=0D=0AB") << QStringList{"A", "B"} << 0;
    QTest::newRow("plain = ends nothing") << QByteArray("URL:http://x/?id=\r\nEMAIL:a@b")
                                          << QStringList{"http://x/?id="} << 0;
    QTest::newRow("folded") << QByteArray("NOTE:Long\r\n  text\r\n\tmore\r\nX:y") << QStringList{"Long textmore"} << 2;
    QTest::newRow("qp break then blank-led line")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\n b") << QStringList{"a b"} << 1;
    QTest::newRow("qp break before the end line")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nEND:VCARD") << QStringList{"a="} << 0;
    QTest::newRow("not past the end") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=") << QStringList{"a="} << 0;
    QTest::newRow("no colon") << QByteArray("NOTE\r\n x") << QStringList{} << 1;
    QTest::newRow("quoted colon in parameter") << QByteArray("TEL;TYPE=\"a:b\":123") << QStringList{"123"} << 0;
}

void TestCardReaders::continuations()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, items);
    QFETCH(int, last);
    const PropertyLines l(text);
    int end = -1;
    QCOMPARE(l.read(0, &end, false).items, items);
    QCOMPARE(end, last);
}

void TestCardReaders::charsets()
{
    QCOMPARE(splitPropertyValue("Caf=E9", true, "ISO-8859-1", false), QStringList{"Café"});
    QCOMPARE(splitPropertyValue("Caf=C3=A9", true, {}, false), QStringList{"Café"});   // UTF-8 when valid
    QCOMPARE(splitPropertyValue("Caf=E9 =80", true, {}, false), QStringList{"Café €"}); // else Windows-1252
    QCOMPARE(splitPropertyValue("\x93\xfa\x96\x7b", false, "Shift_JIS", false), QStringList{"日本"});
    QCOMPARE(splitPropertyValue("\xf0\xd2\xc9\xd7\xc5\xd4", false, "KOI8-R", false), QStringList{"Привет"});
    QCOMPARE(splitPropertyValue("Caf\xe9", false, "no-such-charset", false), QStringList{"Café"});
}

void TestCardReaders::names_data()
{
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QStringList>("values"); // first, middle, last, company
    QTest::addColumn<QString>("title");
    QTest::newRow("full N") << QList<QByteArray>{"N:Doe;John;Quincy;Dr.;Jr."}
                            << QStringList{"Dr. John", "Quincy", "Doe Jr.", ""} << "Dr. John Quincy Doe Jr.";
    QTest::newRow("FN wins") << QList<QByteArray>{"N:Doe;John;Quincy;Dr.;Jr.", "FN:John Doe"}
                             << QStringList{"Dr. John", "Quincy", "Doe Jr.", ""} << "John Doe";
    QTest::newRow("family only") << QList<QByteArray>{"N:Doe"} << QStringList{"", "", "Doe", ""} << "Doe";
    QTest::newRow("second N replaces") << QList<QByteArray>{"N:Doe;John", "N:Roe;Jane"}
                                       << QStringList{"Jane", "", "Roe", ""} << "Jane Roe";
    QTest::newRow("parameters on every property")
        << QList<QByteArray>{"N;CHARSET=ISO-8859-1:M=FCller;J=FCrgen", "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen",
                             "ORG;CHARSET=UTF-8:Acme", "TITLE;LANGUAGE=en:Boss", "FN;ENCODING=QUOTED-PRINTABLE:J=FCrgen M=FCller"}
        << QStringList{"Jürgen", "", "Müller", "Acme, Boss"} << "Jürgen Müller";
    QTest::newRow("lower case ignored") << QList<QByteArray>{"n:Doe;John", "fn:X"} << QStringList{"", "", "", ""} << "";
    QTest::newRow("ORG then TITLE") << QList<QByteArray>{"ORG:Acme;Sales", "TITLE:Manager"}
                                    << QStringList{"", "", "", "Acme, Sales, Manager"} << "";
    QTest::newRow("TITLE then ORG") << QList<QByteArray>{"TITLE:Manager", "ORG:Acme"} << QStringList{"", "", "", "Acme"} << "";
    QTest::newRow("ORG:;Sales and ROLE") << QList<QByteArray>{"ORG:;Sales", "ROLE;X=1:Lead"}
                                         << QStringList{"", "", "", "Sales, Lead"} << "";
    QTest::newRow("ORG:Acme;;Dept") << QList<QByteArray>{"ORG:Acme;;Dept"} << QStringList{"", "", "", "Acme"} << "";
    QTest::newRow("version 3 escapes") << QList<QByteArray>{"VERSION:3.0", "N:O\\;Brien;Pat", "ORG:A\\, B"}
                                       << QStringList{"Pat", "", "O;Brien", "A, B"} << "Pat O;Brien";
}

void TestCardReaders::names()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QStringList, values);
    QFETCH(QString, title);
    const ContactRecord r = oneCard(card(body));
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << r.fields.at(i).value;
    QCOMPARE(got, values);
    QCOMPARE(r.title, title);
    for (const ContactField &f : r.fields.rows())
        QVERIFY(!f.asTitle);
}

void TestCardReaders::fieldRows_data()
{
    const QStringList fixed{"First name=", "Middle name=", "Last name=", "Company="};
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("bare frame") << QList<QByteArray>{} << QStringList{"Phone=", "Fax=", "Address="};
    QTest::newRow("the usual card")
        << QList<QByteArray>{"N:Doe;John", "FN:John Doe", "TEL;WORK:1", "TEL;HOME;FAX:2",
                             "ADR;HOME:;;Main Street 1;Springfield;;12345;Country"}
        << QStringList{"Phone (WORK)=1", "Fax (HOME)=2", "Address (HOME)=Main Street 1\nSpringfield\n12345\nCountry"};
    QTest::newRow("TEL types")
        << QList<QByteArray>{"TEL;VOICE;WORK:123", "TEL;WORK;FAX:456", "TEL;FAX;HOME:789", "TEL;PREF;CELL:555",
                             "TEL:556", "TEL;TYPE=HOME:557"}
        << QStringList{"Phone=123", "Fax (WORK)=456", "Fax=789", "Phone (PREF)=555", "Phone=556",
                       "Phone (TYPE=HOME)=557", "Address="};
    QTest::newRow("ADR before TEL")
        << QList<QByteArray>{"ADR:;;Road", "TEL;CELL:5"}
        << QStringList{"Phone=", "Fax=", "Address=Road", "Phone (CELL)=5"};
    QTest::newRow("empty ADR still adds phone and fax")
        << QList<QByteArray>{"ADR;WORK:", "TEL:"} << QStringList{"Phone=", "Fax=", "Address="};
}

void TestCardReaders::fieldRows()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QStringList, extra);
    const QStringList fixed{"First name=" , "Middle name=", "Last name=", "Company="};
    QStringList got = rows(oneCard(card(body)));
    for (int i = 0; i < 4 && i < got.size(); ++i)
        got[i] = got[i].section(u'=', 0, 0) + u'=';
    QCOMPARE(got, fixed + extra);
}

void TestCardReaders::memosNotesAndBirthday()
{
    const ContactRecord r = oneCard(card({"URL:http://x/?id=", "EMAIL:old@x", "EMAIL;INTERNET:new@x",
                                          "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=windows-1252:Caf=E9=0D=0ASecond",
                                          "NOTE:Third", "PHOTO;ENCODING=BASE64;TYPE=JPEG:AAAA", " BBBB", " N:Not;Me",
                                          "BDAY;VALUE=date:1970-03-15"}));
    QCOMPARE(r.internet, QStringLiteral("http://x/?id="));
    QCOMPARE(r.email, QStringLiteral("new@x"));
    QCOMPARE(QString::fromUtf8(r.description), QStringLiteral("Café\nSecond\nThird"));
    QVERIFY(r.photo.isNull());
    QCOMPARE(r.fields.at(0).value, QString());
    QVERIFY(r.birthdayTicked);
    QCOMPARE(r.birthDate, QDate(1970, 3, 15));

    const ContactRecord basic = oneCard(card({"BDAY:19700315T000000"}));
    QVERIFY(basic.birthdayTicked);
    QCOMPARE(basic.birthDate, QDate(1970, 3, 15));

    // An invalid date sets no birthday and the reading goes on.
    const ContactRecord bad = oneCard(card({"BDAY:19701332", "FN:After"}));
    QVERIFY(!bad.birthdayTicked);
    QCOMPARE(bad.birthDate, QDate(2024, 1, 1));
    QCOMPARE(bad.title, QStringLiteral("After"));
}

void TestCardReaders::cardFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::newRow("blanks around") << QByteArray("  BEGIN:VCARD \r\nFN:x\r\n\tEND:VCARD  ") << true;
    QTest::newRow("old spelling") << QByteArray("Begin : vcard\nEND:VCARD\n") << true;
    QTest::newRow("empty lines at both ends") << QByteArray("\r\n\r\nBEGIN:VCARD\r\nEND:VCARD\r\n\r\n\r\n") << true;
    QTest::newRow("lower case") << QByteArray("begin:vcard\r\nend:vcard\r\n") << false;
    QTest::newRow("blank line after end") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n  \r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("only empty lines") << QByteArray("\r\n\n\r") << false;
    QTest::newRow("no end") << QByteArray("BEGIN:VCARD\r\nFN:x\r\n") << false;
}

void TestCardReaders::cardFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QCOMPARE(readVCards(bytes, nullptr, QDate(2024, 1, 1)).size(), read ? 1 : 0);
}

void TestCardReaders::severalCards()
{
    const QList<ContactRecord> cards = readVCards(
        file({"BEGIN:VCARD", "N:Doe;John", "AGENT:", "BEGIN:VCARD", "N:Agent;Secret", "END:VCARD", "END:VCARD", "",
              "BEGIN:VCARD", "VERSION:3.0", "N:Roe;Jane", "END:VCARD"}),
        nullptr, QDate(2024, 1, 1));
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0).title, QStringLiteral("John Doe"));
    QCOMPARE(cards.at(1).title, QStringLiteral("Jane Roe"));
}

void TestCardReaders::badInput()
{
    QList<QByteArray> many;
    for (int i = 0; i < 100000; ++i)
        many << "X-SKIPPED;ENCODING=QUOTED-PRINTABLE:a=";
    many << "FN:Still read";
    QCOMPARE(oneCard(card(many)).title, QStringLiteral("Still read"));

    QList<QByteArray> phones;
    for (int i = 0; i < MaxCardFieldRows; ++i)
        phones << "TEL:1";
    QVERIFY(readVCards(card(phones), nullptr, QDate(2024, 1, 1)).isEmpty());

    QVERIFY(readVCards(QByteArray(PropertyLines::MaxBytes + 1, 'x'), nullptr, QDate(2024, 1, 1)).isEmpty());
}

void TestCardReaders::dateTimes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("tzid");
    QTest::addColumn<QDateTime>("expected"); // invalid: the value fails
    const QDate may12(2004, 5, 12);
    QTest::newRow("Z") << "20040512T090000Z" << QByteArray() << QDateTime(may12, QTime(11, 0));
    QTest::newRow("local") << "20040512T090000" << QByteArray() << QDateTime(may12, QTime(9, 0));
    QTest::newRow("one-digit day") << "2004051T093000Z" << QByteArray() << QDateTime(QDate(2004, 5, 1), QTime(11, 30));
    QTest::newRow("TZID") << "20040512T090000" << QByteArray("America/New_York") << QDateTime(may12, QTime(15, 0));
    QTest::newRow("unknown TZID") << "20040512T090000" << QByteArray("Mars/Base") << QDateTime(may12, QTime(9, 0));
    QTest::newRow("date only") << "20040512" << QByteArray() << QDateTime();
    QTest::newRow("no seconds") << "20040512T0900" << QByteArray() << QDateTime();
    QTest::newRow("month 13") << "20041312T090000" << QByteArray() << QDateTime();
    QTest::newRow("31 April") << "20040431T090000" << QByteArray() << QDateTime();
    QTest::newRow("hour 24") << "20040512T240000" << QByteArray() << QDateTime();
    QTest::newRow("minute 60") << "20040512T096000" << QByteArray() << QDateTime();
    QTest::newRow("not a number") << "2004O512T090000" << QByteArray() << QDateTime();
}

void TestCardReaders::dateTimes()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, tzid);
    QFETCH(QDateTime, expected);
    const std::optional<Moment> m = readCalendarMoment(value, tzid, QTimeZone("Europe/Berlin"));
    QCOMPARE(m.has_value(), expected.isValid());
    if (m)
        QCOMPARE(*m, *Moment::fromDateTime(expected.date(), expected.time()));
}

void TestCardReaders::zones_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QTime>("local");
    const QDate july(2004, 7, 15), january(2004, 1, 15);
    const struct { const char *zone; QTime july, january; } table[] = {
        {"Europe/Berlin", QTime(14, 0), QTime(13, 0)},   {"America/New_York", QTime(8, 0), QTime(7, 0)},
        {"Asia/Tokyo", QTime(21, 0), QTime(21, 0)},      {"Australia/Sydney", QTime(22, 0), QTime(23, 0)},
        {"Asia/Kolkata", QTime(17, 30), QTime(17, 30)},
    };
    for (const auto &row : table) {
        QTest::addRow("%s July", row.zone) << QByteArray(row.zone) << at(july, 12) << row.july;
        QTest::addRow("%s January", row.zone) << QByteArray(row.zone) << at(january, 12) << row.january;
    }
    QTest::newRow("Berlin spring change") << QByteArray("Europe/Berlin") << at(QDate(2004, 3, 28), 1) << QTime(3, 0);
    QTest::newRow("Berlin autumn change") << QByteArray("Europe/Berlin") << at(QDate(2004, 10, 31), 1) << QTime(2, 0);
}

void TestCardReaders::zones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, utc);
    QFETCH(QTime, local);
    const std::optional<Moment> m = utcToLocal(utc, QTimeZone(zone));
    QVERIFY(m);
    QCOMPARE(m->time(), local);
}

void TestCardReaders::event()
{
    const QTimeZone berlin("Europe/Berlin");
    const QList<AppointmentEditorState> events = readVCalendar(
        calendar({"VERSION:1.0", "BEGIN:VTIMEZONE", "DTSTART:19700101T000000", "END:VTIMEZONE", "BEGIN:VEVENT",
                  "DTSTART:20040512T090000Z", "DTEND:20040512T100000Z", "SUMMARY:One;Two", "SUMMARY:Three",
                  "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:A=0D=0AB", "DESCRIPTION:", "PRIORITY:1",
                  "BEGIN:VALARM", "DTSTART:20000101T000000Z", "END:VALARM", "END:VEVENT",
                  "BEGIN:VEVENT", "DTSTART:20050101T090000", "DTEND:20041231T090000", "END:VEVENT"}),
        berlin, NewAppointmentDefaults{false, 30, 1, true, "bell.wav"});
    QCOMPARE(events.size(), 2);
    const AppointmentEditorState &e = events.first();
    QCOMPARE(e.title, QStringLiteral("One Two Three"));
    QCOMPARE(QString::fromUtf8(e.description), QStringLiteral("A\nB"));
    QCOMPARE(e.begin, *Moment::fromDateTime(QDate(2004, 5, 12), QTime(11, 0)));
    QCOMPARE(e.end, *Moment::fromDateTime(QDate(2004, 5, 12), QTime(12, 0)));
    QCOMPARE(e.priority, 0);
    QCOMPARE(e.kind(), 0);
    QCOMPARE(e.completion, 0);
    QVERIFY(!e.isEditMode());
    QCOMPARE(e.reminderBox, ReminderBox::Unchecked);
    QCOMPARE(e.amount, 30);
    QCOMPARE(e.alarm.playSound, QStringLiteral("Y"));
    QCOMPARE(e.alarm.soundFile, QStringLiteral("bell.wav"));
    // An end before the begin is taken as it stands; no summary gives an empty title.
    QCOMPARE(events.at(1).end, *Moment::fromDateTime(QDate(2004, 12, 31), QTime(9, 0)));
    QCOMPARE(events.at(1).title, QString());
}

void TestCardReaders::eventFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("events");
    const QByteArray times = "DTSTART:20040512T090000Z\r\nDTEND:20040512T100000Z\r\n";
    QTest::newRow("no event block") << "\r\n BEGIN:VCALENDAR\r\n" + times + "END:VCALENDAR \r\n\r\n" << 1;
    QTest::newRow("lower-case frame") << "begin:vcalendar\r\n" + times + "end:vcalendar\r\n" << 0;
    QTest::newRow("blank line at the end") << "BEGIN:VCALENDAR\r\n" + times + "END:VCALENDAR\r\n \r\n" << 0;
    QTest::newRow("date-only begin") << calendar({"DTSTART:20040512", "DTSTART:20040512T090000", "DTEND:20040512T100000"}) << 0;
    QTest::newRow("no end") << calendar({"DTSTART:20040512T090000"}) << 0;
    QTest::newRow("empty end") << calendar({"DTSTART:20040512T090000", "DTEND:"}) << 0;
    QTest::newRow("lower-case names") << calendar({"dtstart:20040512T090000", "dtend:20040512T100000"}) << 0;
    QTest::newRow("second event bad") << calendar({"BEGIN:VEVENT", "DTSTART:20040512T090000", "DTEND:20040512T100000",
                                                   "END:VEVENT", "BEGIN:VTODO", "DTSTART:2004", "END:VTODO"}) << 0;
}

void TestCardReaders::eventFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, events);
    QCOMPARE(int(readVCalendar(bytes, QTimeZone("Europe/Berlin")).size()), events);
}

void TestCardReaders::priority_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("priority");
    QTest::newRow("1") << QByteArray("PRIORITY:1") << 0;
    QTest::newRow("5") << QByteArray("PRIORITY:5") << 2;
    QTest::newRow("3") << QByteArray("PRIORITY:3") << 1;
    QTest::newRow("blank 1") << QByteArray("PRIORITY: 1") << 1;
    QTest::newRow("none") << QByteArray("X-NONE:1") << 1;
}

void TestCardReaders::priority()
{
    QFETCH(QByteArray, line);
    QFETCH(int, priority);
    const QList<AppointmentEditorState> e =
        readVCalendar(calendar({"DTSTART:20040512T090000", "DTEND:20040512T100000", line}), QTimeZone::utc());
    QCOMPARE(e.size(), 1);
    QCOMPARE(e.first().priority, priority);
}

QTEST_GUILESS_MAIN(TestCardReaders)
#include "tst_cardreaders.moc"
