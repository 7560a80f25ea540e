#pragma once

#include <QHash>
#include <QObject>

#include <functional>

// Every command of the editor's toolbars, context menu and hidden shortcut items. The menu items
// and toolbar buttons are built once with the editor; the code that does each command registers a
// handler for it. An item or button without a handler is disabled.
enum class EditorCommand {
    Undo, Cut, Copy, Paste, SelectAll,
    Font,
    InsertPicture, InsertHyperlink, InsertHorizontalLine, InsertDateAndTime, InsertDate, InsertTime,
    InsertTable, InsertRow, InsertColumn, DeleteRows, DeleteColumns, MergeCells, SplitVertically,
    SplitHorizontally, CellAlignTop, CellAlignMiddle, CellAlignBottom, CellColor, TableProperties,
    SpellCheck, Thesaurus, AutomaticSpellCheck,
    Bold, Italic, Underline, TabPrev, TabNext,
    AlignLeft, Center, AlignRight, Justify, Bullets, Numbering, Find, FontColor, Highlight,
    // The ruler's tab menu.
    RulerTabLeft, RulerTabCenter, RulerTabRight, RulerTabDecimal, RulerTabWordBar, RulerTabDelete,
};

class EditorCommands : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Condition = std::function<bool()>;

    explicit EditorCommands(QObject *parent = nullptr) : QObject(parent) {}

    // `enabledWhen`, when given, is asked each time the context menu opens and whenever
    // refresh() runs (the table items follow the caret this way).
    void setHandler(EditorCommand command, Handler handler, Condition enabledWhen = {});
    bool hasHandler(EditorCommand command) const { return m_entries.contains(command); }
    bool isEnabled(EditorCommand command) const;
    // Runs the command when it is enabled; true when it ran.
    bool run(EditorCommand command);
    // Asks the items and buttons to take their enabled state again.
    void refresh() { emit stateChanged(); }

signals:
    void stateChanged();

private:
    struct Entry
    {
        Handler handler;
        Condition enabledWhen;
    };
    QHash<EditorCommand, Entry> m_entries;
};
