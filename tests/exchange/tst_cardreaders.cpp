/*
 * Exercises the readers that turn vCard and calendar bytes into contact records and appointment
 * editor states, together with the splitting of lines and values they build on. Qt Test runs a
 * slot once per row of the table filled by the slot of the same name ending in _data, and QFETCH
 * takes the columns back by name, so a column's name and type have to agree on both sides. Small
 * helpers wrap body lines in a BEGIN/END frame and build the expected values. The reference day
 * and the local zone are handed to the readers as arguments, so a result does not hang on the
 * machine's date or zone. The test class holds no state, so the slots do not depend on the order
 * they run in.
 */
#include "data/shownline.h"
#include "exchange/propertylines.h"
#include "exchange/vcalendarreader.h"
#include "exchange/vcardreader.h"

#include <QtTest>

namespace {

// Lines joined by CR LF, with a final break.
QByteArray file(const QList<QByteArray> &lines) { return lines.join("\r\n") + "\r\n"; }
// The frame lists are spelled out as QList because a bare braced list cannot be an operand of +.
// The body goes in unchanged and in order, so card({}) yields just the two frame lines, and a row
// that needs the rules of version 3.0 or 4.0 has to bring its own VERSION line.
QByteArray card(const QList<QByteArray> &body) { return file(QList<QByteArray>{"BEGIN:VCARD"} + body + QList<QByteArray>{"END:VCARD"}); }
QByteArray calendar(const QList<QByteArray> &body)
{
    // Adds the outer frame and nothing else: event blocks and the VERSION line come from the
    // caller. A body of bare DTSTART and DTEND lines therefore stands directly in the calendar,
    // which is a case some rows want.
    return file(QList<QByteArray>{"BEGIN:VCALENDAR"} + body + QList<QByteArray>{"END:VCALENDAR"});
}

// "name=value" per field row, for comparing the grid in one line.
QStringList rows(const ContactRecord &r)
{
    QStringList out;
    // The rows keep the grid's order, so comparing the resulting list also checks how many rows
    // there are and where each stands. A type in parentheses is part of the name, as in "Phone
    // (WORK)=1", and an address keeps its line breaks inside the value.
    for (const ContactField &f : r.fields.rows())
        out << f.name + u'=' + f.value;
    return out;
}

// Reads bytes that should hold exactly one card. The fixed day 1 January 2024 is what birthDate is
// expected to hold when a card gives no usable birthday. Another count of cards only prints a
// warning; value(0) then returns the first card, or a default record when there is none, so the
// caller fails in its own comparison and not on an index out of range.
ContactRecord oneCard(const QByteArray &bytes)
{
    const QList<ContactRecord> cards = readVCards(bytes, nullptr, QDate(2024, 1, 1));
    if (cards.size() != 1)
        qWarning("expected one card, got %d", int(cards.size()));
    return cards.value(0);
}

// A UTC instant, used as the input for zones(); local() below gives the wall time, without any
// zone, that the readers should produce.
QDateTime at(QDate d, int h, int m = 0) { return QDateTime(d, QTime(h, m), QTimeZone::utc()); }

// The result is dereferenced without a check, so the date and time passed in must be real ones:
// hour 24 or 31 April must not be given here. Such values belong in rows that expect the reader to
// fail.
Moment local(QDate d, int h, int m = 0) { return *Moment::fromDateTime(d, QTime(h, m)); }

// A repetition: weekDays, dayM, monthY, wNum, dow in that order.
RecurrencePattern patternOf(RepeatCode code, int countVal, std::initializer_list<int> fields = {})
{
    RecurrencePattern p;
    p.repeat = code;
    p.countVal = countVal;
    // QList::value() returns 0 past the end, so a short list leaves the remaining fields at zero.
    // For example {0, 13} sets dayM to 13 and leaves monthY, wNum and dow at 0, while an omitted
    // list leaves the five fields at 0.
    const QList<int> f(fields);
    p.weekDays = quint8(f.value(0));
    p.dayM = f.value(1);
    p.monthY = f.value(2);
    p.wNum = f.value(3);
    p.dow = f.value(4);
    return p;
}

QByteArray utf16(const QByteArray &utf8, bool bigEndian)
{
    const QString text = QString::fromUtf8(utf8);
    // The byte order mark goes first, since it is what tells a reader which of the two orders
    // follows.
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (const QChar c : text) {
        // Each UTF-16 code unit becomes two bytes. U+00FC, for example, is written 00 FC in
        // big-endian and FC 00 in little-endian order; a character beyond the basic plane would go
        // out as its two surrogates, one after the other.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs x() with x_data() by name
// alone, so a pair may stand apart in the list, as timeZones_data() and timeZones() do. A new
// data-driven test needs both declarations here; a misspelt _data slot would run as a test of its
// own and leave its partner without rows.
class TestCardReaders : public QObject
{
    Q_OBJECT

private slots:
    void lines();
    void split_data();
    void split();
    void continuations_data();
    void continuations();
    void base64Lines_data();
    void base64Lines();
    void charsets();

    void names_data();
    void names();
    void fieldRows_data();
    void fieldRows();
    void memosNotesAndBirthday();
    void cardFrames_data();
    void cardFrames();
    void cardNamesInAnyCase_data();
    void cardNamesInAnyCase();
    void severalCards();
    void badInput();

    void dateTimes_data();
    void dateTimes();
    void zones_data();
    void zones();
    void event();
    void eventFrames_data();
    void eventFrames();
    void calendarNamesInAnyCase_data();
    void calendarNamesInAnyCase();
    void priority_data();
    void priority();

    void encodings_data();
    void encodings();
    void refusals_data();
    void refusals();
    void firstEntryReadOthersCounted();
    void everyAddress();
    void birthdayWithoutYear_data();
    void birthdayWithoutYear();
    void eventTimes_data();
    void eventTimes();
    void entriesThatAreNotEvents();
    void repetition_data();
    void repetition();
    void repetitionDays_data();
    void repetitionDays();
    void timeZones_data();
    void cancelledDates_data();
    void cancelledDates();
    void everyOccurrenceCancelled();
    void addedDates_data();
    void addedDates();
    void base64Values_data();
    void base64Values();
    void untilIsAMoment_data();
    void untilIsAMoment();
    void seriesOfAnotherSummerTime_data();
    void seriesOfAnotherSummerTime();
    void timeZones();
    void movedOccurrences_data();
    void movedOccurrences();
    void valuesThatDoNotRead_data();
    void valuesThatDoNotRead();
    void skippedAndRepeatedHours_data();
    void skippedAndRepeatedHours();
};

void TestCardReaders::lines()
{
    // The whole literal but its terminator: the reader stops at the NUL inside it.
    static constexpr char bytes[] = "a\r\nb\nc\rd\r\n\r\ne\0f\nignored";
    // The length is passed explicitly because a QByteArray built from the pointer alone would
    // already end at the NUL. The reader's own stop at that byte would then go untested. The 1
    // taken off is the literal's terminator.
    const PropertyLines l(QByteArray(bytes, sizeof bytes - 1));
    // CR LF counts as one break, and a lone LF or a lone CR as one each. The two CR LF after "d"
    // therefore leave a single empty line, and "e" is the last line because the NUL ends the text
    // there.
    QCOMPARE(l.lines(), (QList<QByteArray>{"a", "b", "c", "d", "", "e"}));
    QCOMPARE(PropertyLines(QByteArray()).count(), 0);
    PropertyLines t("\n\nX\n  \n\n");
    // Only lines of length zero are cut from the ends. The line of two blanks stays and shields
    // nothing behind it, as the empty lines after it still go. The frame tests rely on this
    // difference between an empty and a blank line.
    t.trimEmptyEnds();
    QCOMPARE(t.lines(), (QList<QByteArray>{"X", "  "}));
}

void TestCardReaders::split_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("qp");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<QStringList>("items");
    // The position of an item carries its meaning in ADR and N, so leading and inner empty items
    // have to survive. The separator at the very end adds no item: this value has six separators
    // and gives six items, not seven.
    QTest::newRow("adr") << QByteArray(";;Main Street 1;Springfield;;12345;") << false << false
                         << QStringList{"", "", "Main Street 1", "Springfield", "", "12345"};
    QTest::newRow("a;;b") << QByteArray("a;;b") << false << false << QStringList{"a", "", "b"};
    QTest::newRow(";a") << QByteArray(";a") << false << false << QStringList{"", "a"};
    // A separator closes the item before it, and an empty rest after the last separator is
    // dropped. So ";" gives one empty item, ";;" gives two, and an empty value gives no item at
    // all.
    QTest::newRow(";") << QByteArray(";") << false << false << QStringList{""};
    QTest::newRow(";;") << QByteArray(";;") << false << false << QStringList{"", ""};
    QTest::newRow("a;b;") << QByteArray("a;b;") << false << false << QStringList{"a", "b"};
    QTest::newRow("empty") << QByteArray() << false << false << QStringList{};
    // An encoded line break, =0D=0A, separates items just as ";" does. The same rule about the end
    // applies: a break at the end adds no further item, while one at the start leaves an empty
    // first item.
    QTest::newRow("qp x/y") << QByteArray("x=0D=0Ay") << true << false << QStringList{"x", "y"};
    QTest::newRow("qp x/") << QByteArray("x=0D=0A") << true << false << QStringList{"x"};
    QTest::newRow("qp /x") << QByteArray("=0D=0Ax") << true << false << QStringList{"", "x"};
    QTest::newRow("qp x//y") << QByteArray("x=0D=0A=0D=0Ay") << true << false << QStringList{"x", "", "y"};
    // An "=" that is not followed by two hex digits is kept as it stands. This covers both a pair
    // of other letters and a value that ends too early, so no text is lost to a broken escape.
    QTest::newRow("qp bad hex stays") << QByteArray("x=ZZ=4") << true << false << QStringList{"x=ZZ=4"};
    // The split has to come before the decoding. =3B stands for a semicolon that belongs to the
    // text; decoding first would turn it into a separator and cut "a;b" in two.
    QTest::newRow("qp encoded ; does not split") << QByteArray("a=3Bb;c") << true << false << QStringList{"a;b", "c"};
    // With escapes off, a backslash is an ordinary character and the semicolon behind it still
    // separates. Values such as Windows paths would be damaged if the older format were read with
    // the later format's escapes.
    QTest::newRow("old format: \\; splits") << QByteArray("a\\;b") << false << false << QStringList{"a\\", "b"};
    QTest::newRow("escaped") << QByteArray("a\\;b\\,c;d\\ne\\\\f") << false << true
                             << QStringList{"a;b,c", "d", "e\\f"};
    // Escapes are taken in pairs from the left: the two backslashes make one, and the semicolon
    // after them is bare and splits. Looking only at the character before the semicolon would
    // wrongly treat it as escaped.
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
    // The index of the last line that belongs to the value, counted from 0. A caller goes on at
    // the line after it, so an index too low reads leftovers as properties and one too high
    // swallows a property.
    QTest::addColumn<int>("last");
    // The "=" at the end of the line is a soft break: it disappears and the next line is joined
    // without anything in between, giving "SecondThird". The encoded break before "Second" is a
    // real one and starts a new item.
    QTest::newRow("qp soft break") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:First=0D=0ASecond=\r\nThird\r\nX:y")
                                   << QStringList{"First", "SecondThird"} << 1;
    QTest::newRow("qp parameter anywhere") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:A=0D=0AB")
                                           << QStringList{"A", "B"} << 0;
    QTest::newRow("bare qp parameter") << QByteArray("NOTE;QUOTED-PRINTABLE:A=0D=0AB") << QStringList{"A", "B"} << 0;
    // Without quoted-printable a final "=" is plain text, as at the end of this address. Treating
    // it as a soft break would swallow the EMAIL line below it.
    QTest::newRow("plain = ends nothing") << QByteArray("URL:http://x/?id=\r\nEMAIL:a@b")
                                          << QStringList{"http://x/?id="} << 0;
    // Unfolding removes the line break and exactly one leading blank or tab. The first
    // continuation has two blanks and keeps one, giving "Long text"; the second has a single tab,
    // so "more" follows without a gap.
    QTest::newRow("folded") << QByteArray("NOTE:Long\r\n  text\r\n\tmore\r\nX:y") << QStringList{"Long textmore"} << 2;
    // After a soft break the next line is taken whole, so its leading blank is part of the text.
    // Removing it, as unfolding does, would give "ab".
    QTest::newRow("qp break then blank-led line")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\n b") << QStringList{"a b"} << 1;
    // A soft break must not reach over the end of the card: otherwise the END line would become
    // part of the note and the frame would stay open. The "=" is then left in the value, as it
    // also is when no line follows.
    QTest::newRow("qp break before the end line")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nEND:VCARD") << QStringList{"a="} << 0;
    QTest::newRow("not past the end") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=") << QStringList{"a="} << 0;
    // A line without a colon has no value, yet its folded line is still passed over. Index 1 is
    // expected, so that " x" is not looked at as a property of its own.
    QTest::newRow("no colon") << QByteArray("NOTE\r\n x") << QStringList{} << 1;
    // The value starts at the first colon outside quotes. Taking the first colon of the line would
    // give a value that begins with b".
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

void TestCardReaders::base64Lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<int>("last"); // of the value, as read and as passed over
    const QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n";
    // The two lines after the photo have no leading blank, yet consist of base64 characters and
    // belong to the value: last is 2. The NOTE line contains a colon, which is not such a
    // character, and ends it.
    QTest::newRow("3.0 photo, unindented lines")
        << photo + "2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEx8\r\nUHRofHh0a\r\nNOTE:x" << true << 2;
    QTest::newRow("3.0 photo, folded then unindented")
        << photo + " 2wBDAAgGBgcGBQgHBwcJ\r\nCQgKDBQNDAsLDBkSEx8\r\nNOTE:x" << true << 2;
    // The blank line closes the value even though what follows it would also pass as base64. The
    // last line is therefore 1, not 3.
    QTest::newRow("3.0 photo, to a blank line")
        << photo + "2wBDAAgGBgcGBQgHBwcJ\r\n\r\nCQgKDBQNDAsLDBkSEx8" << true << 1;
    // Padding ends the data. "Hallo" is made of letters that base64 uses too, so without the rule
    // about "==" it would be decoded as part of the photo.
    QTest::newRow("3.0, a word after the padding") << QByteArray("PHOTO;ENCODING=b:AAAA\r\nAA==\r\nHallo") << true << 1;
    QTest::newRow("3.0, a line that is not base64") << QByteArray("PHOTO;ENCODING=b:AAAA\r\nnot*base64") << true << 0;
    // In the older format, read here with escapes off, the blank line is what ends the value, so
    // even the line that is not base64 counts as part of it. The row above shows the later format,
    // where such a line stays outside.
    QTest::newRow("2.1 photo, every line to its blank line")
        << QByteArray("PHOTO;ENCODING=BASE64:\r\nAAAA\r\nnot*base64\r\n\r\nNOTE:x") << false << 2;
    // Lines of base64 characters are joined only when the property says its value is encoded so.
    // Otherwise a plain word on a line of its own would be pulled into the value before it.
    QTest::newRow("not base64") << QByteArray("X-NOTE:AAAA\r\nBBBB") << true << 0;
}

void TestCardReaders::base64Lines()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, escapes);
    QFETCH(int, last);
    const PropertyLines l(text);
    int end = -1;
    l.read(0, &end, escapes);
    QCOMPARE(end, last);
    // The same end has to come out of both ways past a value: reading it, and skipping it without
    // decoding. If they disagreed, a property that is not wanted would leave some of its lines
    // behind to be read as properties.
    QCOMPARE(l.lastLineOfBase64(0, escapes), last);
}

