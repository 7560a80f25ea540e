/*
 * Rewrites one row in place so that what it brings along cannot fire by itself once stored. The
 * helpers read the row's values in the form the program will later read them back, so each
 * decision rests on the stored meaning and not on the importer's spelling. disarmImported settles
 * the reminder first and the alarm action second, independently of each other, and reports both as
 * flags for the caller to tally.
 */
#include "exchange/importdisarm.h"

#include "appointments/recurrence.h"

namespace {

QString columnText(const RowValues &row, const char *column)
{
    const RowValues::Value *v = row.find(QLatin1String(column));
    return v ? v->value.toString() : QString();
}

// The moment a value to write stands for; none for NULL, empty or unreadable values.
std::optional<Moment> valueMoment(const RowValues::Value *v)
{
    if (!v || v->value.isNull())
        return std::nullopt;
    if (v->fromText) {
        // As the write converts it: the text of a number of serial days.
        bool ok = false;
        // Text that is no number gives none: "45000.5" becomes serial 45000.5, while a written-out
        // date fails the conversion.
        const double serial = v->value.toString().trimmed().toDouble(&ok);
        return ok ? StoredNumber::moment(QVariant(serial)) : std::nullopt;
    }
    return StoredNumber::moment(v->value);
}

std::optional<qint64> wholeOf(const RowValues &row, const char *column)
{
    const RowValues::Value *v = row.find(QLatin1String(column));
    return v ? StoredNumber::whole(v->value) : std::nullopt;
}

// The recurrence of a `Tasks` row to write, as the program will read it back; none for a row
// without one.
std::optional<RecurrenceRow> recurrenceOf(const RowValues &row)
{
    // A row without a readable begin has nothing to count occurrences from, so its reminder is
    // treated like that of a single record.
    const std::optional<Moment> begin = valueMoment(row.find(QStringLiteral("B_Date")));
    if (!begin || !row.find(QStringLiteral("Repeat")))
        return std::nullopt;
    const StoredRecurrence stored{columnText(row, "Repeat"),         columnText(row, "Week_Days"),
                                  columnText(row, "Per_Type"),       wholeOf(row, "Count_Val"),
                                  wholeOf(row, "Day_M"),         wholeOf(row, "Month_Y"),
                                  wholeOf(row, "W_NUM"),         wholeOf(row, "DOW"),
                                  wholeOf(row, "Repeat_Count"),  valueMoment(row.find(QStringLiteral("Per_Date")))};
    // A missing or unreadable End_Date falls back to the begin, which makes an occurrence of no
    // length.
    return RecurrenceRow{*begin, valueMoment(row.find(QStringLiteral("End_Date"))).value_or(*begin), stored.pattern()};
}

} // namespace

DisarmOutcome disarmImported(RowValues &row, Moment now, bool sundayFirst)
{
    DisarmOutcome outcome;
    const QString check = columnText(row, "Remind_Check");
    if (check == QLatin1String("Y")) {
        const std::optional<Moment> remind = valueMoment(row.find(QStringLiteral("Remind")));
        const std::optional<RecurrenceRow> series = recurrenceOf(row);
        const std::optional<Moment> kept =
            remind && series ? RecurrenceRules::importedReminder(*series, *remind, now, sundayFirst) : std::nullopt;
        // Only a reminder strictly before now is touched. Moving it on leaves Remind_Check at "Y"
        // and reminderGiven false, so a series that stays alive is not counted in the end message.
        if (remind && *remind < now && kept) {
            row.setMoment(QStringLiteral("Remind"), *kept);
        } else if (remind && *remind < now) {
            row.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"));
            row.setNull(QStringLiteral("Remind"));
            if (row.find(QStringLiteral("Remind_Again")))
                row.setText(QStringLiteral("Remind_Again"), QStringLiteral("N"));
            outcome.reminderGiven = true;
        }
    }
    // Blanks around the digit are ignored, so " 2 " is switched off like "2"; other values stay as
    // they came.
    const QString action = columnText(row, "Alarm_Action").trimmed();
    if (action == QLatin1String("1") || action == QLatin1String("2") || action == QLatin1String("3")
        || action == QLatin1String("4")) {
        row.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
        outcome.actionSwitchedOff = true;
    }
    return outcome;
}
