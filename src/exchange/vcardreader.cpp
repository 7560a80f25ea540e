#include "exchange/vcardreader.h"

#include "data/shownline.h"
#include "exchange/propertylines.h"
#include "shell/texts.h"

namespace {

// Names and values of the frame lines ignore case, as every vCard name does.
bool isCardBegin(QByteArrayView t)
{
    return t.compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0 || t.compare("Begin : vcard", Qt::CaseInsensitive) == 0;
}
bool isCardEnd(QByteArrayView t) { return t.compare("END:VCARD", Qt::CaseInsensitive) == 0; }

// A vCard 4 phone given as a URI ("tel:+49-170-4444;ext=56") is the number after its scheme; its
// extension follows after a pause (",56"), as the dialer dials it. The URI's other parameters
// are the items after the first.
QString phoneNumber(const QStringList &items)
{
    const QString &value = items.first();
    if (!value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return value;
    QString number = value.mid(4);
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (items.at(i).startsWith(QLatin1String("ext="), Qt::CaseInsensitive)) {
            number += u',' + items.at(i).mid(4);
            break;
        }
    }
    return number;
}

QString joinNonEmpty(const QString &a, const QString &b, const QString &separator)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + separator + b;
}

QString item(const QStringList &items, int i) { return i < items.size() ? items.at(i) : QString(); }