void TestCardReaders::charsets()
{
    // A named charset decides. Without one the bytes are read as UTF-8 when they form valid UTF-8,
    // and as Windows-1252 otherwise; there the byte 80 is the euro sign. The check covers the
    // value as a whole: one invalid sequence turns all of it to Windows-1252.
    QCOMPARE(splitPropertyValue("Caf=E9", true, "ISO-8859-1", false), QStringList{"Café"});
    QCOMPARE(splitPropertyValue("Caf=C3=A9", true, {}, false), QStringList{"Café"});   // UTF-8 when valid
    QCOMPARE(splitPropertyValue("Caf=E9 =80", true, {}, false), QStringList{"Café €"}); // else Windows-1252
    // Here the bytes are raw and not quoted-printable. The second byte of a Shift_JIS character
    // may fall into the ASCII range, as 7B does here, so bytes must not be judged one by one
    // before the charset is applied.
    QCOMPARE(splitPropertyValue("\x93\xfa\x96\x7b", false, "Shift_JIS", false), QStringList{"日本"});
    QCOMPARE(splitPropertyValue("\xf0\xd2\xc9\xd7\xc5\xd4", false, "KOI8-R", false), QStringList{"Привет"});
    // An unknown charset name is no error: the value reads as if none were given. E9 alone is not
    // valid UTF-8, so it becomes the Windows-1252 letter.
    QCOMPARE(splitPropertyValue("Caf\xe9", false, "no-such-charset", false), QStringList{"Café"});
}

void TestCardReaders::names_data()
{
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QStringList>("values"); // first, middle, last, company
    QTest::addColumn<QString>("title");
    // N lists family name, given name, middle name, prefix and suffix. The grid has no rows for
    // the last two, so the prefix goes before the first name and the suffix after the last name,
    // and the title is put together in speaking order.
    QTest::newRow("full N") << QList<QByteArray>{"N:Doe;John;Quincy;Dr.;Jr."}
                            << QStringList{"Dr. John", "Quincy", "Doe Jr.", ""} << "Dr. John Quincy Doe Jr.";
    // FN sets the title but leaves the name rows alone, which still come from N. The title is thus
    // not simply the joined rows, and changing one does not have to change the other.
    QTest::newRow("FN wins") << QList<QByteArray>{"N:Doe;John;Quincy;Dr.;Jr.", "FN:John Doe"}
                             << QStringList{"Dr. John", "Quincy", "Doe Jr.", ""} << "John Doe";
    QTest::newRow("family only") << QList<QByteArray>{"N:Doe"} << QStringList{"", "", "Doe", ""} << "Doe";
    // A later N replaces the whole name, title included. Merging the two would mix the names of
    // two people.
    QTest::newRow("second N replaces") << QList<QByteArray>{"N:Doe;John", "N:Roe;Jane"}
                                       << QStringList{"Jane", "", "Roe", ""} << "Jane Roe";
    // The first N lacks the encoding, so its "=FC" would stay as text; the second N replaces it.
    // FN names no charset, and its byte FC is not valid UTF-8, so it comes out right through the
    // fallback to Windows-1252.
    QTest::newRow("parameters on every property")
        << QList<QByteArray>{"N;CHARSET=ISO-8859-1:M=FCller;J=FCrgen", "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen",
                             "ORG;CHARSET=UTF-8:Acme", "TITLE;LANGUAGE=en:Boss", "FN;ENCODING=QUOTED-PRINTABLE:J=FCrgen M=FCller"}
        << QStringList{"Jürgen", "", "Müller", "Acme, Boss"} << "Jürgen Müller";
    QTest::newRow("lower case") << QList<QByteArray>{"n:Doe;John", "fn:X", "NOTE:kept"} << QStringList{"John", "", "Doe", ""} << "X";
    // The parts of ORG and a later TITLE share the one company row, joined by ", " in the order
    // they come.
    QTest::newRow("ORG then TITLE") << QList<QByteArray>{"ORG:Acme;Sales", "TITLE:Manager"}
                                    << QStringList{"", "", "", "Acme, Sales, Manager"} << "";
    // ORG sets the company row anew, while TITLE and ROLE add to it. With TITLE first, "Manager"
    // is therefore replaced and only "Acme" remains; the result depends on the order of the lines.
    QTest::newRow("TITLE then ORG") << QList<QByteArray>{"TITLE:Manager", "ORG:Acme"} << QStringList{"", "", "", "Acme"} << "";
    // An empty first part leaves no ", " in front of "Sales". In the next row the empty second
    // part is followed by a third, and "Dept" is not expected in the result.
    QTest::newRow("ORG:;Sales and ROLE") << QList<QByteArray>{"ORG:;Sales", "ROLE;X=1:Lead"}
                                         << QStringList{"", "", "", "Sales, Lead"} << "";
    QTest::newRow("ORG:Acme;;Dept") << QList<QByteArray>{"ORG:Acme;;Dept"} << QStringList{"", "", "", "Acme"} << "";
    // VERSION:3.0 turns backslash escapes on for the properties after it. The family name keeps
    // its semicolon as one item, and the comma in ORG loses its backslash. Without the version
    // line the name would split at the semicolon.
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
    // The grid begins with four fixed rows: first name, middle name, last name and company. Rows
    // for phones, faxes and addresses follow them and are checked in fieldRows().
    for (int i = 0; i < 4; ++i)
        got << r.fields.at(i).value;
    QCOMPARE(got, values);
    QCOMPARE(r.title, title);
    // No row may be marked as the title, whether the title came from FN or was built from N.
    for (const ContactField &f : r.fields.rows())
        QVERIFY(!f.asTitle);
}

void TestCardReaders::fieldRows_data()
{
    const QStringList fixed{"First name=", "Middle name=", "Last name=", "Company="};
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QStringList>("extra");
    // Even a card with nothing but a name gets an empty row each for phone, fax and address, so
    // the grid offers them for typing. Where a card brings such a row itself, no empty one of that
    // kind is added.
    QTest::newRow("name only") << QList<QByteArray>{"FN:x"} << QStringList{"Phone=", "Fax=", "Address="};
    // The value is a URI here: the scheme tel: is removed in any case of letters, and an ext
    // parameter follows the number after a comma. The phone-context parameter is dropped, so the
    // last number becomes +1-555-0101,7.
    QTest::newRow("vCard 4 phone URI")
        << QList<QByteArray>{"VERSION:4.0", "TEL;VALUE=uri:tel:+49-170-4444", "TEL;VALUE=uri;TYPE=cell:TEL:+1-555-0100",
                             "TEL;VALUE=uri:tel:+49-30-1234;ext=56", "TEL;VALUE=uri:tel:+1-555-0101;phone-context=x;EXT=7"}
        << QStringList{"Phone=+49-170-4444", "Phone (CELL)=+1-555-0100", "Phone=+49-30-1234,56", "Phone=+1-555-0101,7",
                       "Fax=", "Address="};
    // Of the address only the filled items are kept, one to a line, so the empty ones for post
    // box, extension and region leave no blank lines. FAX decides which kind of row is made and is
    // not repeated in the parentheses.
    QTest::newRow("the usual card")
        << QList<QByteArray>{"N:Doe;John", "FN:John Doe", "TEL;WORK:1", "TEL;HOME;FAX:2",
                             "ADR;HOME:;;Main Street 1;Springfield;;12345;Country"}
        << QStringList{"Phone (WORK)=1", "Fax (HOME)=2", "Address (HOME)=Main Street 1\nSpringfield\n12345\nCountry"};
    // VOICE and PREF do not show in the name. A number with no other type gets plain "Phone". The
    // faxes in the card make an empty fax row needless, while the missing address still brings
    // one.
    QTest::newRow("TEL types")
        << QList<QByteArray>{"TEL;VOICE;WORK:123", "TEL;WORK;FAX:456", "TEL;FAX;HOME:789", "TEL;PREF;CELL:555",
                             "TEL:556", "TEL;TYPE=HOME:557"}
        << QStringList{"Phone (WORK)=123", "Fax (WORK)=456", "Fax (HOME)=789", "Phone (CELL)=555", "Phone=556",
                       "Phone (HOME)=557", "Address="};
    // Every bare parameter is a type word, as TYPE's words are; encodings name none.
    QTest::newRow("2.1 bare parameters read as words")
        << QList<QByteArray>{"TEL;PREF;CELL:1", "TEL;HOME;CELL;VOICE:2", "TEL;CELL;QUOTED-PRINTABLE:3",
                             "TEL;WORK;TYPE=cell:4", "ADR;PREF;WORK:;;Road"}
        << QStringList{"Phone (CELL)=1", "Phone (HOME, CELL)=2", "Phone (CELL)=3", "Phone (WORK, CELL)=4", "Fax=",
                       "Address (WORK)=Road"};
    // TYPE may hold a list, stand more than once or be quoted, and the comma inside the quotes
    // still separates words. VALUE and CHARSET are other parameters, and their values must not
    // turn up as types.
    QTest::newRow("TYPE parameters read as words")
        << QList<QByteArray>{"TEL;TYPE=work,pref:1", "TEL;TYPE=WORK;TYPE=VOICE:2", "TEL;VALUE=uri;TYPE=\"cell,voice\":3",
                             "TEL;TYPE=fax,home:4", "TEL;CHARSET=UTF-8:5", "ADR;TYPE=home,pref:;;Road"}
        << QStringList{"Phone (WORK)=1", "Phone (WORK)=2", "Phone (CELL)=3", "Fax (HOME)=4", "Phone=5",
                       "Address (HOME)=Road"};
    // A group such as "item1." before the name is dropped and the property reads as usual. The
    // label that belongs to the group has a name of its own and adds no row.
    QTest::newRow("grouped properties")
        << QList<QByteArray>{"item1.TEL:+49 30 1234", "item1.X-ABLabel:Office", "item2.ADR;TYPE=WORK:;;Lane 2"}
        << QStringList{"Phone=+49 30 1234", "Fax=", "Address (WORK)=Lane 2"};
    // The empty phone and fax rows are put in when the address arrives, not after the last line. A
    // phone that comes later is added at the end, so both "Phone=" and "Phone (CELL)=5" are
    // expected.
    QTest::newRow("ADR before TEL")
        << QList<QByteArray>{"ADR:;;Road", "TEL;CELL:5"}
        << QStringList{"Phone=", "Fax=", "Address=Road", "Phone (CELL)=5"};
    // An empty ADR loses its type: the result is a plain "Address=" and not "Address (WORK)=". The
    // empty TEL after it adds nothing.
    QTest::newRow("empty ADR still adds phone and fax")
        << QList<QByteArray>{"FN:x", "ADR;WORK:", "TEL:"} << QStringList{"Phone=", "Fax=", "Address="};
}

void TestCardReaders::fieldRows()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QStringList, extra);
    const QStringList fixed{"First name=" , "Middle name=", "Last name=", "Company="};
    QStringList got = rows(oneCard(card(body)));
    // The values of the fixed rows are blanked, so rows whose cards carry a name can share one
    // expectation; names() checks those values. The second condition keeps the loop inside the
    // list when the card was not read and the grid is shorter.
    for (int i = 0; i < 4 && i < got.size(); ++i)
        got[i] = got[i].section(u'=', 0, 0) + u'=';
    QCOMPARE(got, fixed + extra);
}

void TestCardReaders::memosNotesAndBirthday()
{
    // Several traps in one card: the address ends in "=" without being quoted-printable, and the
    // line " N:Not;Me" begins with a blank. That line continues the photo and is not a name, which
    // the check of row 0 confirms. The BDAY line must still be read after the photo.
    const ContactRecord r = oneCard(card({"URL:http://x/?id=", "EMAIL:old@x", "EMAIL;INTERNET:new@x",
                                          "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=windows-1252:Caf=E9=0D=0ASecond",
                                          "NOTE:Third", "PHOTO;ENCODING=BASE64;TYPE=JPEG:AAAA", " BBBB", " N:Not;Me",
                                          "BDAY;VALUE=date:1970-03-15"}));
    QCOMPARE(r.internet, QStringLiteral("http://x/?id="));
    QCOMPARE(r.email, QStringLiteral("old@x\nnew@x"));
    // Each NOTE is added on a new line, in the order of the card, and the stored text is UTF-8
    // whatever charset the note came in.
    QCOMPARE(QString::fromUtf8(r.description), QStringLiteral("Café\nSecond\nThird"));
    QVERIFY(r.photo.isNull());
    QCOMPARE(r.fields.at(0).value, QString());
    QVERIFY(r.birthdayTicked);
    QCOMPARE(r.birthDate, QDate(1970, 3, 15));

    // The basic form with a time of day is accepted as well: the date is taken and the time
    // dropped.
    const ContactRecord basic = oneCard(card({"BDAY:19700315T000000"}));
    QVERIFY(basic.birthdayTicked);
    QCOMPARE(basic.birthDate, QDate(1970, 3, 15));

    // An invalid date sets no birthday and the reading goes on.
    const ContactRecord bad = oneCard(card({"BDAY:19701332", "FN:After"}));
    QVERIFY(!bad.birthdayTicked);
    // The reference day passed to the reader stays in birthDate; birthdayTicked is what tells that
    // there is no birthday.
    QCOMPARE(bad.birthDate, QDate(2024, 1, 1));
    QCOMPARE(bad.title, QStringLiteral("After"));
}

void TestCardReaders::cardFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    // Blanks and tabs around the frame lines do not matter, and the next row also has blanks
    // around the colon. Text before the first letter of BEGIN is thus not enough to refuse a file.
    QTest::newRow("blanks around") << QByteArray("  BEGIN:VCARD \r\nFN:x\r\n\tEND:VCARD  ") << true;
    QTest::newRow("old spelling") << QByteArray("Begin : vcard\nFN:x\nEND:VCARD\n") << true;
    QTest::newRow("empty lines at both ends") << QByteArray("\r\n\r\nBEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n\r\n\r\n") << true;
    // Names ignore case in vCard.
    QTest::newRow("lower case") << QByteArray("begin:vcard\r\nFN:x\r\nend:vcard\r\n") << true;
    QTest::newRow("mixed case") << QByteArray("Begin:VCard\r\nFN:x\r\nEnd:vCard\r\n") << true;
    // A frame with nothing in it is no card: its editor would store an empty record.
    QTest::newRow("bare frame") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n") << false;
    QTest::newRow("only empty values") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n") << false;
    // This last line holds two blanks, so it is not cut off as an empty line and END:VCARD is no
    // longer the last line. The file then has no closed frame. The row with empty lines at both
    // ends shows the case that does read.
    QTest::newRow("blank line after end") << QByteArray("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n  \r\n") << false;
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

// Property and parameter names, and the values of TYPE, ignore case.
void TestCardReaders::cardNamesInAnyCase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("rows");
    // Checks the whole path in lower case, from the frame to the parameter values. The type word
    // comes out in capitals, "Phone (CELL)", whatever case the file used, so that rows from
    // different writers look alike.
    QTest::newRow("all lower case")
        << file({"begin:vcard", "version:3.0", "n:Lowercase;Lena;;;", "fn:Lena Lowercase",
                 "email;type=internet:lena@lower.example", "tel;type=cell:+49 30 555 1", "end:vcard"})
        << "Lena Lowercase" << "lena@lower.example"
        << QStringList{"First name=Lena", "Middle name=", "Last name=Lowercase", "Company=", "Phone (CELL)=+49 30 555 1",
                       "Fax=", "Address="};
    QTest::newRow("mixed case")
        << card({"N:Case;Mixed;;;", "Fn:Mixed Case", "Email;Type=work:mixed@case.example", "Tel;Type=cell:+49 30 555 3",
                 "Org;Charset=UTF-8:Acme", "Adr;Type=Home:;;Road"})
        << "Mixed Case" << "mixed@case.example"
        << QStringList{"First name=Mixed", "Middle name=", "Last name=Case", "Company=Acme", "Phone (CELL)=+49 30 555 3",
                       "Fax=", "Address (HOME)=Road"};
    // No VERSION line is given, so bare parameters have to be recognised in lower case too. "fax"
    // alone makes a row named "Fax" without parentheses, and the group prefix does not hide the
    // type of the last phone.
    QTest::newRow("version 2.1 types in lower case")
        << card({"fn:Old", "tel;work;voice:1", "tel;voice;work:2", "tel;fax:3", "item1.tel;home:4",
                 "note;encoding=quoted-printable:A=0D=0AB"})
        << "Old" << ""
        << QStringList{"First name=", "Middle name=", "Last name=", "Company=", "Phone (WORK)=1", "Phone (WORK)=2", "Fax=3",
                       "Phone (HOME)=4", "Address="};
}

