// The report window's Table menu opening (its items enabled from the caret) with the caret in
// the last row of a 1,000-row table, in edit mode; the same outside any table as the baseline.
#include "reports/ui/reportwindow.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"

#include <benchmark/benchmark.h>

#include <QMenu>
#include <QTextCursor>
#include <QTextTable>

namespace {

ReportWindow &tableReport()
{
    static ReportWindow *window = [] {
        ReportWindow *made = ReportWindow::create(nullptr, nullptr);
        QTextCursor cursor = made->beginReport();
        cursor.beginEditBlock(); // one layout at the end, not one per cell
        cursor.insertText(QStringLiteral("Before the table"));
        cursor.insertBlock();
        QTextTable *table = cursor.insertTable(1000, 4);
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column)
                table->cellAt(row, column).firstCursorPosition().insertText(QStringLiteral("R%1C%2").arg(row).arg(column));
        cursor.endEditBlock();
        made->finishReport();
        made->setViewMode(false);
        return made;
    }();
    return *window;
}

void tableMenu(benchmark::State &state, bool inTable)
{
    ReportWindow &window = tableReport();
    RichTextView *view = window.editor()->activeView();
    QTextCursor caret(view->document());
    if (inTable) {
        caret.movePosition(QTextCursor::End);
        caret.movePosition(QTextCursor::PreviousBlock); // the last cell, before the closing paragraph
    }
    view->setTextCursor(caret);
    if (bool(view->textCursor().currentTable()) != inTable) {
        state.SkipWithError("the caret is not where it should be");
        return;
    }
    QMenu *menu = window.menu(ReportWindow::Menu::Table);
    for (auto _ : state)
        emit menu->aboutToShow();
}
BENCHMARK_CAPTURE(tableMenu, inThousandRowTable, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tableMenu, outsideTables, false)->Unit(benchmark::kMillisecond);

} // namespace