// The type words of a line, in upper case, each once: the TYPE parameters' words
// (TYPE=work,pref and TYPE="cell") and vCard 2.1's bare parameters (TEL;PREF;CELL). Bare
// encodings name no type.
QStringList typeWords(const PropertyValue &p)
{
    QStringList words;
    const auto add = [&words](const QByteArray &w) {
        if (const QString word = QString::fromUtf8(w.trimmed()).toUpper(); !word.isEmpty() && !words.contains(word))
            words.append(word);
    };
    for (const QByteArray &param : p.params) {
        const qsizetype eq = param.indexOf('=');
        if (eq < 0) {
            static const QList<QByteArray> encodings = {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT"};
            if (!encodings.contains(param.trimmed().toUpper()))
                add(param);
            continue;
        }
        if (param.left(eq).trimmed().toUpper() != "TYPE")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        for (const QByteArray &w : value.split(','))
            add(w);
    }
    return words;
}

// The type of a TEL or ADR line for its label: its type words (WORK of TEL;WORK;VOICE, CELL of
// TEL;PREF;CELL and of TEL;TYPE=cell,pref) but PREF and INTERNET, and for a phone VOICE and FAX,
// which say nothing the label does not; raw parameters make no label.
QString lineType(const PropertyValue &p, bool phone)
{
    QStringList words = typeWords(p);
    words.removeIf([phone](const QString &word) {
        return word == QLatin1String("PREF") || word == QLatin1String("INTERNET")
               || (phone && (word == QLatin1String("VOICE") || word == QLatin1String("FAX")));
    });
    return words.join(QLatin1String(", "));
}

QString labelWithType(const QString &label, const QString &type)
{
    return type.isEmpty() ? label : label + QStringLiteral(" (") + type + u')';
}

// A birthday as written: yyyymmdd or yyyy-mm-dd, anything after the date (a time) ignored; the
// year may be left out as "--mmdd" (or "--mm-dd") or written as "XXXX".
struct Birthday
{
    QDate date;               // valid when the whole date reads
    bool withoutYear = false; // day and month read, the year not given
};

// `omitYear`: the year a phone writes in place of none (X-APPLE-OMIT-YEAR=1604).
Birthday birthday(const QString &text, const QByteArray &omitYear)
{
    auto number = [](QStringView digits) {
        for (QChar c : digits)
            if (!c.isDigit() || c.unicode() > 127)
                return -1;
        return digits.isEmpty() ? -1 : digits.toInt();
    };
    auto dayAndMonth = [&](QStringView v) { // mmdd or mm-dd
        if (v.size() >= 5 && v.at(2) == u'-')
            return QDate(2000, number(v.mid(0, 2)), number(v.mid(3, 2))).isValid(); // a leap year
        return v.size() >= 4 && QDate(2000, number(v.mid(0, 2)), number(v.mid(2, 2))).isValid();
    };
    const QStringView v(text);
    if (v.startsWith(u"--"))
        return {QDate(), dayAndMonth(v.mid(2))};
    if (v.size() >= 4 && v.first(4).compare(u"XXXX", Qt::CaseInsensitive) == 0)
        return {QDate(), dayAndMonth(v.mid(v.size() >= 5 && v.at(4) == u'-' ? 5 : 4))};
    int year = -1, month = -1, day = -1;
    if (v.size() >= 10 && v.at(4) == u'-' && v.at(7) == u'-') {
        year = number(v.mid(0, 4));
        month = number(v.mid(5, 2));
        day = number(v.mid(8, 2));
    } else if (v.size() >= 8) {
        year = number(v.mid(0, 4));
        month = number(v.mid(4, 2));
        day = number(v.mid(6, 2));
    }
    if (year < 1)
        return {};
    if (!omitYear.isEmpty() && QByteArray::number(year) == omitYear.trimmed())
        return {QDate(), QDate(2000, month, day).isValid()}; // a leap year
    return {QDate(year, month, day), false};
}

struct CardBuilder
{
    ContactRecord record;
    QString first, middle, last;
    bool phone = false, fax = false, address = false;
    bool birthdayWithoutYear = false;
    int valuesNotDecoded = 0;
    QList<QByteArray> notRead; // names of values that do not read, left out
    QStringList cut;           // values longer than the editor holds, cut: property names or field labels
    bool filled = false; // a property with a value was read: a bare frame is no card
    QStringList notes, emails, urls;
    QString phoneLabel = uiText("Template Phone", "Phone");
    QString faxLabel = uiText("Template Fax", "Fax");
    QString addressLabel = uiText("Template Address", "Address");

    void append(const QString &label, const QString &value = {})
    {
        record.fields.append(ContactField{label, value, false});
    }

    void apply(const PropertyValue &p)
    {
        const QStringList &items = p.items;
        for (const QString &value : items)
            filled = filled || !value.trimmed().isEmpty();
        const QByteArray &name = p.name;
        if (name == "N") {
            first = joinNonEmpty(item(items, 3), item(items, 1), QStringLiteral(" "));
            middle = item(items, 2);
            last = joinNonEmpty(item(items, 0), item(items, 4), QStringLiteral(" "));
            record.fields.setValue(0, first);
            record.fields.setValue(1, middle);
            record.fields.setValue(2, last);
        } else if (name == "FN") {
            if (!items.isEmpty())
                record.title = items.first();
        } else if (name == "ORG") {
            record.fields.setValue(3, joinNonEmpty(item(items, 0), item(items, 1), QStringLiteral(", ")));
        } else if (name == "TITLE" || name == "ROLE") {
            if (!item(items, 0).isEmpty())
                record.fields.setValue(3, joinNonEmpty(record.fields.at(3).value, items.first(), QStringLiteral(", ")));
        } else if (name == "NOTE") {
            notes += items;
        } else if (name == "TEL") {
            const bool isFax = p.nameLine.toUpper().contains("FAX") || items.join(u';').contains(QLatin1String("FAX"))
                               || typeWords(p).contains(QLatin1String("FAX"));
            const QString type = lineType(p, true);
            if (!items.isEmpty()) {
                append(labelWithType(isFax ? faxLabel : phoneLabel, type), phoneNumber(items));
                (isFax ? fax : phone) = true;
            }
        } else if (name == "ADR") {
            if (!phone) {
                append(phoneLabel);
                phone = true;
            }
            if (!fax) {
                append(faxLabel);
                fax = true;
            }
            QStringList lines;
            for (const QString &s : items)
                if (!s.isEmpty())
                    lines.append(s);
            if (!items.isEmpty()) {
                append(labelWithType(addressLabel, lineType(p, false)), lines.join(u'\n'));
                address = true;
            }
        } else if (name == "URL" || name == "EMAIL") {
            // Every address a line, as the other imports fill the boxes: a second one is no
            // replacement for the first.
            QStringList &list = name == "URL" ? urls : emails;
            for (const QString &s : items)
                if (!s.trimmed().isEmpty() && !list.contains(s))
                    list.append(s);
        } else if (name == "BDAY") {
            if (!item(items, 0).isEmpty()) {
                const Birthday read = birthday(items.first().trimmed(), p.param("X-APPLE-OMIT-YEAR"));
                if (!read.date.isValid() && !read.withoutYear && !notRead.contains(name))
                    notRead << name;
                if (read.date.isValid()) {
                    record.birthdayTicked = true;
                    record.remindTicked = true;
                    record.birthDate = read.date;
                    birthdayWithoutYear = false;
                } else if (read.withoutYear && !record.birthdayTicked) {
                    birthdayWithoutYear = true; // the birthday field holds a whole date only
                }
            }
        }
    }

    void finish(const Options *options)
    {
        // The reminder tick follows the default reminder, as for New; the birthday box stays.
        const ContactRecord defaults = ContactRecord::cardRecord(options, record.birthDate);
        record.remindTicked = defaults.remindTicked;
        if (record.title.isEmpty()) {
            QStringList parts;
            for (const QString &s : {first, middle, last})
                if (!s.isEmpty())
                    parts.append(s);
            record.title = parts.join(u' ');
        }
        if (!phone)
            append(phoneLabel);
        if (!fax)
            append(faxLabel);
        if (!address)
            append(addressLabel);
        if (!notes.isEmpty())
            record.description = notes.join(u'\n').toUtf8();
        // What the editor's fields hold, as it shows them: a title or field of a line field, an
        // address a list's line.
        const auto note = [this](const QString &name) {
            if (!cut.contains(name))
                cut << name;
        };
        if (cutToLength(record.title, LineFieldLength))
            note(QStringLiteral("FN"));
        for (int i = 0; i < record.fields.count(); ++i) {
            QString value = record.fields.at(i).value;
            if (cutToLength(value, LineFieldLength)) {
                record.fields.setValue(i, value);
                note(record.fields.at(i).name);
            }
        }
        for (QStringList *list : {&emails, &urls})
            for (QString &line : *list)
                if (cutToLength(line, ShownLineLength))
                    note(QLatin1String(list == &emails ? "EMAIL" : "URL"));
        if (!emails.isEmpty())
            record.email = emails.join(u'\n');
        if (!urls.isEmpty())
            record.internet = urls.join(u'\n');
        if (cutToLength(record.email, LineFieldLength))
            note(QStringLiteral("EMAIL"));
        if (cutToLength(record.internet, LineFieldLength))
            note(QStringLiteral("URL"));
    }
};

} // namespace