void TestCardReaders::cardNamesInAnyCase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, email);
    QFETCH(QStringList, rows);
    const ContactRecord r = oneCard(bytes);
    QCOMPARE(r.title, title);
    QCOMPARE(r.email, email);
    // The fetched column is called rows as well and hides the helper, so the helper is reached
    // through the global scope.
    QCOMPARE(::rows(r), rows);
}

// An agent's card lies inside the first one. Its END:VCARD must close only the inner frame, and
// its name must not replace that of the outer card: the first title stays "John Doe", and two
// cards are counted, not three.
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
    // Each of these lines ends in a soft break. Joining from each of them to the end again would
    // make the work grow with the square of their number, and the last one must not swallow FN,
    // which has to come out as the title.
    for (int i = 0; i < 100000; ++i)
        many << "X-SKIPPED;ENCODING=QUOTED-PRINTABLE:a=";
    many << "FN:Still read";
    QCOMPARE(oneCard(card(many)).title, QStringLiteral("Still read"));

    QList<QByteArray> phones;
    // As many phones as the limit allows, on top of the fixed rows, are too many for the grid. The
    // card is refused as a whole; cutting it would lose numbers without a word.
    for (int i = 0; i < MaxCardFieldRows; ++i)
        phones << "TEL:1";
    QVERIFY(readVCards(card(phones), nullptr, QDate(2024, 1, 1)).isEmpty());

    // One byte more than the limit. This content has no frame either, so an empty result does not
    // prove which check refused it; refusals() looks at the reason.
    QVERIFY(readVCards(QByteArray(PropertyLines::MaxBytes + 1, 'x'), nullptr, QDate(2024, 1, 1)).isEmpty());
}

void TestCardReaders::dateTimes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("tzid");
    // Only the date and the time of this value are compared, as the wall time in Berlin. An
    // invalid QDateTime stands for a value that must not read, so no extra column is needed.
    QTest::addColumn<QDateTime>("expected"); // invalid: the value fails
    const QDate may12(2004, 5, 12);
    // Berlin is two hours ahead of UTC in May, so 09:00Z reads as 11:00. The next row has no Z and
    // no zone: it is a floating time and stays at 09:00.
    QTest::newRow("Z") << "20040512T090000Z" << QByteArray() << QDateTime(may12, QTime(11, 0));
    QTest::newRow("local") << "20040512T090000" << QByteArray() << QDateTime(may12, QTime(9, 0));
    // Seven digits before the T are read as year, month and a one-digit day: 2004051 is 1 May. The
    // shorter form is accepted here because a time follows; eventFrames() expects the same digits
    // alone to fail.
    QTest::newRow("one-digit day") << "2004051T093000Z" << QByteArray() << QDateTime(QDate(2004, 5, 1), QTime(11, 30));
    // New York is four hours behind UTC in May: 09:00 there is 13:00 UTC and 15:00 in Berlin. An
    // unknown zone name, in the next row, does not fail but leaves the time as a local one.
    QTest::newRow("TZID") << "20040512T090000" << QByteArray("America/New_York") << QDateTime(may12, QTime(15, 0));
    QTest::newRow("unknown TZID") << "20040512T090000" << QByteArray("Mars/Base") << QDateTime(may12, QTime(9, 0));
    // This function reads moments with a time only. Dates alone begin whole-day events and are
    // covered by eventTimes().
    QTest::newRow("date only") << "20040512" << QByteArray() << QDateTime();
    QTest::newRow("no seconds") << "20040512T0900" << QByteArray() << QDateTime();
    QTest::newRow("month 13") << "20041312T090000" << QByteArray() << QDateTime();
    // The day is checked against its month, not just against 31. Such a value must fail and not
    // roll over to 1 May.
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
    // Compared first, so that a value that read although it should not is reported as such. The
    // moment itself is compared only when there is one.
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
    // What the clock shows at 12:00 UTC. Sydney has its summer time in January, so it is 23:00
    // there then and 22:00 in July; Tokyo and Kolkata keep one offset all year, the latter with a
    // half hour.
    const struct { const char *zone; QTime july, january; } table[] = {
        {"Europe/Berlin", QTime(14, 0), QTime(13, 0)},   {"America/New_York", QTime(8, 0), QTime(7, 0)},
        {"Asia/Tokyo", QTime(21, 0), QTime(21, 0)},      {"Australia/Sydney", QTime(22, 0), QTime(23, 0)},
        {"Asia/Kolkata", QTime(17, 30), QTime(17, 30)},
    };
    for (const auto &row : table) {
        QTest::addRow("%s July", row.zone) << QByteArray(row.zone) << at(july, 12) << row.july;
        QTest::addRow("%s January", row.zone) << QByteArray(row.zone) << at(january, 12) << row.january;
    }
    // 01:00 UTC is the very moment of both changes in Berlin. In spring the clock then jumps from
    // 02:00 to 03:00, and in autumn it falls back from 03:00 to 02:00, so the new offset has to
    // apply from that instant on.
    QTest::newRow("Berlin spring change") << QByteArray("Europe/Berlin") << at(QDate(2004, 3, 28), 1) << QTime(3, 0);
    QTest::newRow("Berlin autumn change") << QByteArray("Europe/Berlin") << at(QDate(2004, 10, 31), 1) << QTime(2, 0);
}

void TestCardReaders::zones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, utc);
    QFETCH(QTime, local);
    const std::optional<Moment> m = utcToLocal(utc, QTimeZone(zone));
    // Has to hold before the next line uses the value, since an empty optional must not be
    // dereferenced. QVERIFY leaves the slot when it fails.
    QVERIFY(m);
    QCOMPARE(m->time(), local);
}

void TestCardReaders::event()
{
    const QTimeZone berlin("Europe/Berlin");
    // The zone block and the alarm each hold a DTSTART of their own. Neither may become the begin
    // of the event, so the reader has to keep track of the block a line stands in. The defaults
    // passed last fill what the file does not say.
    const QList<AppointmentEditorState> events = readVCalendar(
        calendar({"VERSION:1.0", "BEGIN:VTIMEZONE", "DTSTART:19700101T000000", "END:VTIMEZONE", "BEGIN:VEVENT",
                  "DTSTART:20040512T090000Z", "DTEND:20040512T100000Z", "SUMMARY:One;Two", "SUMMARY:Three",
                  "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:A=0D=0AB", "DESCRIPTION:", "PRIORITY:1",
                  "BEGIN:VALARM", "DTSTART:20000101T000000Z", "END:VALARM", "END:VEVENT",
                  "BEGIN:VEVENT", "DTSTART:20050101T090000", "DTEND:20041231T090000", "END:VEVENT"}),
        berlin, NewAppointmentDefaults{false, 30, 1, true, "bell.wav"});
    QCOMPARE(events.size(), 2);
    const AppointmentEditorState &e = events.first();
    // The parts of a SUMMARY and repeated SUMMARY lines are joined with a blank, since a title is
    // one line. A description keeps its lines, and the empty second DESCRIPTION adds no line.
    QCOMPARE(e.title, QStringLiteral("One Two Three"));
    QCOMPARE(QString::fromUtf8(e.description), QStringLiteral("A\nB"));
    QCOMPARE(e.begin, *Moment::fromDateTime(QDate(2004, 5, 12), QTime(11, 0)));
    QCOMPARE(e.end, *Moment::fromDateTime(QDate(2004, 5, 12), QTime(12, 0)));
    QCOMPARE(e.priority, 0);
    QCOMPARE(e.kind(), 0);
    QCOMPARE(e.completion, 0);
    QVERIFY(!e.isEditMode());
    // These values come from the defaults given above and not from the file; its VALARM does not
    // set the reminder.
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
    // Without any VEVENT the properties directly in the calendar make up one event. Blanks around
    // the frame lines and empty lines at the ends do no harm here either.
    QTest::newRow("no event block") << "\r\n BEGIN:VCALENDAR\r\n" + times + "END:VCALENDAR \r\n\r\n" << 1;
    // Names ignore case in vCalendar as in vCard.
    QTest::newRow("lower-case frame") << "begin:vcalendar\r\n" + times + "end:vcalendar\r\n" << 1;
    // As with cards, a line of one blank at the end is not an empty line, so the frame is not
    // closed and nothing is read.
    QTest::newRow("blank line at the end") << "BEGIN:VCALENDAR\r\n" + times + "END:VCALENDAR\r\n \r\n" << 0;
    // The first DTSTART decides. It does not read, and the valid one after it does not take its
    // place, so there is no event.
    QTest::newRow("bad begin") << calendar({"DTSTART:2004051", "DTSTART:20040512T090000", "DTEND:20040512T100000"}) << 0;
    QTest::newRow("no begin") << calendar({"DTEND:20040512T090000"}) << 0;
    QTest::newRow("empty begin") << calendar({"DTSTART:", "DTEND:20040512T090000"}) << 0;
    QTest::newRow("lower-case names") << calendar({"dtstart:20040512T090000", "dtend:20040512T100000"}) << 1;
    // An event that cannot be read costs only itself: the one before it is kept.
    QTest::newRow("second event bad") << calendar({"BEGIN:VEVENT", "DTSTART:20040512T090000", "DTEND:20040512T100000",
                                                   "END:VEVENT", "BEGIN:VEVENT", "DTSTART:2004", "END:VEVENT"}) << 1;
}

void TestCardReaders::eventFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, events);
    QCOMPARE(int(readVCalendar(bytes, QTimeZone("Europe/Berlin")).size()), events);
}

// Property and parameter names, and the values of VALUE and of a rule's parts, ignore case.
void TestCardReaders::calendarNamesInAnyCase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Moment>("begin"); // in UTC
    QTest::addColumn<Moment>("end");
    QTest::addColumn<RepeatCode>("repeat");
    const QDate day(2027, 1, 15);
    QTest::newRow("all lower case")
        << file({"begin:vcalendar", "version:2.0", "begin:vevent", "summary:Lower", "dtstart:20270115T090000z",
                 "dtend:20270115T100000z", "rrule:freq=weekly;count=3", "end:vevent", "end:vcalendar"})
        << "Lower" << local(day, 9) << local(day, 10) << RepeatCode::Weekly;
    // 09:00 in Berlin in January is 08:00 UTC, and a duration of an hour and a half puts the end
    // at 09:30. The zone named in the file has to be found although TZID is written "TzId".
    QTest::newRow("mixed case")
        << calendar({"Version:2.0", "Begin:VEvent", "Summary:Mixed", "DtStart;TzId=Europe/Berlin:20270115T090000",
                     "Duration:PT1H30M", "RRule:Freq=Daily;Count=2", "End:VEvent"})
        << "Mixed" << local(day, 8) << local(day, 9, 30) << RepeatCode::EveryNDays;
    QTest::newRow("whole day, value in lower case")
        << calendar({"version:2.0", "summary:Day", "dtstart;value=date:20270115", "dtend;value=date:20270116"})
        << "Day" << local(day, 0) << local(day.addDays(1), 0) << RepeatCode::Once;
    // The block defines five hours behind UTC, so 09:00 there is 14:00 UTC. The name "Custom" is
    // written alike in both places; what varies in case are the property and parameter names.
    QTest::newRow("zone defined in lower case")
        << calendar({"version:2.0", "begin:vtimezone", "tzid:Custom", "begin:standard", "dtstart:19700101T000000",
                     "tzoffsetfrom:-0500", "tzoffsetto:-0500", "end:standard", "end:vtimezone", "begin:vevent",
                     "summary:Zoned", "dtstart;tzid=Custom:20270115T090000", "dtend;tzid=Custom:20270115T100000",
                     "end:vevent"})
        << "Zoned" << local(day, 14) << local(day, 15) << RepeatCode::Once;
}

void TestCardReaders::calendarNamesInAnyCase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(RepeatCode, repeat);
    // Reading in UTC makes the expected times in the table plain UTC times, with no second offset
    // to take into account.
    const QList<AppointmentEditorState> events = readVCalendar(bytes, QTimeZone::utc());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().title, title);
    QCOMPARE(events.first().begin, begin);
    QCOMPARE(events.first().end, end);
    QCOMPARE(events.first().recurrence.repeat, repeat);
}

void TestCardReaders::priority_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("priority");
    // The older format maps 1, 3 and 5 to 0, 1 and 2. A leading blank makes the value unreadable,
    // and it then ends at 1 like an event that gives no priority.
    QTest::newRow("1") << QByteArray() << QByteArray("PRIORITY:1") << 0;
    QTest::newRow("5") << QByteArray() << QByteArray("PRIORITY:5") << 2;
    QTest::newRow("3") << QByteArray() << QByteArray("PRIORITY:3") << 1;
    QTest::newRow("blank 1") << QByteArray() << QByteArray("PRIORITY: 1") << 1;
    QTest::newRow("none") << QByteArray() << QByteArray("X-NONE:1") << 1;
    QTest::newRow("1.0: 5") << QByteArray("1.0") << QByteArray("PRIORITY:5") << 2;
    // iCalendar counts 1-4 high, 5 medium, 6-9 low, 0 undefined.
    const struct { const char *value; int priority; } iCalendar[] = {
        {"1", 0}, {"4", 0}, {"5", 1}, {"6", 2}, {"9", 2}, {"0", 1}, {"10", 1}};
    // The same number can mean something else in version 2.0: 5 is medium there and gives 1, while
    // version 1.0 turns it into 2. 10 is out of range and falls back to 1.
    for (const auto &row : iCalendar)
        QTest::addRow("2.0: %s", row.value) << QByteArray("2.0") << "PRIORITY:" + QByteArray(row.value) << row.priority;
}

void TestCardReaders::priority()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, line);
    QFETCH(int, priority);
    QList<QByteArray> body{"DTSTART:20040512T090000", "DTEND:20040512T100000", line};
    // The version goes before the event's lines. Rows with an empty version leave the line out,
    // which checks that a calendar without one is read by the older rules.
    if (!version.isEmpty())
        body.prepend("VERSION:" + version);
    const QList<AppointmentEditorState> e = readVCalendar(calendar(body), QTimeZone::utc());
    QCOMPARE(e.size(), 1);
    QCOMPARE(e.first().priority, priority);
}

void TestCardReaders::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The local variables hide the helpers of the same names, which is why those are called
    // through the global scope. The escaped bytes are the UTF-8 form of the letter; the "r" after
    // them is no hex digit and so does not run into the escape.
    const QByteArray card = ::card({"VERSION:3.0", "FN:J\xC3\xBCrgen"});
    const QByteArray calendar = ::calendar({"BEGIN:VEVENT", "SUMMARY:J\xC3\xBCrgen", "DTSTART:20240512T090000",
                                            "DTEND:20240512T100000", "END:VEVENT"});
    // The row names begin with "card" or "calendar", and encodings() chooses the reader by that
    // beginning. A new row has to keep to this. The two words differ in their third letter, so the
    // test for "card" does not match "calendar".
    for (const auto &[name, text] : {std::pair{"card", card}, std::pair{"calendar", calendar}}) {
        QTest::addRow("%s, UTF-8 with mark", name) << "\xEF\xBB\xBF" + text;
        // In UTF-16 each ASCII letter carries a zero byte, and lines() expects a NUL to end the
        // text. The mark must therefore be noticed and the text converted before it is split into
        // lines, or nothing would be left after the first letter.
        QTest::addRow("%s, UTF-16LE", name) << utf16(text, false);
        QTest::addRow("%s, UTF-16BE", name) << utf16(text, true);
    }
}

