#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <utility>

struct ReportTemplate;
struct ReportRowTemplate;
struct ReportCellParagraph;
class QTextCursor;
class QTextDocument;

// What a "Field Value" placeholder becomes.
struct ReportValue
{
    enum class Kind {
        Keep,      // an unknown field: the placeholder stays, tag and look included
        Text,      // the placeholder's text becomes `text` (empty: an empty item)
        PlainText, // `text`, one paragraph per line, in the placeholder's look
        Picture,   // `bytes`: PNG, baseline-aligned, decoded only when drawn
        Document,  // `bytes`: a stored rich-text document
        Link,      // `text` as a link to `target`, in the report's link style
        LinkList,  // `links`: one link paragraph each; an empty target prints its text plain
    };
    Kind kind = Kind::Keep;
    QString text;
    QString target;
    QByteArray bytes;
    QList<std::pair<QString, QString>> links; // shown text, target

    static ReportValue keep() { return {}; }
    static ReportValue plain(const QString &text) { return {Kind::Text, text, {}, {}, {}}; }
    static ReportValue lines(const QString &text) { return {Kind::PlainText, text, {}, {}, {}}; }
    static ReportValue picture(const QByteArray &png) { return {Kind::Picture, {}, {}, png, {}}; }
    static ReportValue document(const QByteArray &stored) { return {Kind::Document, {}, {}, stored, {}}; }
    static ReportValue link(const QString &text, const QString &target) { return {Kind::Link, text, target, {}, {}}; }
    static ReportValue linkList(QList<std::pair<QString, QString>> links)
    {
        return {Kind::LinkList, {}, {}, {}, std::move(links)};
    }
};

// The records of one print dialog and its field table.
class ReportFieldSource
{
public:
    virtual ~ReportFieldSource() = default;
    // Replaces "Report Title" placeholders.
    virtual QString reportTitle() const = 0;
    virtual int recordCount() const = 0;
    // Makes record `index` (0 .. recordCount() - 1) the one fieldValue() reads.
    virtual void setRecord(int index) = 0;
    // A "Field Name" placeholder's caption; an unknown name gives `name` back.
    virtual QString fieldCaption(const QString &name) const = 0;
    virtual ReportValue fieldValue(const QString &name) const = 0;
    // The current record's free fields (name, contents) for the custom-fields table: a one-row
    // table of two cells holding nothing but an "AllAddFields" name and value placeholder
    // becomes one row per field, or goes when there is none. None: such a table is walked as
    // any other.
    virtual std::optional<QList<std::pair<QString, QString>>> customFields() const { return std::nullopt; }
};

// Records in groups (the days of a period): the source is moved to a group, then reads its
// records; a group with records may open with a heading of its own.
struct ReportGroups
{
    int count = 0;                                // the progress counts groups
    std::function<int(int group)> open;           // makes `group` current; its record count
    std::function<void(QTextDocument *heading)> heading; // fills the current group's heading; none when unset
};

// Builds a report from a template: the header, the details once per record, the footer. Every
// copy of a section is filled in a scratch document (so what a record brings in is never taken
// for a placeholder), then appended; a copy that begins with a table matching the table that
// ends the report so far joins its rows to it. A section that is one table row and nothing else
// joins without a scratch document: its row is written from the section taken apart once, the
// same as a filled copy would give. At the end, the looks of the filled placeholders lose their
// background wherever the template itself uses them. The target is built in one edit, with its
// layout idle until the end.
class ReportBuilder
{
public:
    explicit ReportBuilder(ReportFieldSource &source);

    // The report's link style (its text style 4); links take their target as tag.
    void setLinkFormat(const QTextCharFormat &format)
    {
        m_linkFormat = format;
        m_linkFormat.setAnchor(true);
    }
    // started(records) once before the details, advanced(done) after each record.
    void setProgress(std::function<void(int)> started, std::function<void(int)> advanced);
    // Asked after each record (each group of a grouped build): true stops the build, which
    // leaves the report empty, emptied in steps with the callback asked between them (its
    // answer no longer counts). The caller may let the event loop run in it.
    void setStop(std::function<bool()> stop) { m_stop = std::move(stop); }
    bool wasStopped() const { return m_stopped; }
    // Asks the stop callback once more (the loop turns there); true when a stop was asked for.
    bool stopRequested() { return stopping(); }

    // Empties `report` and builds into it; the build leaves no undo step.
    void build(const ReportTemplate &reportTemplate, QTextDocument *report);

    // The same with the details in groups: the header reads the first group's first record, the
    // footer the last group's last record (or none when it is empty).
    void build(const ReportTemplate &reportTemplate, QTextDocument *report, const ReportGroups &groups);
    // Appends `part` at `cursor`, its pictures copied into the cursor's document.
    // A laid-out document starts its layout afresh, lazily, as after loading.
    static void appendDocument(QTextCursor &cursor, QTextDocument *part);

    // Set: every copy is filled in a scratch document, the cells of joined rows go in as Qt's
    // fragments and each gets its format on its own, the slower way; the report is the same
    // either way.
    void setFragmentCells(bool on) { m_fragmentCells = on; }

private:
    struct Assembly;
    // What a copy's first paragraph or table is marked as beginning, for the printout.
    enum class Begins { Unmarked, Record, OtherSection };
    void appendSection(const QByteArray &section, Assembly &report, Begins begins = Begins::Unmarked);
    // The footer and the placeholders' looks cleared; closes the report's edit. Stopped: the
    // edit closed on an empty report.
    void finishReport(const ReportTemplate &reportTemplate, Assembly &report);
    bool stopping();
    // A stopped build's report emptied in steps, the stop callback asked between them.
    void dropBuilt(Assembly &report);
    void appendCopy(QTextDocument *copy, Assembly &report, Begins begins);
    // appendDocument() with the pictures of `part` kept in the store of `pictures`.
    static void insertDocument(QTextCursor &cursor, QTextDocument *part, const QTextDocument *pictures);
    // `values`: the placeholders' values in document order, already asked for.
    void fill(QTextDocument *copy, const QList<ReportValue> *values = nullptr);
    // A copy of a one-row section joined without a copy; false when it does not join or (with
    // `values` set) a value needs a copy.
    bool appendRow(const ReportRowTemplate &row, Assembly &report, QList<ReportValue> *values);
    void writeValue(QList<ReportCellParagraph> &paragraphs, const ReportValue &value, const ReportRowTemplate &row,
                    int placeholder, QTextDocument *report) const;
    ReportValue valueOf(const QString &text, const QString &tag) const;
    void expandCustomFieldTables(QTextDocument *copy, const QList<std::pair<QString, QString>> &fields);
    void substitute(QTextDocument *copy, int position, int length, const ReportValue &value);
    void insertValue(QTextCursor &cursor, const ReportValue &value, const QTextCharFormat &look);
    // `clean`: stretches (first and last position, in order) known to hold nothing to restyle.
    // Asks for a stop as it goes (the loop turns there), and leaves the rest when one comes.
    void clearMarkedLooks(QTextDocument *report, const QList<std::pair<int, int>> &clean);

    ReportFieldSource &m_source;
    QTextCharFormat m_linkFormat;
    std::function<void(int)> m_started;
    std::function<void(int)> m_advanced;
    std::function<bool()> m_stop;
    bool m_stopped = false;
    QList<QTextCharFormat> m_markedLooks;
    bool m_fragmentCells = false;
};
