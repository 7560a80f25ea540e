#pragma once

#include <QDate>
#include <QTime>
#include <QLocale>
#include <QString>

namespace RichText {

enum class DateTimeText { DateAndTime, Date, Time };

// The locale's short date and long time (without the time zone). "Date and Time" leaves the
// time out at exactly midnight.
QString dateTimeText(const QDate &date, const QTime &time, DateTimeText kind, const QLocale &locale = QLocale());

} // namespace RichText