void TestCardReaders::encodings()
{
    QFETCH(QByteArray, bytes);
    const QString title = QStringLiteral("Jürgen");
    if (QByteArray(QTest::currentDataTag()).startsWith("card")) {
        QCOMPARE(oneCard(bytes).title, title);
    } else {
        const QList<AppointmentEditorState> events = readVCalendar(bytes, QTimeZone::utc());
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().title, title);
    }
}

void TestCardReaders::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isCalendar");
    QTest::addColumn<EntryFileRefusal>("refusal");
    QTest::newRow("card: no frame") << QByteArray("FN:x\r\n") << false << EntryFileRefusal::NoFrame;
    // The length is given because the data holds zero bytes. The four parts add up to it: eight
    // bytes of signature, three zeros and a CR, and four letters.
    QTest::newRow("card: binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false
                                  << EntryFileRefusal::NotText;
    QTest::newRow("card: too large") << QByteArray(PropertyLines::MaxBytes + 1, 'x') << false
                                     << EntryFileRefusal::TooLarge;
    // Parentheses matter here: they make a list of that many equal lines, the same overfull card
    // as in badInput().
    QList<QByteArray> phones(MaxCardFieldRows, "TEL:1");
    QTest::newRow("card: too many fields") << card(phones) << false << EntryFileRefusal::TooManyFields;
    QTest::newRow("card: bare frame") << card({}) << false << EntryFileRefusal::NoEntry;
    // Two reasons meet in one file: a card with nothing in it and one with too much. The card that
    // held something gives the reason, since that is what the user can act on.
    QTest::newRow("card: bare frames, one too full")
        << card({}) + card(phones) << false << EntryFileRefusal::TooManyFields;
    // The frame is recognised in lower case, so the refusal is about the event without a begin and
    // not about a missing frame.
    QTest::newRow("calendar: lower case") << QByteArray("begin:vcalendar\r\nbegin:vevent\r\nend:vevent\r\nend:vcalendar\r\n")
                                          << true << EntryFileRefusal::NoEntry;
    QTest::newRow("calendar: no frame") << QByteArray("BEGIN:VEVENT\r\nEND:VEVENT\r\n") << true
                                        << EntryFileRefusal::NoFrame;
    // The literal is in two parts because a hex escape takes as many hex digits as follow, and the
    // "f" of the second part is one. Written in one piece, the value would no longer be 18.
    QTest::newRow("calendar: binary") << QByteArray("\0\0\0\x18" "ftypmp42", 12) << true << EntryFileRefusal::NotText;
    QTest::newRow("calendar: tasks only")
        << calendar({"BEGIN:VTODO", "DUE:20240512T090000", "END:VTODO"}) << true << EntryFileRefusal::NoEntry;
    QTest::newRow("calendar: event without a begin")
        << calendar({"BEGIN:VEVENT", "DTEND:20240512T090000", "END:VEVENT"}) << true << EntryFileRefusal::NoEntry;
}

void TestCardReaders::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isCalendar);
    QFETCH(EntryFileRefusal, refusal);
    if (isCalendar) {
        const CalendarFile f = readVCalendarFile(bytes, QTimeZone::utc());
        // A refusal goes together with an empty list; a file that gives at least one entry has
        // none, as firstEntryReadOthersCounted() checks for the calendar.
        QVERIFY(f.events.isEmpty());
        QCOMPARE(f.refusal, refusal);
    } else {
        const VCardFile f = readVCardFile(bytes, nullptr, QDate(2024, 1, 1));
        QVERIFY(f.cards.isEmpty());
        QCOMPARE(f.refusal, refusal);
    }
}

void TestCardReaders::firstEntryReadOthersCounted()
{
    // A card that cannot be read is counted, and no longer costs the file its other cards.
    const QList<QByteArray> phones(MaxCardFieldRows + 1, "TEL:1");
    const QByteArray cards = card(phones) + card({"FN:Second"}) + card({"FN:Third"}) + card({"FN:Fourth"});
    // The limit of 1 counts cards that were read, so the overfull first card does not use it up.
    // "Second" is returned, and notRead is 3: the unreadable card and the two behind the limit.
    const VCardFile first = readVCardFile(cards, nullptr, QDate(2024, 1, 1), 1);
    QCOMPARE(first.cards.size(), 1);
    QCOMPARE(first.cards.first().title, QStringLiteral("Second"));
    QCOMPARE(first.notRead, 3);
    // Without a limit the same file gives its three good cards, and only the overfull one is
    // counted.
    const VCardFile all = readVCardFile(cards, nullptr, QDate(2024, 1, 1));
    QCOMPARE(all.cards.size(), 3);
    QCOMPARE(all.notRead, 1);

    const QByteArray events = calendar({"BEGIN:VEVENT", "SUMMARY:No begin", "END:VEVENT",
                                        "BEGIN:VEVENT", "SUMMARY:One", "DTSTART:20240512T090000", "END:VEVENT",
                                        "BEGIN:VEVENT", "SUMMARY:Two", "DTSTART:20240513T090000", "END:VEVENT",
                                        "BEGIN:VTODO", "DUE:20240514", "END:VTODO"});
    // The count takes in different kinds of entry: the event without a begin, the event behind the
    // limit and the task make 3. "One" has no end, which does not keep it from being read.
    const CalendarFile calendarFirst = readVCalendarFile(events, QTimeZone::utc(), {}, 1);
    QCOMPARE(calendarFirst.events.size(), 1);
    QCOMPARE(calendarFirst.events.first().title, QStringLiteral("One"));
    QCOMPARE(calendarFirst.notRead, 3);

    // An event that reads but cannot be converted (a UTC time without a zone to convert it to)
    // leaves the place to the next one.
    const QByteArray unconverted = calendar({"BEGIN:VEVENT", "SUMMARY:UTC", "DTSTART:20240512T090000Z", "END:VEVENT",
                                             "BEGIN:VEVENT", "SUMMARY:Floating", "DTSTART:20240513T090000", "END:VEVENT",
                                             "BEGIN:VEVENT", "SUMMARY:Later", "DTSTART:20240514T090000", "END:VEVENT"});
    // A default QTimeZone is invalid, so the UTC time cannot be converted. The limit must be
    // applied after the conversion: otherwise the first event would take the single place, fail,
    // and leave the file without a result.
    const CalendarFile converted = readVCalendarFile(unconverted, QTimeZone(), {}, 1);
    QCOMPARE(converted.refusal, EntryFileRefusal::None);
    QCOMPARE(converted.events.size(), 1);
    QCOMPARE(converted.events.first().title, QStringLiteral("Floating"));
    QCOMPARE(converted.notRead, 2);
}

void TestCardReaders::everyAddress()
{
    const ContactRecord r = oneCard(card({"VERSION:3.0", "EMAIL;TYPE=WORK:ann@work.example", "item2.EMAIL:ann@home.example",
                                          "EMAIL:ann@work.example", "URL:http://a.example", "URL;TYPE=HOME:http://b.example"}));
    // Addresses are kept in the order they first appear, one to a line. The third EMAIL repeats
    // the first one and is left out, although the first carries a type and the third does not.
    QCOMPARE(r.email, QStringLiteral("ann@work.example\nann@home.example"));
    QCOMPARE(r.internet, QStringLiteral("http://a.example\nhttp://b.example"));
}

void TestCardReaders::birthdayWithoutYear_data()
{
    QTest::addColumn<QList<QByteArray>>("body");
    QTest::addColumn<QDate>("birthday"); // invalid: none ticked
    QTest::addColumn<int>("withoutYear");
    // A date without a year cannot be stored as a birthday, so nothing is ticked; it is counted,
    // so that the loss can be told. Both the short and the hyphenated form are recognised, as is
    // "XXXX" for the year.
    QTest::newRow("--0415") << QList<QByteArray>{"BDAY:--0415"} << QDate() << 1;
    QTest::newRow("--04-15") << QList<QByteArray>{"BDAY:--04-15"} << QDate() << 1;
    QTest::newRow("XXXX0415") << QList<QByteArray>{"BDAY:XXXX0415"} << QDate() << 1;
    // 29 February is a real day as long as the year is unknown, so it counts. 31 February in the
    // next row exists in no year and is simply a value that does not read, with a count of 0.
    QTest::newRow("29 February") << QList<QByteArray>{"BDAY:--0229"} << QDate() << 1;
    QTest::newRow("no such day") << QList<QByteArray>{"BDAY:--0231"} << QDate() << 0;
    QTest::newRow("year -1 refused") << QList<QByteArray>{"BDAY:-0010415"} << QDate() << 0;
    // Two BDAY lines: once one of them gives a whole date nothing is lost, so the count goes back
    // to 0.
    QTest::newRow("a whole date wins") << QList<QByteArray>{"BDAY:--0415", "BDAY:19700415"} << QDate(1970, 4, 15) << 0;
    // Phones write the year they leave out as a year, named by a parameter.
    QTest::newRow("year named as left out") << QList<QByteArray>{"BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-08"} << QDate() << 1;
    QTest::newRow("year named as left out, not the one written")
        << QList<QByteArray>{"BDAY;X-APPLE-OMIT-YEAR=1604:1985-02-08"} << QDate(1985, 2, 8) << 0;
}

void TestCardReaders::birthdayWithoutYear()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QDate, birthday);
    QFETCH(int, withoutYear);
    const VCardFile f = readVCardFile(card(body), nullptr, QDate(2024, 1, 1));
    QCOMPARE(f.cards.size(), 1);
    QCOMPARE(f.cards.first().birthdayTicked, birthday.isValid());
    // Without a usable birthday the date stays at the reference day passed to the reader, as in
    // memosNotesAndBirthday().
    QCOMPARE(f.cards.first().birthDate, birthday.isValid() ? birthday : QDate(2024, 1, 1));
    QCOMPARE(f.birthdaysWithoutYear, withoutYear);
}

void TestCardReaders::eventTimes_data()
{
    QTest::addColumn<QList<QByteArray>>("body"); // of the second event; the first is a plain timed one
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    const QDate may12(2024, 5, 12), may13(2024, 5, 13);
    // The end of a whole-day event is the first day after it. 12 May to 13 May is therefore one
    // day, ending at midnight, and 12 May to 14 May is two.
    QTest::newRow("whole day") << QList<QByteArray>{"DTSTART;VALUE=DATE:20240512", "DTEND;VALUE=DATE:20240513"}
                               << local(may12, 0) << local(may13, 0);
    QTest::newRow("two days") << QList<QByteArray>{"DTSTART;VALUE=DATE:20240512", "DTEND;VALUE=DATE:20240514"}
                              << local(may12, 0) << local(QDate(2024, 5, 14), 0);
    // Without an end a whole-day event lasts one day. The row after the next gives an end equal to
    // the begin, which some writers mean as that one day, and expects the same result rather than
    // an event of no length.
    QTest::newRow("whole day, no end") << QList<QByteArray>{"DTSTART;VALUE=DATE:20240512"} << local(may12, 0)
                                       << local(may13, 0);
    QTest::newRow("whole day ending on its day") << QList<QByteArray>{"DTSTART;VALUE=DATE:20240512", "DTEND;VALUE=DATE:20240512"}
                                                 << local(may12, 0) << local(may13, 0);
    QTest::newRow("date without VALUE") << QList<QByteArray>{"DTSTART:20240512"} << local(may12, 0) << local(may13, 0);
    QTest::newRow("duration") << QList<QByteArray>{"DTSTART:20240512T090000", "DURATION:PT1H30M"} << local(may12, 9)
                              << local(may12, 10, 30);
    // A week and two days are nine days: 12 May becomes 21 May. DURATION stands before DTSTART
    // here, so the end can only be worked out after all lines of the event have been read.
    QTest::newRow("duration of days") << QList<QByteArray>{"DURATION:P1W2D", "DTSTART:20240512T090000"}
                                      << local(may12, 9) << local(QDate(2024, 5, 21), 9);
    QTest::newRow("whole day and duration") << QList<QByteArray>{"DTSTART;VALUE=DATE:20240512", "DURATION:P2D"}
                                            << local(may12, 0) << local(QDate(2024, 5, 14), 0);
    // When both are given, DTEND holds and the five hours are ignored.
    QTest::newRow("DTEND before DURATION") << QList<QByteArray>{"DTSTART:20240512T090000", "DTEND:20240512T093000", "DURATION:PT5H"}
                                           << local(may12, 9) << local(may12, 9, 30);
    // A timed event without an end has no length: it ends when it begins. Only whole-day events
    // get a day by default.
    QTest::newRow("no end") << QList<QByteArray>{"DTSTART:20240512T090000"} << local(may12, 9) << local(may12, 9);
}

void TestCardReaders::eventTimes()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    // As the second event: a later entry reads on its own, and never costs the file its first.
    const QList<AppointmentEditorState> events = readVCalendar(
        calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20240101T090000", "DTEND:20240101T100000",
                                   "END:VEVENT", "BEGIN:VEVENT"}
                 + body + QList<QByteArray>{"END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(1).begin, begin);
    QCOMPARE(events.at(1).end, end);
}

void TestCardReaders::entriesThatAreNotEvents()
{
    const CalendarFile f = readVCalendarFile(
        calendar({"BEGIN:VTODO", "DUE:20240512", "END:VTODO", "BEGIN:VEVENT", "SUMMARY:Meeting",
                  "DTSTART:20240512T090000", "DTEND:20240512T100000", "END:VEVENT", "BEGIN:VJOURNAL",
                  "DTSTART:20240512T090000", "SUMMARY:Diary", "END:VJOURNAL"}),
        QTimeZone::utc());
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().title, QStringLiteral("Meeting"));
    // The journal entry has a begin and a title like an event, yet its kind decides: it is counted
    // with the task and not read.
    QCOMPARE(f.notRead, 2);
}

