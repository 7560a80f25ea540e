#pragma once

#include "reports/reportstyles.h"
#include "richtext/richdocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

// A report of `tables` two-row tables (a title and a value each), about 290 pages for 5,000.
inline void fillTableReport(QTextDocument &document, int tables)
{
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    // One edit block: the layout runs once at the end rather than after every insertion.
    cursor.beginEditBlock();
    for (int i = 0; i < tables; ++i) {
        QTextTable *table = cursor.insertTable(2, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Title %1").arg(i),
                                                               ReportStyles::textStyle(ReportStyles::Title));
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Value"),
                                                               ReportStyles::textStyle(ReportStyles::Normal));
        cursor.movePosition(QTextCursor::End);
    }
    cursor.endEditBlock();
}