VCardFile readVCardFile(const QByteArray &bytes, const Options *options, QDate today, int limit)
{
    VCardFile file;
    const std::optional<PropertyLines> opened = PropertyLines::openEntryFile(bytes, isCardBegin, isCardEnd, &file.refusal);
    if (!opened)
        return file;
    const PropertyLines &lines = *opened;

    std::optional<CardBuilder> card;
    int depth = 0;         // cards nested in a card (AGENT) are passed over
    bool counting = false; // a card beyond the limit: its frame only is followed
    bool overfull = false; // the card has more rows than a card may
    bool escapes = false;
    int tooManyFields = 0;
    for (int i = 0; i < lines.count(); ++i) {
        const QByteArrayView t = lines.trimmedView(i);
        if (isCardBegin(t)) {
            if (depth++ == 0) {
                counting = limit >= 0 && file.cards.size() >= limit;
                if (counting) {
                    ++file.notRead;
                } else {
                    card.emplace();
                    card->record = ContactRecord::cardRecord(options, today);
                    escapes = false;
                    overfull = false;
                }
            }
            continue;
        }
        if (isCardEnd(t)) {
            if (depth > 0 && --depth == 0 && card) {
                card->finish(options);
                if (overfull || card->record.fields.count() > MaxCardFieldRows) {
                    ++file.notRead;
                    ++tooManyFields;
                } else if (!card->filled) {
                    ++file.notRead;
                } else {
                    file.birthdaysWithoutYear += card->birthdayWithoutYear ? 1 : 0;
                    file.valuesNotDecoded += card->valuesNotDecoded;
                    for (const QString &name : std::as_const(card->cut))
                        if (!file.valuesCut.contains(name))
                            file.valuesCut << name;
                    for (const QByteArray &name : std::as_const(card->notRead))
                        if (!file.valuesNotRead.contains(QString::fromLatin1(name)))
                            file.valuesNotRead << QString::fromLatin1(name);
                    file.cards.append(std::move(card->record));
                }
                card.reset();
            }
            continue;
        }
        const QByteArray line = lines.line(i);
        if (depth != 1 || !card || overfull || line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t')
            continue;
        const QByteArray name = PropertyLines::nameOf(line);
        static const QList<QByteArray> read = {"N", "FN", "ORG", "TITLE", "NOTE", "TEL", "ADR", "ROLE",
                                               "URL", "EMAIL", "BDAY", "VERSION"};
        if (!read.contains(name)) {
            // PHOTO and the like, undecoded: folded lines are passed over as blank-led lines, the
            // unindented lines of a base64 value with it.
            i = lines.lastLineOfBase64(i, escapes);
            continue;
        }
        int last = i;
        const PropertyValue p = lines.read(i, &last, escapes);
        i = last;
        if (p.name == "VERSION") {
            const QString v = p.items.value(0).trimmed();
            escapes = v.startsWith(u'3') || v.startsWith(u'4');
            continue;
        }
        if (p.undecodable) {
            ++card->valuesNotDecoded;
            continue;
        }
        card->apply(p);
        overfull = card->record.fields.count() > MaxCardFieldRows + 3;
    }
    if (file.cards.isEmpty())
        file.refusal = tooManyFields > 0 ? EntryFileRefusal::TooManyFields : EntryFileRefusal::NoEntry;
    return file;
}

QList<ContactRecord> readVCards(const QByteArray &bytes, const Options *options, QDate today)
{
    return readVCardFile(bytes, options, today).cards;
}