void TestCardReaders::repetition_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<RecurrencePattern>("pattern"); // repeat Once: not kept
    QTest::addColumn<QDate>("first");              // the first day, where the program's rule puts it
    // The events begin on Monday 13 May 2024, 09:00-10:00.
    const QDate may13(2024, 5, 13);
    // Weekdays are numbered from 1 for Sunday to 7 for Saturday, so Monday is 2 and Wednesday 4.
    // The same numbers stand in dow, while weekDays holds one bit for each day.
    const quint8 monday = RecurrencePattern::weekDayBit(2), wednesday = RecurrencePattern::weekDayBit(4);
    QTest::newRow("weekly") << QByteArray("FREQ=WEEKLY;BYDAY=MO,WE") << patternOf(RepeatCode::Weekly, 1, {monday | wednesday}) << may13;
    // The rule names no day, so the weekday of the begin is put into the mask; a weekly pattern
    // with an empty mask would have no occurrence.
    QTest::newRow("weekly, its own day") << QByteArray("FREQ=WEEKLY;INTERVAL=2") << patternOf(RepeatCode::Weekly, 2, {monday}) << may13;
    QTest::newRow("daily") << QByteArray("FREQ=DAILY;INTERVAL=3") << patternOf(RepeatCode::EveryNDays, 3) << may13;
    // Daily on the five working days is a repetition of its own in the program, with no interval,
    // so countVal is 0 and no weekday mask is set.
    QTest::newRow("working days") << QByteArray("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << patternOf(RepeatCode::EveryWeekday, 0) << may13;
    QTest::newRow("monthly on its day") << QByteArray("FREQ=MONTHLY") << patternOf(RepeatCode::MonthlyOnDay, 1, {0, 13}) << may13;
    // Day 31 stands for the last day of the month, so -1 becomes 31. The begin is 13 May, which
    // the rule does not meet, and the appointment therefore moves to 31 May.
    QTest::newRow("monthly, last day") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=-1") << patternOf(RepeatCode::MonthlyOnDay, 1, {0, 31})
                                       << QDate(2024, 5, 31);
    QTest::newRow("second Monday") << QByteArray("FREQ=MONTHLY;BYDAY=2MO") << patternOf(RepeatCode::MonthlyOnWeekday, 1, {0, 0, 0, 2, 2}) << may13;
    // Week number 5 stands for the last one. "Monday at position -1" means the same as BYDAY=-1MO,
    // and the first such day from 13 May on is 27 May.
    QTest::newRow("last Monday by position") << QByteArray("FREQ=MONTHLY;INTERVAL=3;BYDAY=MO;BYSETPOS=-1")
                                             << patternOf(RepeatCode::MonthlyOnWeekday, 3, {0, 0, 0, 5, 2})
                                             << QDate(2024, 5, 27);
    QTest::newRow("yearly") << QByteArray("FREQ=YEARLY") << patternOf(RepeatCode::YearlyOnDay, 0, {0, 13, 5}) << may13;
    QTest::newRow("yearly on a weekday") << QByteArray("FREQ=YEARLY;BYMONTH=5;BYDAY=2MO")
                                         << patternOf(RepeatCode::YearlyOnWeekday, 0, {0, 0, 5, 2, 2}) << may13;
    QTest::newRow("yearly, 30 June") << QByteArray("FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=30")
                                     << patternOf(RepeatCode::YearlyOnDay, 0, {0, 30, 6}) << QDate(2024, 6, 30);
    // The last day of February is kept as day 31 of month 2. From 13 May 2024 the next one is 28
    // February 2025, so the appointment moves into the following year.
    QTest::newRow("yearly, last of February") << QByteArray("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1")
                                              << patternOf(RepeatCode::YearlyOnDay, 0, {0, 31, 2}) << QDate(2025, 2, 28);
    // With a count the end date is worked out too: every second day, four times, gives 13, 15, 17
    // and 19 May. Both numbers have to agree, since the pattern stores both.
    RecurrencePattern counted = patternOf(RepeatCode::EveryNDays, 2);
    counted.perType = SeriesEnd::AfterCount;
    counted.repeatCount = 4;
    counted.perDate = Moment::fromDate(QDate(2024, 5, 19));
    QTest::newRow("count") << QByteArray("FREQ=DAILY;INTERVAL=2;COUNT=4") << counted << may13;
    // 07:00 UTC is 09:00 in Berlin in May, exactly the begin on 27 May, and an occurrence at the
    // limit still counts. 13, 20 and 27 May make three.
    RecurrencePattern until = patternOf(RepeatCode::Weekly, 1, {monday});
    until.perType = SeriesEnd::OnDate;
    until.repeatCount = 3;
    until.perDate = Moment::fromDate(QDate(2024, 5, 27));
    QTest::newRow("until") << QByteArray("FREQ=WEEKLY;UNTIL=20240527T070000Z") << until << may13;
    // Rules the program's patterns cannot express are dropped whole, and the event stays as a
    // single appointment. BYDAY=5MO is among them because week number 5 means the last week in a
    // pattern, while a fifth Monday is missing in many months. Rules that contradict themselves or
    // do not read end the same way.
    for (const char *rule : {"FREQ=HOURLY", "FREQ=DAILY;BYHOUR=9,17", "FREQ=YEARLY;INTERVAL=2",
                             "FREQ=MONTHLY;BYDAY=MO,TU", "FREQ=MONTHLY;BYDAY=5MO", "FREQ=WEEKLY;BYDAY=1MO",
                             "FREQ=DAILY;INTERVAL=0", "X-UNKNOWN", "FREQ=DAILY;COUNT=3;UNTIL=20240601",
                             // every month's 15th; months without the day are skipped, not moved
                             "FREQ=YEARLY;BYMONTHDAY=15", "FREQ=MONTHLY;BYMONTHDAY=31", "FREQ=MONTHLY;BYMONTHDAY=29",
                             "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31",
                             "FREQ=WEEKLY;WKST=XX", "FREQ=YEARLY;BYDAY=2MO"})
        QTest::addRow("not kept: %s", rule) << QByteArray(rule) << RecurrencePattern() << may13;
}

void TestCardReaders::repetition()
{
    QFETCH(QByteArray, rule);
    QFETCH(RecurrencePattern, pattern);
    QFETCH(QDate, first);
    const CalendarFile f = readVCalendarFile(
        calendar({"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20240513T090000", "DTEND:20240513T100000", "RRULE:" + rule,
                  "END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    const AppointmentEditorState &e = f.events.first();
    QCOMPARE(e.recurrence, pattern);
    QCOMPARE(f.repetitionsNotKept, pattern.repeat == RepeatCode::Once ? 1 : 0);
    // The dates can be edited only on an appointment that does not repeat, so this has to follow
    // the outcome of the rule.
    QCOMPARE(e.datesEnabled, pattern.repeat == RepeatCode::Once);
    QCOMPARE(e.begin, local(first, 9));
    QCOMPARE(e.end, local(first, 10));
}

void TestCardReaders::repetitionDays_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<RecurrencePattern>("pattern"); // repeat Once: not kept
    QTest::addColumn<Moment>("begin");             // in Berlin, where the program's rule puts it
    const auto bit = [](int dow) { return int(RecurrencePattern::weekDayBit(dow)); };
    const int sunday = bit(1), monday = bit(2), tuesday = bit(3), wednesday = bit(4), saturday = bit(7);
    const RecurrencePattern notKept;
    // Tuesday 2 January 20:00 in New York is Wednesday 3 January 02:00 in Berlin.
    const QByteArray newYorkTuesday("DTSTART;TZID=America/New_York:20240102T200000");
    // Weekdays in a rule are those of the zone the event was written in. Once the begin has moved
    // to another day in Berlin the days of the rule have to move with it, or the series would run
    // a day early.
    const Moment wednesday3 = local(QDate(2024, 1, 3), 2);
    QTest::newRow("weekday moves with the start") << newYorkTuesday << QByteArray("FREQ=WEEKLY;BYDAY=TU") << false
                                                  << patternOf(RepeatCode::Weekly, 1, {wednesday}) << wednesday3;
    // Each named day moves by the same one day: Tuesday and Friday become Wednesday and Saturday.
    QTest::newRow("weekdays move with the start") << newYorkTuesday << QByteArray("FREQ=WEEKLY;BYDAY=TU,FR") << false
                                                  << patternOf(RepeatCode::Weekly, 1, {wednesday | saturday}) << wednesday3;
    QTest::newRow("UTC day") << QByteArray("DTSTART:20240102T233000Z") << QByteArray("FREQ=WEEKLY;BYDAY=TU") << false
                             << patternOf(RepeatCode::Weekly, 1, {wednesday}) << local(QDate(2024, 1, 3), 0, 30);
    QTest::newRow("same day") << QByteArray("DTSTART;TZID=America/New_York:20240102T100000")
                              << QByteArray("FREQ=WEEKLY;BYDAY=TU") << false
                              << patternOf(RepeatCode::Weekly, 1, {tuesday}) << local(QDate(2024, 1, 2), 16);
    // Moved by a day, Monday to Friday would become Tuesday to Saturday. The pattern for working
    // days cannot say that, so the rule is dropped and the begin kept.
    QTest::newRow("working days") << newYorkTuesday << QByteArray("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << false
                                  << notKept << wednesday3;
    // The 15th in New York is the 16th in Berlin, and a rule that names the 15th no longer fits
    // the begin. When no day is named, as two rows below, the day is taken from the converted
    // begin and the rule is kept on the 16th.
    QTest::newRow("day of the month") << QByteArray("DTSTART;TZID=America/New_York:20240115T200000")
                                      << QByteArray("FREQ=MONTHLY;BYMONTHDAY=15") << false << notKept
                                      << local(QDate(2024, 1, 16), 2);
    // The day after the first Tuesday is not always the first Wednesday: in a month that begins on
    // a Wednesday it is the second. A position therefore cannot be moved along with the day.
    QTest::newRow("positioned weekday") << newYorkTuesday << QByteArray("FREQ=MONTHLY;BYDAY=1TU") << false << notKept
                                        << wednesday3;
    QTest::newRow("no day named") << QByteArray("DTSTART;TZID=America/New_York:20240115T200000")
                                  << QByteArray("FREQ=MONTHLY") << false
                                  << patternOf(RepeatCode::MonthlyOnDay, 1, {0, 16}) << local(QDate(2024, 1, 16), 2);
    // 20:00 on 31 May in New York is 02:00 on 1 June in Berlin. The rule asks for May, the begin
    // now lies in June, and no yearly pattern joins the two.
    QTest::newRow("into another month") << QByteArray("DTSTART;TZID=America/New_York:20240531T200000")
                                        << QByteArray("FREQ=YEARLY;BYMONTH=5") << false << notKept
                                        << local(QDate(2024, 6, 1), 2);
    QTest::newRow("31st, no day named") << QByteArray("DTSTART:20240131T090000") << QByteArray("FREQ=MONTHLY") << false
                                        << notKept << local(QDate(2024, 1, 31), 9);

    // Weeks of a rule every other week: Monday 13 May 2024, 09:00.
    const QByteArray may13("DTSTART:20240513T090000");
    const Moment may13At9 = local(QDate(2024, 5, 13), 9);
    // With every second week it matters where a week begins. The rule's weeks start on Monday by
    // default, so Monday 13 and Sunday 19 May belong together; with weeks from Sunday, the 19th
    // would already be in the week that is skipped. The rule cannot be kept as meant.
    QTest::newRow("other week start") << may13 << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU") << true << notKept
                                      << may13At9;
    QTest::newRow("same week start") << may13 << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU") << false
                                     << patternOf(RepeatCode::Weekly, 2, {monday | sunday}) << may13At9;
    QTest::newRow("week start given") << may13 << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU;WKST=SU") << true
                                      << patternOf(RepeatCode::Weekly, 2, {monday | sunday}) << may13At9;
    // Monday and Wednesday lie in the same week whether it starts on Sunday or on Monday, so the
    // difference has no effect and the rule is kept. With an interval of 1, in the next row, no
    // week is skipped and it does not matter either.
    QTest::newRow("weeks alike") << may13 << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE") << true
                                 << patternOf(RepeatCode::Weekly, 2, {monday | wednesday}) << may13At9;
    QTest::newRow("every week") << may13 << QByteArray("FREQ=WEEKLY;BYDAY=MO,SU") << true
                                << patternOf(RepeatCode::Weekly, 1, {monday | sunday}) << may13At9;
    // Saturday 20:00 in New York is Sunday in Berlin: Friday and Saturday become Saturday and Sunday.
    const QByteArray newYorkSaturday("DTSTART;TZID=America/New_York:20240106T200000");
    // With weeks from Monday, Saturday and Sunday stay together as Friday and Saturday were. In
    // the next row weeks begin on Sunday, the moved days fall into two different weeks, and a rule
    // for every second week would come apart.
    QTest::newRow("moved, weeks alike") << newYorkSaturday << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,SA") << false
                                        << patternOf(RepeatCode::Weekly, 2, {saturday | sunday})
                                        << local(QDate(2024, 1, 7), 2);
    QTest::newRow("moved across the week start") << newYorkSaturday << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,SA")
                                                 << true << notKept << local(QDate(2024, 1, 7), 2);
}

void TestCardReaders::repetitionDays()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    QFETCH(bool, sundayFirst);
    QFETCH(RecurrencePattern, pattern);
    QFETCH(Moment, begin);
    const CalendarFile f = readVCalendarFile(
        calendar({"VERSION:2.0", "BEGIN:VEVENT", start, "DURATION:PT1H", "RRULE:" + rule, "END:VEVENT"}),
        QTimeZone("Europe/Berlin"), {}, -1, sundayFirst);
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().recurrence, pattern);
    QCOMPARE(f.repetitionsNotKept, pattern.repeat == RepeatCode::Once ? 1 : 0);
    QCOMPARE(f.events.first().begin, begin);
}

void TestCardReaders::timeZones_data()
{
    QTest::addColumn<QList<QByteArray>>("zoneLines"); // VTIMEZONE blocks of the file
    QTest::addColumn<QByteArray>("tzid");
    QTest::addColumn<QTime>("january"); // 15 January 09:00 in the zone, in Berlin
    QTest::addColumn<QTime>("july");    // 15 July 09:00
    QTest::addColumn<bool>("readAsLocal");
    // Zone rules as a file may carry them, with the changes on the first Sunday of November and
    // the second of March. 09:00 is then 14:00 UTC in January and 13:00 UTC in July, and both come
    // out as 15:00 in Berlin.
    const QList<QByteArray> eastern = {
        "BEGIN:VTIMEZONE", "TZID:Eastern Time (US & Canada)",
        "BEGIN:STANDARD", "DTSTART:16010101T020000", "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500",
        "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11", "END:STANDARD",
        "BEGIN:DAYLIGHT", "DTSTART:16010101T020000", "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400",
        "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3", "END:DAYLIGHT", "END:VTIMEZONE"};
    // The same two Sundays written another way: a Sunday among the days 1 to 7 is the first of the
    // month, and one among 8 to 14 the second. The two parts also begin in different years.
    const QList<QByteArray> olderRules = {
        "BEGIN:VTIMEZONE", "TZID:US-Eastern",
        "BEGIN:STANDARD", "DTSTART:19671029T020000", "RRULE:FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=1,2,3,4,5,6,7;BYMONTH=11",
        "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500", "END:STANDARD",
        "BEGIN:DAYLIGHT", "DTSTART:19870405T020000", "RRULE:FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14;BYMONTH=3",
        "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400", "END:DAYLIGHT", "END:VTIMEZONE"};
    const QList<QByteArray> india = {"BEGIN:VTIMEZONE", "TZID:India Time", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                                     "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE"};
    QTest::newRow("known zone") << QList<QByteArray>{} << QByteArray("America/New_York") << QTime(15, 0) << QTime(15, 0) << false;
    QTest::newRow("Windows name") << QList<QByteArray>{} << QByteArray("Eastern Standard Time") << QTime(15, 0)
                                  << QTime(15, 0) << false;
    QTest::newRow("quoted Windows name") << QList<QByteArray>{} << QByteArray("\"W. Europe Standard Time\"")
                                         << QTime(9, 0) << QTime(9, 0) << false;
    QTest::newRow("defined in the file") << eastern << QByteArray("\"Eastern Time (US & Canada)\"") << QTime(15, 0)
                                         << QTime(15, 0) << false;
    QTest::newRow("older rules") << olderRules << QByteArray("US-Eastern") << QTime(15, 0) << QTime(15, 0) << false;
    // A zone with one part and no rule keeps its offset. 09:00 is 03:30 UTC all year, so it is
    // Berlin's own change that moves the result from 04:30 to 05:30.
    QTest::newRow("fixed offset") << india << QByteArray("India Time") << QTime(4, 30) << QTime(5, 30) << false;
    // A name found nowhere leaves the time as it is written, and the name has to be reported,
    // since the times may be wrong for the reader of the calendar.
    QTest::newRow("unknown") << QList<QByteArray>{} << QByteArray("Mars/Base") << QTime(9, 0) << QTime(9, 0) << true;
    // A word the zone database does not hold is no zone, although the system would read it as a
    // rule of that name; names the database holds besides its main list still read.
    for (const char *name : {"Eastern", "Zone1", "Nowhere", "Europe", "localtime", "LocalTime"})
        QTest::addRow("undefined one word: %s", name) << QList<QByteArray>{} << QByteArray(name) << QTime(9, 0)
                                                      << QTime(9, 0) << true;
    // The sign in these names runs against the usual one: GMT+5 lies five hours behind UTC. 09:00
    // is 14:00 UTC, which is 15:00 in Berlin in winter and 16:00 in summer.
    QTest::newRow("database name off the main list") << QList<QByteArray>{} << QByteArray("Etc/GMT+5") << QTime(15, 0)
                                                     << QTime(16, 0) << false;
    QTest::newRow("Windows name of an offset") << QList<QByteArray>{} << QByteArray("UTC-11") << QTime(21, 0)
                                               << QTime(22, 0) << false;
    // One word of three letters or more reads as a system rule of that name (or as UTC): the
    // file's own definition wins.
    for (const char *name : {"Eastern", "Central", "Romance", "Custom", "Zone1", "EST"}) {
        const QList<QByteArray> fixed = {"BEGIN:VTIMEZONE", QByteArray("TZID:") + name, "BEGIN:STANDARD",
                                         "DTSTART:19700101T000000", "TZOFFSETFROM:-0500", "TZOFFSETTO:-0500",
                                         "END:STANDARD", "END:VTIMEZONE"};
        // The fixed five hours behind UTC give 15:00 and 16:00. A zone with summer time would give
        // 15:00 twice, so the July column shows whether the file's definition was used.
        QTest::addRow("defined one word: %s", name) << fixed << QByteArray(name) << QTime(15, 0) << QTime(16, 0) << false;
    }
}

void TestCardReaders::timeZones()
{
    QFETCH(QList<QByteArray>, zoneLines);
    QFETCH(QByteArray, tzid);
    QFETCH(QTime, january);
    QFETCH(QTime, july);
    QFETCH(bool, readAsLocal);
    QList<QByteArray> body{"VERSION:2.0"};
    for (const char *day : {"20240115", "20240715"})
        body << "BEGIN:VEVENT" << "DTSTART;TZID=" + tzid + ":" + day + "T090000"
             << "DTEND;TZID=" + tzid + ":" + day + "T100000" << "END:VEVENT";
    body << zoneLines; // after the events: the definition is looked up once the file is read
    const CalendarFile f = readVCalendarFile(calendar(body), QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 2);
    QCOMPARE(f.events.at(0).begin.time(), january);
    QCOMPARE(f.events.at(1).begin.time(), july);
    // The end is converted with the same zone as the begin, so the hour between them must be left
    // unchanged.
    QCOMPARE(f.events.at(1).end, f.events.at(1).begin.addSecs(3600));
    // Four values use the zone, two begins and two ends, yet its name is listed once, and without
    // the quotes a parameter may have.
    QCOMPARE(f.zonesReadAsLocal, readAsLocal ? QStringList{QString::fromUtf8(tzid)} : QStringList());
}

void TestCardReaders::cancelledDates_data()
{
    QTest::addColumn<QList<QByteArray>>("lines"); // RRULE and EXDATE lines of the event
    QTest::addColumn<QList<QDate>>("cancelled");
    QTest::addColumn<int>("notKept");
    // Tuesdays from 6 January 2026 at 18:30 in Berlin (17:30 UTC).
    const QDate jan13(2026, 1, 13), jan27(2026, 1, 27), feb10(2026, 2, 10);
    // 17:30 UTC is 18:30 in Berlin in January, so the first two lines hit the begin of an
    // occurrence exactly. A date alone cancels the occurrence of that day.
    QTest::newRow("three ways to write a date")
        << QList<QByteArray>{"RRULE:FREQ=WEEKLY;COUNT=10", "EXDATE:20260113T173000Z",
                             "EXDATE;TZID=Europe/Berlin:20260127T183000", "EXDATE;VALUE=DATE:20260210"}
        << QList<QDate>{jan13, jan27, feb10} << 0;
    // The list has to come out sorted and free of duplicates whatever the file holds. The repeated
    // date is not counted as lost.
    QTest::newRow("one line, out of order, twice")
        << QList<QByteArray>{"RRULE:FREQ=WEEKLY", "EXDATE:20260210T173000Z,20260113T173000Z,20260127T173000Z,20260113T173000Z"}
        << QList<QDate>{jan13, jan27, feb10} << 0;
    QTest::newRow("in another zone")
        << QList<QByteArray>{"RRULE:FREQ=WEEKLY", "EXDATE;TZID=America/New_York:20260113T123000"}
        << QList<QDate>{jan13} << 0;
    // 14 January is a Wednesday, and with a count of three the series ends on 20 January, before 3
    // February. Dates that cancel nothing are passed over without a count, since nothing of the
    // event is lost.
    QTest::newRow("no occurrence that day")
        << QList<QByteArray>{"RRULE:FREQ=WEEKLY;COUNT=3", "EXDATE:20260114T173000Z", "EXDATE:20260203T173000Z"}
        << QList<QDate>{} << 0;
    QList<QByteArray> many{"RRULE:FREQ=DAILY"};
    QList<QDate> kept;
    // Fifty dates more than a series can hold. The earliest ones are kept and the rest counted, so
    // that it can be told that some occurrences will still show. It starts at 1 to leave the first
    // day alone.
    for (int i = 1; i <= AppointmentEditorState::MaxCancelledDays + 50; ++i) {
        const QDate d = QDate(2026, 1, 6).addDays(i);
        many << "EXDATE:" + d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T173000Z";
        if (i <= AppointmentEditorState::MaxCancelledDays)
            kept << d;
    }
    QTest::newRow("more than a series can be cut into") << many << kept << 50;
}

void TestCardReaders::cancelledDates()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<QDate>, cancelled);
    QFETCH(int, notKept);
    const CalendarFile f = readVCalendarFile(
        calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART;TZID=Europe/Berlin:20260106T183000",
                                   "DURATION:PT1H"} + lines + QList<QByteArray>{"END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    // Checked first, since cancelled days have a meaning only beside a rule that was kept.
    QVERIFY(f.events.first().recurrence.repeat != RepeatCode::Once);
    QCOMPARE(f.events.first().cancelledDays, cancelled);
    QCOMPARE(f.cancellationsNotKept, notKept);
}

