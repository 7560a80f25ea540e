/*
 * Keeps the ordered fields of a contact and converts their values between the stored and the
 * edited form. `lines()` is the one place where text is split; the title and both conversions
 * build on it, so they agree on what a line is.
 */
#include "addressbook/fieldlist.h"

#include "shell/texts.h"

#include <QRegularExpression>

FieldList::FieldList(QList<ContactField> rows) : m_rows(std::move(rows))
{
    // Keeps the list from being empty, which the row arithmetic in `remove()` relies on.
    if (m_rows.isEmpty())
        m_rows.append(ContactField{});
}

FieldList FieldList::newRecordDefaults()
{
    // The order matters: `buildTitle()` follows the rows, so the ticked names give last, first,
    // middle.
    return FieldList({
        {uiText("Template Last name", "Last name"), {}, true},
        {uiText("Template First name", "First name"), {}, true},
        {uiText("Template Middle name", "Middle name"), {}, true},
        {uiText("Template Company", "Company"), {}, false},
        {uiText("Template Phone", "Phone"), {}, false},
        {uiText("Template Fax", "Fax"), {}, false},
        {uiText("Template Address", "Address"), {}, false},
    });
}

FieldList FieldList::cardDefaults()
{
    return FieldList({
        {uiText("Template First name", "First name"), {}, false},
        {uiText("Template Middle name", "Middle name"), {}, false},
        {uiText("Template Last name", "Last name"), {}, false},
        {uiText("Template Company", "Company"), {}, false},
    });
}

int FieldList::append(const ContactField &field)
{
    m_rows.append(field);
    return count() - 1;
}

int FieldList::remove(int row)
{
    if (row < 0 || row >= count())
        return std::clamp(row, 0, count() - 1);
    if (count() == 1) {
        m_rows[0] = ContactField{};
        return 0;
    }
    m_rows.removeAt(row);
    // The next field moves up into the removed row; after removing row 2 of three, row 1 is
    // current.
    return std::min(row, count() - 1);
}

bool FieldList::moveUp(int row)
{
    if (row <= 0 || row >= count())
        return false;
    m_rows.swapItemsAt(row, row - 1);
    return true;
}

bool FieldList::moveDown(int row)
{
    if (row < 0 || row >= count() - 1)
        return false;
    m_rows.swapItemsAt(row, row + 1);
    return true;
}

void FieldList::untickAll()
{
    for (ContactField &f : m_rows)
        f.asTitle = false;
}

QString FieldList::buildTitle(bool *contributes) const
{
    QStringList parts;
    bool any = false;
    for (const ContactField &f : m_rows) {
        if (!f.asTitle || f.value.isEmpty())
            continue;
        // Set apart from the text because a value holding only a line break counts as a value but
        // yields an empty title.
        any = true;
        parts += lines(f.value);
    }
    if (contributes)
        *contributes = any;
    return parts.join(QLatin1Char(' '));
}

int FieldList::firstUnnamedValue() const
{
    for (int i = 0; i < count(); ++i)
        if (m_rows[i].name.isEmpty() && !m_rows[i].value.isEmpty())
            return i;
    return -1;
}

QStringList FieldList::lines(const QString &text)
{
    // CR LF must come first in the pattern, or each pair would split twice and add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList out = text.split(lineBreak);
    // Drops one final empty piece only: "a\n" gives "a", "a\n\n" gives "a" and an empty line, and
    // an empty text gives no lines.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QString FieldList::contentsOf(const QString &value)
{
    QString out;
    for (const QString &line : lines(value))
        out += line + QStringLiteral("\r\n");
    return out;
}

QString FieldList::valueOf(const QString &contents)
{
    return lines(contents).join(QLatin1Char('\n'));
}
