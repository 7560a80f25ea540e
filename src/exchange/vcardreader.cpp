#include "exchange/vcardreader.h"

#include "exchange/propertylines.h"
#include "shell/texts.h"

namespace {

bool isCardBegin(const QByteArray &t) { return t == "BEGIN:VCARD" || t == "Begin : vcard"; }
bool isCardEnd(const QByteArray &t) { return t == "END:VCARD"; }

QString joinNonEmpty(const QString &a, const QString &b, const QString &separator)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + separator + b;
}

QString item(const QStringList &items, int i) { return i < items.size() ? items.at(i) : QString(); }

// The first parameter of a TEL or ADR line, as the label's type.
QString lineType(const QByteArray &nameLine)
{
    const QByteArray rest = (nameLine + ':').mid(4);
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != ';' && rest.at(end) != ':')
        ++end;
    return QString::fromUtf8(rest.left(end));
}

QString labelWithType(const QString &label, const QString &type)
{
    return type.isEmpty() ? label : label + QStringLiteral(" (") + type + u')';
}

// yyyymmdd or yyyy-mm-dd, anything after the date (a time) ignored.
QDate birthday(const QString &text)
{
    auto number = [](QStringView digits) {
        for (QChar c : digits)
            if (!c.isDigit() || c.unicode() > 127)
                return -1;
        return digits.isEmpty() ? -1 : digits.toInt();
    };
    const QStringView v(text);
    if (v.size() >= 10 && v.at(4) == u'-' && v.at(7) == u'-')
        return QDate(number(v.mid(0, 4)), number(v.mid(5, 2)), number(v.mid(8, 2)));
    if (v.size() >= 8)
        return QDate(number(v.mid(0, 4)), number(v.mid(4, 2)), number(v.mid(6, 2)));
    return {};
}

struct CardBuilder
{
    ContactRecord record;
    QString first, middle, last;
    bool phone = false, fax = false, address = false;
    QStringList notes;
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
            const bool isFax = p.nameLine.contains("FAX") || items.join(u';').contains(QLatin1String("FAX"));
            QString type = lineType(p.nameLine);
            if (type == QLatin1String("FAX") || type == QLatin1String("VOICE"))
                type.clear();
            if (!items.isEmpty()) {
                append(labelWithType(isFax ? faxLabel : phoneLabel, type), items.first());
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
                append(labelWithType(addressLabel, lineType(p.nameLine)), lines.join(u'\n'));
                address = true;
            }
        } else if (name == "URL") {
            if (!items.isEmpty())
                record.internet = items.join(u'\n');
        } else if (name == "EMAIL") {
            if (!items.isEmpty())
                record.email = items.join(u'\n');
        } else if (name == "BDAY") {
            if (!item(items, 0).isEmpty()) {
                const QDate date = birthday(items.first());
                if (date.isValid()) {
                    record.birthdayTicked = true;
                    record.remindTicked = true;
                    record.birthDate = date;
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
    }
};

} // namespace

QList<ContactRecord> readVCards(const QByteArray &bytes, const Options *options, QDate today)
{
    if (bytes.size() > PropertyLines::MaxBytes)
        return {};
    PropertyLines lines(bytes);
    lines.trimEmptyEnds();
    if (lines.count() == 0 || !isCardBegin(lines.trimmed(0)) || !isCardEnd(lines.trimmed(lines.count() - 1)))
        return {};

    QList<ContactRecord> cards;
    std::optional<CardBuilder> card;
    int depth = 0; // cards nested in a card (AGENT) are passed over
    bool escapes = false;
    for (int i = 0; i < lines.count(); ++i) {
        const QByteArray &line = lines.lines().at(i);
        const QByteArray t = lines.trimmed(i);
        if (isCardBegin(t)) {
            if (depth++ == 0) {
                card.emplace();
                card->record = ContactRecord::cardRecord(options, today);
                escapes = false;
            }
            continue;
        }
        if (isCardEnd(t)) {
            if (depth > 0 && --depth == 0 && card) {
                card->finish(options);
                if (card->record.fields.count() > MaxCardFieldRows)
                    return {};
                cards.append(std::move(card->record));
                card.reset();
            }
            continue;
        }
        if (depth != 1 || !card || line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t')
            continue;
        const QByteArray name = PropertyLines::nameOf(line);
        static const QList<QByteArray> read = {"N", "FN", "ORG", "TITLE", "NOTE", "TEL", "ADR", "ROLE",
                                               "URL", "EMAIL", "BDAY", "VERSION"};
        if (!read.contains(name))
            continue; // PHOTO and the like: its folded lines are skipped undecoded as blank-led lines
        int last = i;
        const PropertyValue p = lines.read(i, &last, escapes);
        i = last;
        if (p.name == "VERSION") {
            const QString v = p.items.value(0).trimmed();
            escapes = v.startsWith(u'3') || v.startsWith(u'4');
            continue;
        }
        card->apply(p);
        if (card->record.fields.count() > MaxCardFieldRows + 3)
            return {};
    }
    return cards;
}