void TestCardReaders::everyOccurrenceCancelled()
{
    // A series with nothing left is no event, and the refusal says why.
    const QList<QByteArray> series{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20260106T183000", "DURATION:PT1H",
                                   "RRULE:FREQ=WEEKLY;COUNT=2", "EXDATE:20260106T183000,20260113T183000"};
    // Both occurrences of the series are cancelled, and nothing is left to save. Besides the
    // refusal there is a count of its own for such series, and notRead counts the event as well.
    const CalendarFile f = readVCalendarFile(calendar(series + QList<QByteArray>{"END:VEVENT"}), QTimeZone("Europe/Berlin"));
    QVERIFY(f.events.isEmpty());
    QCOMPARE(f.notRead, 1);
    QCOMPARE(f.refusal, EntryFileRefusal::NoOccurrence);
    QCOMPARE(f.seriesEveryOccurrenceCancelled, 1);

    // Added dates outlive the rule: the first is the appointment, the others go beside it.
    const CalendarFile added = readVCalendarFile(
        calendar(series + QList<QByteArray>{"RDATE:20260122T183000,20260115T183000", "END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(added.events.size(), 1);
    const AppointmentEditorState &s = added.events.first();
    QCOMPARE(s.recurrence.repeat, RepeatCode::Once);
    QVERIFY(s.cancelledDays.isEmpty());
    // The dates are given in the wrong order; the earlier one, 15 January, becomes the begin. It
    // takes the hour's length of the event with it, and the rule and its cancelled days are gone.
    QCOMPARE(s.begin, local(QDate(2026, 1, 15), 18, 30));
    QCOMPARE(s.end, local(QDate(2026, 1, 15), 19, 30));
    // The remaining date has no end, title or other value of its own, so those fields stay empty.
    QCOMPARE(s.addedOccurrences,
             (QList<AppointmentEditorState::AddedOccurrence>{{local(QDate(2026, 1, 22), 18, 30), {}, {}, {}, {}}}));
}

void TestCardReaders::addedDates_data()
{
    QTest::addColumn<QList<QByteArray>>("lines"); // the event's lines after its begin
    QTest::addColumn<QStringList>("added");       // "begin" or "begin-end", in Berlin
    QTest::addColumn<int>("notKept");
    const QByteArray tuesdays("RRULE:FREQ=WEEKLY;COUNT=6");
    // Tuesdays from 5 January 2027 at 09:00 in Berlin, an hour long.
    QTest::newRow("series with cancelled and added dates")
        << QList<QByteArray>{tuesdays, "EXDATE;TZID=Europe/Berlin:20270112T090000,20270126T090000",
                             "RDATE;TZID=Europe/Berlin:20270107T090000,20270121T090000"}
        << QStringList{"2027-01-07 09:00", "2027-01-21 09:00"} << 0;
    // Added dates are sorted and doubles removed, across lines as well as within one. An event
    // without a rule may have them too.
    QTest::newRow("added dates only, out of order and twice")
        << QList<QByteArray>{"RDATE;TZID=Europe/Berlin:20270121T090000", "RDATE;TZID=Europe/Berlin:20270107T090000,20270121T090000"}
        << QStringList{"2027-01-07 09:00", "2027-01-21 09:00"} << 0;
    // 5 January is the begin and 19 January at 09:00 an occurrence of the rule, so adding them
    // would show them twice. 19 January at 10:00 is another time on the same day and stays: the
    // comparison is by time, not by day.
    QTest::newRow("the begin and an occurrence are not doubled")
        << QList<QByteArray>{tuesdays, "RDATE;TZID=Europe/Berlin:20270105T090000,20270119T090000,20270119T100000"}
        << QStringList{"2027-01-19 10:00"} << 0;
    QTest::newRow("one-time begin not doubled")
        << QList<QByteArray>{"RDATE;TZID=Europe/Berlin:20270105T090000"} << QStringList{} << 0;
    // A date that is both added and cancelled is not there, whichever line comes first. Nothing is
    // counted, since the file itself asks for this.
    QTest::newRow("cancelled by EXDATE too")
        << QList<QByteArray>{"RDATE;TZID=Europe/Berlin:20270107T090000", "EXDATE;TZID=Europe/Berlin:20270107T090000"}
        << QStringList{} << 0;
    // 08:00 UTC is 09:00 in Berlin in January, a floating time stays as it is, and 09:00 in New
    // York is 15:00. Each value is converted on its own before the list is sorted.
    QTest::newRow("UTC, floating, other zone")
        << QList<QByteArray>{"RDATE:20270107T080000Z", "RDATE:20270108T090000",
                             "RDATE;TZID=America/New_York:20270109T090000"}
        << QStringList{"2027-01-07 09:00", "2027-01-08 09:00", "2027-01-09 15:00"} << 0;
    // A period gives the added occurrence its own end, either as a time or as a duration. These
    // are the entries whose text has a second half; the others last as long as the event.
    QTest::newRow("periods")
        << QList<QByteArray>{"RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20270107T090000/20270107T113000,20270108T140000/PT2H"}
        << QStringList{"2027-01-07 09:00-2027-01-07 11:30", "2027-01-08 14:00-2027-01-08 16:00"} << 0;
    QTest::newRow("a date takes the time of day")
        << QList<QByteArray>{"RDATE;VALUE=DATE:20270107"} << QStringList{"2027-01-07 09:00"} << 0;
    // Four values fail: month 13, a word, a duration that does not read and a period that ends
    // before it begins. The good date between them is kept, so one bad value does not cost its
    // line.
    QTest::newRow("unreadable dates told")
        << QList<QByteArray>{"RDATE;TZID=Europe/Berlin:20271399T090000,20270107T090000,nonsense",
                             "RDATE;VALUE=PERIOD:20270108T090000/PXY,20270109T090000/20270108T090000"}
        << QStringList{"2027-01-07 09:00"} << 4;
    // 02:30 summer time and 02:30 winter time: the program keeps wall times, so one is counted.
    QTest::newRow("the hour the clocks go back")
        << QList<QByteArray>{"RDATE:20271031T003000Z,20271031T013000Z"} << QStringList{"2027-10-31 02:30"} << 1;
    // Alone, the second pass of the hour is kept like any other time. Only when both passes are
    // given do they fall on one wall time, as in the row above.
    QTest::newRow("the hour the clocks go back, once")
        << QList<QByteArray>{"RDATE:20271031T013000Z"} << QStringList{"2027-10-31 02:30"} << 0;
    QList<QByteArray> many{"RRULE:FREQ=WEEKLY;COUNT=2"};
    QByteArray dates = "RDATE:";
    for (int i = 0; i < AppointmentEditorState::MaxAddedOccurrences + 5; ++i)
        dates += QDate(2028, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T090000,";
    // Each date was written with a comma behind it; the last comma is cut off, as it would leave
    // an empty value at the end of the list.
    many << dates.chopped(1);
    QStringList kept;
    for (int i = 0; i < AppointmentEditorState::MaxAddedOccurrences; ++i)
        kept << QDate(2028, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral(" 09:00");
    QTest::newRow("more than an event adds") << many << kept << 5;
}

void TestCardReaders::addedDates()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, added);
    QFETCH(int, notKept);
    const CalendarFile f = readVCalendarFile(
        calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART;TZID=Europe/Berlin:20270105T090000",
                                   "DTEND;TZID=Europe/Berlin:20270105T100000"}
                 + lines + QList<QByteArray>{"END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().begin, local(QDate(2027, 1, 5), 9));
    const auto text = [](Moment m) { return m.date().toString(Qt::ISODate) + u' ' + m.time().toString(QStringLiteral("hh:mm")); };
    QStringList got;
    // Written with an end only where the occurrence has its own, so the comparison also catches an
    // end that was filled in although the file gave none.
    for (const AppointmentEditorState::AddedOccurrence &a : f.events.first().addedOccurrences)
        got << text(a.begin) + (a.end ? u'-' + text(*a.end) : QString());
    QCOMPARE(got, added);
    QCOMPARE(f.addedDatesNotKept, notKept);
}

void TestCardReaders::base64Values_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // the card's note or the event's title
    QTest::addColumn<int>("notDecoded");
    // "Hallo Welt" and "Grüße" (UTF-8) in base64.
    QTest::newRow("3.0 ENCODING=b") << card({"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:SGFsbG8gV2VsdA=="})
                                    << QStringLiteral("Hallo Welt") << 0;
    QTest::newRow("2.1 ENCODING=BASE64") << card({"VERSION:2.1", "FN:x", "NOTE;ENCODING=BASE64:SGFsbG8gV2VsdA=="})
                                         << QStringLiteral("Hallo Welt") << 0;
    // The value begins on the line after the property, its lines are indented, and a blank line
    // ends it. The encoding is named by a bare parameter, and TITLE after the blank line must be
    // read as usual.
    QTest::newRow("2.1 bare BASE64, folded, blank line")
        << card({"VERSION:2.1", "FN:x", "NOTE;BASE64;CHARSET=UTF-8:", "    R3L", "    DvMOfZQ==", "", "TITLE:t"})
        << QStringLiteral("Grüße") << 0;
    QTest::newRow("lower case") << card({"version:3.0", "fn:x", "note;encoding=b:SGFsbG8gV2VsdA=="})
                                << QStringLiteral("Hallo Welt") << 0;
    // "*" is not a base64 character. The value is dropped and counted, not shown in its encoded
    // form, and the next NOTE is read.
    QTest::newRow("not base64") << card({"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:SGFsbG8*V2VsdA==", "NOTE:kept"})
                                << QStringLiteral("kept") << 1;
    QTest::newRow("calendar") << calendar({"BEGIN:VEVENT", "DTSTART:20270105T090000", "SUMMARY;ENCODING=BASE64:SGFsbG8gV2VsdA==",
                                           "END:VEVENT"})
                              << QStringLiteral("Hallo Welt") << 0;
    // The event is kept without a title: a value that cannot be decoded costs neither the event
    // nor the file.
    QTest::newRow("calendar, not base64")
        << calendar({"BEGIN:VEVENT", "DTSTART:20270105T090000", "SUMMARY;ENCODING=BASE64:%%%", "END:VEVENT"}) << QString() << 1;

    // The older formats end a base64 value at its blank line, whether its lines are indented or not.
    const QString long248 = QStringLiteral("Dies ist eine lange Notiz, die in Base64 kodiert ist und \u00fcber mehrere "
                                           "Zeilen geht. Dies ist eine lange Notiz, die in Base64 kodiert ist und "
                                           "\u00fcber mehrere Zeilen geht. Dies ist eine lange Notiz, die in Base64 "
                                           "kodiert ist und \u00fcber mehrere Zeilen geht.");
    // The following lines of one long encoded value. The first line is kept apart, because some
    // rows put it behind the colon and others on the line below the property.
    const QList<QByteArray> lines248{"ZXJ0IGlzdCB1bmQgw7xiZXIgbWVocmVyZSBaZWlsZW4gZ2VodC4gRGllcyBp",
                                     "c3QgZWluZSBsYW5nZSBOb3RpeiwgZGllIGluIEJhc2U2NCBrb2RpZXJ0IGlz",
                                     "dCB1bmQgw7xiZXIgbWVocmVyZSBaZWlsZW4gZ2VodC4gRGllcyBpc3QgZWlu",
                                     "ZSBsYW5nZSBOb3RpeiwgZGllIGluIEJhc2U2NCBrb2RpZXJ0IGlzdCB1bmQg",
                                     "w7xiZXIgbWVocmVyZSBaZWlsZW4gZ2VodC4="};
    const QByteArray first248 = "RGllcyBpc3QgZWluZSBsYW5nZSBOb3RpeiwgZGllIGluIEJhc2U2NCBrb2Rp";
    QTest::newRow("2.1 unindented lines")
        << card(QList<QByteArray>{"VERSION:2.1", "N:Zeile;Zacharias;;;", "NOTE;ENCODING=BASE64:" + first248} + lines248
                + QList<QByteArray>{"", "TEL;CELL:+49 170 0000005"})
        << long248 << 0;
    QTest::newRow("2.1 unindented, from the next line")
        << card(QList<QByteArray>{"VERSION:2.1", "N:Zeile;Zacharias;;;", "NOTE;ENCODING=BASE64:", first248} + lines248
                + QList<QByteArray>{"", "TEL;CELL:+49 170 0000005"})
        << long248 << 0;
    // The blank line is missing, though the older format asks for it. The next property still ends
    // the value, since a line with a colon is no base64; otherwise the phone would be lost in the
    // note.
    QTest::newRow("2.1 unindented, no blank line before the next property")
        << card(QList<QByteArray>{"VERSION:2.1", "FN:x", "NOTE;BASE64:" + first248} + lines248
                + QList<QByteArray>{"TEL;CELL:+49 170 0000005"})
        << long248 << 0;
    // In the older format this line belongs to the value, up to the blank line, and spoils it: the
    // note is empty and one value is counted. The later format leaves such a line outside, as a
    // row further down shows.
    QTest::newRow("2.1 unindented line that is not base64")
        << card(QList<QByteArray>{"VERSION:2.1", "FN:x", "NOTE;BASE64:" + first248, "not*base64", "", "TITLE:t"})
        << QString() << 1;
    QTest::newRow("calendar 1.0 unindented lines")
        << calendar(QList<QByteArray>{"VERSION:1.0", "BEGIN:VEVENT", "DTSTART:20270105T090000",
                                      "SUMMARY;ENCODING=BASE64;CHARSET=UTF-8:", first248} + lines248
                    + QList<QByteArray>{"", "END:VEVENT"})
        << long248 << 0;
    // The later formats fold a base64 value, yet some writers leave its lines unindented: lines of
    // base64 characters continue it up to the next property or blank line; others stay apart.
    QTest::newRow("3.0 unindented lines")
        << card(QList<QByteArray>{"VERSION:3.0", "N:Zeile;Zacharias;;;", "NOTE;ENCODING=b:" + first248} + lines248
                + QList<QByteArray>{"TEL;CELL:+49 170 0000005"})
        << long248 << 0;
    QTest::newRow("3.0 unindented, from the next line, to a blank line")
        << card(QList<QByteArray>{"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:", first248} + lines248
                + QList<QByteArray>{"", "TITLE:t"})
        << long248 << 0;
    // The plain note after the encoded one is added on a new line, so the end of the encoded value
    // was found and nothing of it is left over.
    QTest::newRow("4.0 unindented, a note after it")
        << card(QList<QByteArray>{"VERSION:4.0", "FN:x", "NOTE;ENCODING=b:" + first248} + lines248
                + QList<QByteArray>{"NOTE:danach"})
        << long248 + QStringLiteral("\ndanach") << 0;
    // The photo is not what is checked here but its lines without a blank in front: none of them
    // may reach the note, and the property after them must be read.
    QTest::newRow("3.0 photo unindented, a note after it")
        << card({"VERSION:3.0", "FN:x", "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD",
                 "2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEx8", "UHRofHh0a", "NOTE:danach"})
        << QStringLiteral("danach") << 0;
    // The line has a blank inside and does not continue the value. What came before it still
    // decodes, even without padding at its end, so nothing is counted.
    QTest::newRow("3.0 a line that is not base64 after it")
        << card({"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:SGFsbG8gV2VsdA", "nicht base64", "NOTE:danach"})
        << QStringLiteral("Hallo Welt\ndanach") << 0;
    QTest::newRow("3.0 a word after its padding")
        << card({"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:SGFsbG8gV2VsdA==", "Hallo"}) << QStringLiteral("Hallo Welt")
        << 0;
    QTest::newRow("calendar 2.0 unindented lines")
        << calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20270105T090000",
                                      "SUMMARY;ENCODING=BASE64;CHARSET=UTF-8:", first248} + lines248
                    + QList<QByteArray>{"DESCRIPTION:danach", "END:VEVENT"})
        << long248 << 0;
    QTest::newRow("calendar 2.0 attachment unindented, the title after it")
        << calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20270105T090000",
                                      "ATTACH;ENCODING=BASE64;VALUE=BINARY:" + first248} + lines248
                    + QList<QByteArray>{"SUMMARY:Danach", "END:VEVENT"})
        << QStringLiteral("Danach") << 0;
    // Decoded bytes are the text itself: no escapes, no split at ";".
    const QString specials = QStringLiteral("Termin: 10;30 Uhr, Raum 3; Pfad C:\\neu\\test");
    // The text holds semicolons and backslashes before letters, including an "n". Reading it with
    // the escapes of the later formats would turn the path into line breaks and split the text.
    const QByteArray specials64 = "VGVybWluOiAxMDszMCBVaHIsIFJhdW0gMzsgUGZhZCBDOlxuZXVcdGVzdA==";
    QTest::newRow("3.0 decoded text is not unescaped") << card({"VERSION:3.0", "FN:x", "NOTE;ENCODING=b:" + specials64})
                                                       << specials << 0;
    QTest::newRow("calendar 2.0 decoded text is not unescaped")
        << calendar({"VERSION:2.0", "BEGIN:VEVENT", "DTSTART:20270105T090000", "SUMMARY;ENCODING=BASE64:" + specials64,
                     "END:VEVENT"})
        << specials << 0;
}

