#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// The macros of the page header and footer, in four passes, each replacing the first remaining
// occurrence until none is left: "&p" the page number, "&P" the page count ("?" while it is not
// known: a negative count), "&d" the date in the locale's short format, "&t" the time in its long
// format without the time zone (the clock's time has none). Case-sensitive; other text stays.
QString expandPageMacros(const QString &text, int page, int pageCount, const QDate &date, const QTime &time,
                         const QLocale &locale = QLocale());
