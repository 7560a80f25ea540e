#pragma once

#include <QList>
#include <QString>

// One named free field of a contact: a name, a value of any number of lines (separated by "\n"
// while edited) and the tick "Use the field value as Title".
struct ContactField
{
    QString name;
    QString value;
    bool asTitle = false;

    friend bool operator==(const ContactField &, const ContactField &) = default;
};

// The free fields of a contact in their order, as the editor's grid shows them. A list is never
// empty: the last field is cleared, never removed.
class FieldList
{
public:
    FieldList() : m_rows{ContactField{}} {}
    explicit FieldList(QList<ContactField> rows);

    // The seven fields a new record starts with: last, first and middle name ticked, then
    // company, phone, fax and address.
    static FieldList newRecordDefaults();
    // The fields a record read from a card starts with, all unticked: first, middle and last
    // name and company; the card's own fields follow them.
    static FieldList cardDefaults();

    const QList<ContactField> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const ContactField &at(int row) const { return m_rows.at(row); }
    void setName(int row, const QString &name) { m_rows[row].name = name; }
    void setValue(int row, const QString &value) { m_rows[row].value = value; }
    void setTicked(int row, bool ticked) { m_rows[row].asTitle = ticked; }

    // A new unticked empty field at the end; returns its row.
    int append(const ContactField &field = {});
    // Removes a field; a single field is emptied and unticked instead. Returns the row that is
    // current afterwards.
    int remove(int row);
    // Exchanges the field with its neighbour; false at either end. The moved field's new row is
    // row - 1 or row + 1.
    bool moveUp(int row);
    bool moveDown(int row);
    void untickAll();

    // The title made of the ticked fields: each line of each ticked non-empty value, in order,
    // separated by single blanks. `contributes` tells whether any ticked field has a value: only
    // then does the title box take the result.
    QString buildTitle(bool *contributes = nullptr) const;
    // The row of the first field with a value but no name (-1 when none): such a record is not
    // saved.
    int firstUnnamedValue() const;

    // `Contents` as stored: each line followed by CR LF; an empty value stays empty.
    static QString contentsOf(const QString &value);
    // The edited value of a stored `Contents`: its lines (ending at CR LF, CR or LF) joined by
    // "\n", without a trailing break.
    static QString valueOf(const QString &contents);
    // The lines of a value, ending at CR LF, CR or LF; a final break adds no empty line.
    static QStringList lines(const QString &text);

    friend bool operator==(const FieldList &, const FieldList &) = default;

private:
    QList<ContactField> m_rows;
};