void TestCardReaders::base64Values()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, notDecoded);
    // The beginning of the row's name chooses the reader, as in encodings(); a row for a calendar
    // must have a name that starts with that word.
    if (QByteArray(QTest::currentDataTag()).startsWith("calendar")) {
        const CalendarFile f = readVCalendarFile(bytes, QTimeZone::utc());
        QCOMPARE(f.events.size(), 1);
        QCOMPARE(f.events.first().title, text);
        QCOMPARE(f.valuesNotDecoded, notDecoded);
    } else {
        const VCardFile f = readVCardFile(bytes, nullptr, QDate(2024, 1, 1));
        QCOMPARE(f.cards.size(), 1);
        QCOMPARE(QString::fromUtf8(f.cards.first().description), text);
        QCOMPARE(f.valuesNotDecoded, notDecoded);
    }
}

void TestCardReaders::untilIsAMoment_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("until");
    QTest::addColumn<QByteArray>("zone"); // the system's
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("last");
    // Daily from 1 December 2026: an occurrence counts when it begins at or before UNTIL.
    const QByteArray berlin9("DTSTART;TZID=Europe/Berlin:20261201T090000");
    QTest::newRow("end of the day in UTC") << berlin9 << QByteArray("20261210T235959Z") << QByteArray("Europe/Berlin")
                                           << 10 << QDate(2026, 12, 10);
    // 08:00 UTC is 09:00 in Berlin in December, the begin of the tenth occurrence itself, which
    // still counts. One second less, in the next row, and only nine are left.
    QTest::newRow("the last start itself") << berlin9 << QByteArray("20261210T080000Z") << QByteArray("Europe/Berlin")
                                           << 10 << QDate(2026, 12, 10);
    QTest::newRow("a second before the last start") << berlin9 << QByteArray("20261210T075959Z")
                                                    << QByteArray("Europe/Berlin") << 9 << QDate(2026, 12, 9);
    // The occurrence of 10 December begins at 20:00 in New York, which is 01:00 UTC on the 11th.
    // UNTIL is half an hour before that, so the last one is on the 9th, although UNTIL names the
    // 11th. Comparing dates alone would give a wrong count.
    QTest::newRow("evening in New York") << QByteArray("DTSTART;TZID=America/New_York:20261201T200000")
                                         << QByteArray("20261211T003000Z") << QByteArray("America/New_York") << 9
                                         << QDate(2026, 12, 9);
    // Both times are floating and compare directly: 07:00 on the 10th lies before that day's begin
    // at 09:00. In the next row UNTIL is a date without a time and takes in the whole day.
    QTest::newRow("floating") << QByteArray("DTSTART:20261201T090000") << QByteArray("20261210T070000")
                              << QByteArray("Europe/Berlin") << 9 << QDate(2026, 12, 9);
    QTest::newRow("a date") << QByteArray("DTSTART:20261201T090000") << QByteArray("20261210")
                            << QByteArray("Europe/Berlin") << 10 << QDate(2026, 12, 10);
}

void TestCardReaders::untilIsAMoment()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, until);
    QFETCH(QByteArray, zone);
    QFETCH(int, count);
    QFETCH(QDate, last);
    const CalendarFile f = readVCalendarFile(
        calendar({"VERSION:2.0", "BEGIN:VEVENT", start, "DURATION:PT1H", "RRULE:FREQ=DAILY;UNTIL=" + until, "END:VEVENT"}),
        QTimeZone(zone));
    QCOMPARE(f.events.size(), 1);
    const RecurrencePattern &p = f.events.first().recurrence;
    QCOMPARE(p.repeat, RepeatCode::EveryNDays);
    QCOMPARE(p.perType, SeriesEnd::OnDate);
    QCOMPARE(p.repeatCount, count);
    // The end is stored as a day without a time of day, so the moment in UNTIL has to be turned
    // into the right day and count before it is dropped.
    QCOMPARE(p.perDate, Moment::fromDate(last));
}

void TestCardReaders::seriesOfAnotherSummerTime_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QStringList>("zones"); // read in Berlin
    // America and Europe change their clocks on different dates. For some weeks of the year 18:30
    // in New York is then an hour off from where a series with a fixed time in Berlin would put
    // it, so the zone is reported.
    QTest::newRow("New York, weekly") << QByteArray("DTSTART;TZID=America/New_York:20260106T183000")
                                      << QByteArray("FREQ=WEEKLY;BYDAY=TU") << QStringList{"America/New_York"};
    // Four Tuesdays in January: neither zone changes its clocks in that time, so the times are
    // right and no zone is named. What matters is the stretch the series covers, not the zone
    // alone.
    QTest::newRow("New York, only in winter") << QByteArray("DTSTART;TZID=America/New_York:20260106T183000")
                                              << QByteArray("FREQ=WEEKLY;COUNT=4") << QStringList{};
    // UTC has no summer time, so a series without an end drifts by an hour in Berlin from March
    // on.
    QTest::newRow("UTC") << QByteArray("DTSTART:20260106T173000Z") << QByteArray("FREQ=WEEKLY") << QStringList{"UTC"};
    // London is an hour behind Berlin, but both change at the same moment. The distance never
    // differs, and the series keeps its time in Berlin.
    QTest::newRow("London keeps the same dates") << QByteArray("DTSTART;TZID=Europe/London:20260106T173000")
                                                 << QByteArray("FREQ=WEEKLY") << QStringList{};
    QTest::newRow("Berlin itself") << QByteArray("DTSTART;TZID=Europe/Berlin:20260106T183000")
                                   << QByteArray("FREQ=WEEKLY") << QStringList{};
    QTest::newRow("floating") << QByteArray("DTSTART:20260106T183000") << QByteArray("FREQ=WEEKLY") << QStringList{};
    QTest::newRow("whole days") << QByteArray("DTSTART;VALUE=DATE:20260106") << QByteArray("FREQ=WEEKLY")
                                << QStringList{};
    QTest::newRow("one time") << QByteArray("DTSTART;TZID=America/New_York:20260106T183000") << QByteArray()
                              << QStringList{};
}

void TestCardReaders::seriesOfAnotherSummerTime()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    QFETCH(QStringList, zones);
    QList<QByteArray> body{"VERSION:2.0", "BEGIN:VEVENT", start};
    // The row for a single event has an empty rule and writes no RRULE line at all, since an empty
    // one would be a rule that does not read.
    if (!rule.isEmpty())
        body << "RRULE:" + rule;
    body << "END:VEVENT";
    const CalendarFile f = readVCalendarFile(calendar(body), QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.seriesZonesOffLocal, zones);
}

void TestCardReaders::movedOccurrences_data()
{
    QTest::addColumn<QList<QByteArray>>("body");    // the calendar's lines
    QTest::addColumn<QString>("begin");             // of the appointment, in Berlin
    QTest::addColumn<QList<QDate>>("cancelled");
    QTest::addColumn<QStringList>("added");         // "begin-end title" ("-" for the series' length), its own priority
    QTest::addColumn<QStringList>("notKept");
    QTest::addColumn<QStringList>("named");         // values not read, then values cut, as the notices name them
    // A web calendar's weekly meeting, Tuesdays 10:00 from 5 Jan 2027 to 16 Feb, 26 Jan cancelled,
    // 28 Jan added; the 12 Jan meeting moved to 13 Jan 14:00-15:00.
    const QList<QByteArray> series{"BEGIN:VEVENT", "DTSTART;TZID=Europe/Berlin:20270105T100000",
                                   "DTEND;TZID=Europe/Berlin:20270105T110000",
                                   "RRULE:FREQ=WEEKLY;WKST=MO;UNTIL=20270223T085959Z;BYDAY=TU",
                                   "EXDATE;TZID=Europe/Berlin:20270126T100000", "RDATE;TZID=Europe/Berlin:20270128T100000",
                                   "UID:5r1k4m7q9s2u4w6y8a0c2e4g6i@google.com", "SUMMARY:Team-Jour-fixe", "BEGIN:VALARM",
                                   "ACTION:DISPLAY", "TRIGGER:-P0DT0H30M0S", "END:VALARM", "END:VEVENT"};
    // The shared UID ties the changed occurrence to its series, and RECURRENCE-ID in the lines
    // passed in names the time it had before. Both blocks have to keep the same UID for any of
    // these rows to mean something.
    const auto moved = [](const QList<QByteArray> &lines) {
        return QList<QByteArray>{"BEGIN:VEVENT", "UID:5r1k4m7q9s2u4w6y8a0c2e4g6i@google.com"} + lines
               + QList<QByteArray>{"END:VEVENT"};
    };
    const QList<QByteArray> movedTo13 = moved({"DTSTART;TZID=Europe/Berlin:20270113T140000",
                                               "DTEND;TZID=Europe/Berlin:20270113T150000",
                                               "RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000",
                                               "SUMMARY:Team-Jour-fixe (verschoben)"});
    const QList<QByteArray> head{"VERSION:2.0", "X-WR-CALNAME:Team"};
    // 26 January is cancelled by the series' own EXDATE. 12 January joins it because the moved
    // occurrence leaves its old day: a move is expressed as one cancelled day and one added
    // occurrence.
    const QList<QDate> jan12and26{QDate(2027, 1, 12), QDate(2027, 1, 26)};
    // The added occurrence of 28 January has neither an end nor a title of its own. Its text
    // therefore ends in "- " with nothing behind it.
    const QStringList both{"2027-01-13 14:00-15:00 Team-Jour-fixe (verschoben)", "2027-01-28 10:00- "};
    QTest::newRow("series first") << head + series + movedTo13 << "2027-01-05 10:00" << jan12and26 << both << QStringList{}
                                  << QStringList{};
    // The changed occurrence stands before its series in the file. The two can only be put
    // together once all events have been read, and the result has to be the same as in the order
    // above.
    QTest::newRow("moved occurrence first") << head + movedTo13 + series << "2027-01-05 10:00" << jan12and26 << both
                                            << QStringList{} << QStringList{};
    // A cancelled occurrence takes its day out and adds nothing, just as EXDATE would.
    QTest::newRow("cancelled") << head + series
                                      + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "STATUS:CANCELLED"})
                               << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-28 10:00- "} << QStringList{}
                               << QStringList{};
    // 09:00 UTC is 10:00 in Berlin, so the old time is matched as a moment and not as text. The
    // occurrence gives a begin but no end, and so ends when it begins; it does not take the hour
    // of the series.
    QTest::newRow("moved from a time in UTC, no end of its own")
        << head + series
               + moved({"RECURRENCE-ID:20270112T090000Z", "DTSTART;TZID=Europe/Berlin:20270112T120000"})
        << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-12 12:00-12:00 ", "2027-01-28 10:00- "}
        << QStringList{} << QStringList{};
    // Day and time stay the same and only the title differs. The day is still cancelled in the
    // series and added again, since the series itself can hold just one title.
    QTest::newRow("only the title changed")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270119T100000", "DTSTART;TZID=Europe/Berlin:20270119T100000",
                        "DURATION:PT1H", "SUMMARY:Mit Gast"})
        << "2027-01-05 10:00" << QList<QDate>{QDate(2027, 1, 19), QDate(2027, 1, 26)}
        << QStringList{"2027-01-19 10:00-11:00 Mit Gast", "2027-01-28 10:00- "} << QStringList{} << QStringList{};
    QTest::newRow("the first occurrence moved")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270105T100000", "DTSTART;TZID=Europe/Berlin:20270104T100000",
                        "DTEND;TZID=Europe/Berlin:20270104T110000"})
        << "2027-01-05 10:00" << QList<QDate>{QDate(2027, 1, 5), QDate(2027, 1, 26)} // the save moves the series on
        << QStringList{"2027-01-04 10:00-11:00 ", "2027-01-28 10:00- "} << QStringList{} << QStringList{};
    const QList<QByteArray> once{"BEGIN:VEVENT", "UID:one", "SUMMARY:Arzt", "DESCRIPTION:Praxis 1", "DTSTART;TZID=Europe/Berlin:20270105T100000",
                                 "DTEND;TZID=Europe/Berlin:20270105T103000", "END:VEVENT"};
    // The event does not repeat, so there is no day to cut out: the change replaces its time,
    // title, description and priority. Nothing may be cancelled or added, and the changed block
    // comes first in the file here too.
    QTest::newRow("a one-time event moved")
        << head
               + QList<QByteArray>{"BEGIN:VEVENT", "UID:one", "RECURRENCE-ID;TZID=Europe/Berlin:20270105T100000",
                                   "DTSTART;TZID=Europe/Berlin:20270107T080000", "DTEND;TZID=Europe/Berlin:20270107T083000",
                                   "SUMMARY:Arzt (neu)", "DESCRIPTION:Praxis 2", "PRIORITY:2", "END:VEVENT"}
               + once
        << "2027-01-07 08:00" << QList<QDate>{} << QStringList{} << QStringList{} << QStringList{};
    // Named in the notice: later occurrences moved too, a time that does not read.
    QTest::newRow("this and the later ones")
        << head + series
               + moved({"RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20270202T100000",
                        "DTSTART;TZID=Europe/Berlin:20270202T110000", "SUMMARY:Neu"})
        << "2027-01-05 10:00" << QList<QDate>{QDate(2027, 1, 26)} << QStringList{"2027-01-28 10:00- "}
        << QStringList{"Neu (2027-02-02 10:00)"} << QStringList{};
    // The old day is cancelled nonetheless, since the meeting is no longer at that time. The
    // notice names the series' title, as the change has none, and the time it was moved from.
    QTest::newRow("its begin does not read")
        << head + series + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "DTSTART:2027011"})
        << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-28 10:00- "}
        << QStringList{"Team-Jour-fixe (2027-01-12 10:00)"} << QStringList{};
    QTest::newRow("its end before its begin")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "DTSTART;TZID=Europe/Berlin:20270113T140000",
                        "DTEND;TZID=Europe/Berlin:20270113T130000", "SUMMARY:Weg"})
        << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-28 10:00- "} << QStringList{"Weg (2027-01-12 10:00)"}
        << QStringList{};
    // Its own values where it gives them, the series' where not or where its own do not read.
    QTest::newRow("its own priority")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "DTSTART;TZID=Europe/Berlin:20270113T140000",
                        "DTEND;TZID=Europe/Berlin:20270113T150000", "PRIORITY:1"})
        << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-13 14:00-15:00  priority 0", "2027-01-28 10:00- "}
        << QStringList{} << QStringList{};
    // The occurrence is kept and falls back to the priority of the series, so none is shown for
    // it. The property is named, so that the user learns of it.
    QTest::newRow("its priority does not read")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "DTSTART;TZID=Europe/Berlin:20270113T140000",
                        "DTEND;TZID=Europe/Berlin:20270113T150000", "PRIORITY:high"})
        << "2027-01-05 10:00" << jan12and26 << QStringList{"2027-01-13 14:00-15:00 ", "2027-01-28 10:00- "}
        << QStringList{} << QStringList{"PRIORITY"};
    // One character more than the title may have. It is cut to the limit and the property is
    // listed among the values cut, not among those that did not read.
    QTest::newRow("its title longer than the editor holds")
        << head + series
               + moved({"RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000", "DTSTART;TZID=Europe/Berlin:20270113T140000",
                        "DTEND;TZID=Europe/Berlin:20270113T150000", "SUMMARY:" + QByteArray(LineFieldLength + 1, 'x')})
        << "2027-01-05 10:00" << jan12and26
        << QStringList{"2027-01-13 14:00-15:00 " + QString(LineFieldLength, u'x'), "2027-01-28 10:00- "} << QStringList{}
        << QStringList{"SUMMARY"};
    // Without its series in the file it is an event of its own.
    QTest::newRow("no series in the file") << head + movedTo13 << "2027-01-13 14:00" << QList<QDate>{} << QStringList{}
                                           << QStringList{} << QStringList{};
}

void TestCardReaders::movedOccurrences()
{
    QFETCH(QList<QByteArray>, body);
    QFETCH(QString, begin);
    QFETCH(QList<QDate>, cancelled);
    QFETCH(QStringList, added);
    QFETCH(QStringList, notKept);
    QFETCH(QStringList, named);
    const CalendarFile f = readVCalendarFile(calendar(body), QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    // A changed occurrence that was taken into its series, or named in overridesNotKept, is not
    // counted once more as an entry that was not read.
    QCOMPARE(f.notRead, 0);
    const AppointmentEditorState &s = f.events.first();
    QCOMPARE(s.begin.date().toString(Qt::ISODate) + u' ' + s.begin.time().toString(QStringLiteral("hh:mm")), begin);
    QCOMPARE(s.cancelledDays, cancelled);
    QStringList got;
    for (const AppointmentEditorState::AddedOccurrence &a : s.addedOccurrences)
        got << a.begin.date().toString(Qt::ISODate) + u' ' + a.begin.time().toString(QStringLiteral("hh:mm")) + u'-'
                   + (a.end ? a.end->time().toString(QStringLiteral("hh:mm")) : QString()) + u' ' + a.title
               + (a.priority ? QStringLiteral(" priority %1").arg(*a.priority) : QString());
    QCOMPARE(got, added);
    QCOMPARE(f.overridesNotKept, notKept);
    // The two lists are joined with the unread values first; a row names at most one property, so
    // the order does not come into play yet.
    QCOMPARE(f.valuesNotRead + f.valuesCut, named);
    // This row alone changes the appointment itself, and the columns do not show its title, end,
    // description and priority. The name here must match that of the row, or these checks would
    // silently not run. Priority 2 is high in version 2.0 and gives 0.
    if (QByteArray(QTest::currentDataTag()) == "a one-time event moved") {
        QCOMPARE(s.title, QStringLiteral("Arzt (neu)"));
        QCOMPARE(s.end, local(QDate(2027, 1, 7), 8, 30));
        QCOMPARE(s.description, QByteArray("Praxis 2"));
        QCOMPARE(s.priority, 0);
    }
}

void TestCardReaders::valuesThatDoNotRead_data()
{
    QTest::addColumn<QList<QByteArray>>("lines"); // after the begin, 5 Jan 2027 09:00 in Berlin
    QTest::addColumn<QStringList>("notRead");
    QTest::addColumn<int>("cancelledNotRead");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<QList<QDate>>("cancelled");
    const Moment nine = local(QDate(2027, 1, 5), 9), ten = local(QDate(2027, 1, 5), 10);
    QTest::newRow("all read") << QList<QByteArray>{"DTEND;TZID=Europe/Berlin:20270105T100000", "PRIORITY:1"}
                              << QStringList{} << 0 << ten << QList<QDate>{};
    // The event stays, with the end a missing one gives.
    QTest::newRow("end") << QList<QByteArray>{"DTEND;TZID=Europe/Berlin:2027011"} << QStringList{"DTEND"} << 0 << nine
                         << QList<QDate>{};
    // A duration that does not read leaves the event without an end, so it ends at its begin,
    // 09:00, like an event that gives none. The property is named once.
    QTest::newRow("duration") << QList<QByteArray>{"DURATION:1 hour"} << QStringList{"DURATION"} << 0 << nine
                              << QList<QDate>{};
    QTest::newRow("priority") << QList<QByteArray>{"DURATION:PT1H", "PRIORITY:high"} << QStringList{"PRIORITY"} << 0
                              << ten << QList<QDate>{};
    // The first date lacks its seconds and the second is written with hyphens and colons, so two
    // are counted. They have a count of their own and are not named in the list of values not
    // read. The third is still applied.
    QTest::newRow("cancelled dates")
        << QList<QByteArray>{"DURATION:PT1H", "RRULE:FREQ=WEEKLY;COUNT=4", "EXDATE;TZID=Europe/Berlin:20270112T0900",
                             "EXDATE:2027-01-19T09:00:00", "EXDATE;TZID=Europe/Berlin:20270126T090000"}
        << QStringList{} << 2 << ten << QList<QDate>{QDate(2027, 1, 26)};
}

void TestCardReaders::valuesThatDoNotRead()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, notRead);
    QFETCH(int, cancelledNotRead);
    QFETCH(Moment, end);
    QFETCH(QList<QDate>, cancelled);
    const CalendarFile f = readVCalendarFile(
        calendar(QList<QByteArray>{"VERSION:2.0", "BEGIN:VEVENT", "DTSTART;TZID=Europe/Berlin:20270105T090000"} + lines
                 + QList<QByteArray>{"END:VEVENT"}),
        QTimeZone("Europe/Berlin"));
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().begin, local(QDate(2027, 1, 5), 9));
    QCOMPARE(f.events.first().end, end);
    QCOMPARE(f.events.first().cancelledDays, cancelled);
    QCOMPARE(f.valuesNotRead, notRead);
    QCOMPARE(f.cancelledDatesNotRead, cancelledNotRead);
}

void TestCardReaders::skippedAndRepeatedHours_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("zoneInFile"); // Berlin's rules as a VTIMEZONE, or the system's database
    QTest::addColumn<Moment>("begin");    // read in UTC
    // Berlin goes from 02:00 to 03:00 on 28 Mar 2027: 02:30 takes the offset before, +01:00.
    // It goes back from 03:00 to 02:00 on 31 Oct 2027: 02:30 is its first pass, +02:00.
    for (const bool inFile : {false, true}) {
        const char *where = inFile ? "file's zone" : "database zone";
        // 02:30 does not exist on that day. With the offset from before the change, one hour, it
        // becomes 01:30 UTC, the same instant as 03:30 summer time two rows further on.
        QTest::addRow("skipped, %s", where) << QByteArray("20270328T023000") << inFile << local(QDate(2027, 3, 28), 1, 30);
        // 02:30 comes twice on that day. The first pass still has two hours' offset and gives
        // 00:30 UTC; the second would give 01:30. An hour later, at 03:30, only the offset of one
        // hour is possible.
        QTest::addRow("repeated, %s", where) << QByteArray("20271031T023000") << inFile << local(QDate(2027, 10, 31), 0, 30);
        QTest::addRow("after the gap, %s", where) << QByteArray("20270328T033000") << inFile << local(QDate(2027, 3, 28), 1, 30);
        QTest::addRow("after the repeat, %s", where) << QByteArray("20271031T033000") << inFile
                                                     << local(QDate(2027, 10, 31), 2, 30);
    }
}

void TestCardReaders::skippedAndRepeatedHours()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, zoneInFile);
    QFETCH(Moment, begin);
    QList<QByteArray> body{"VERSION:2.0"};
    // The begins of both parts are wall times before the change: 02:00 with an offset of one hour
    // in March, 03:00 with two hours in October. Both are 01:00 UTC, so these rules describe the
    // same changes as the database zone and must give the same results.
    if (zoneInFile)
        body << "BEGIN:VTIMEZONE" << "TZID:Berlin" << "BEGIN:DAYLIGHT" << "TZOFFSETFROM:+0100" << "TZOFFSETTO:+0200"
             << "DTSTART:19700329T020000" << "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU" << "END:DAYLIGHT"
             << "BEGIN:STANDARD" << "TZOFFSETFROM:+0200" << "TZOFFSETTO:+0100" << "DTSTART:19701025T030000"
             << "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU" << "END:STANDARD" << "END:VTIMEZONE";
    body << "BEGIN:VEVENT" << "DTSTART;TZID=" + QByteArray(zoneInFile ? "Berlin" : "Europe/Berlin") + ":" + start
         << "END:VEVENT";
    const CalendarFile f = readVCalendarFile(calendar(body), QTimeZone::utc());
    QCOMPARE(f.events.size(), 1);
    QCOMPARE(f.events.first().begin, begin);
}

// The guiless variant starts a QCoreApplication, so the tests run without a display. The class
// with Q_OBJECT stands in a .cpp file, so its generated meta-object code has to be included below
// it.
QTEST_GUILESS_MAIN(TestCardReaders)
#include "tst_cardreaders.moc"
