#include "data/importrules.h"

#include "data/internallink.h"

std::optional<qint64> folderIdOf(const QString &stored)
{
    return InternalLink::parseId(QStringView(stored).trimmed());
}

bool isTopLevel(const QString &ownerId) { return !folderIdOf(ownerId).has_value(); }

namespace {

QString textOf(const RowValues &row, const char *column)
{
    const RowValues::Value *v = row.find(QLatin1String(column));
    return v ? v->value.toString() : QString();
}

// The moment a value to write stands for; none for NULL, empty or unreadable values.
std::optional<Moment> momentOf(const RowValues::Value *v)
{
    if (!v || v->value.isNull())
        return std::nullopt;
    if (v->fromText) {
        // As the write converts it: the text of a number of serial days.
        bool ok = false;
        const double serial = v->value.toString().trimmed().toDouble(&ok);
        return ok ? StoredNumber::moment(QVariant(serial)) : std::nullopt;
    }
    return StoredNumber::moment(v->value);
}

int intOf(const RowValues &row, const char *column)
{
    const RowValues::Value *v = row.find(QLatin1String(column));
    return v ? int(StoredNumber::whole(v->value).value_or(0)) : 0;
}

// The recurrence of a `Tasks` row to write; none for a row without one.
std::optional<RecurrenceRow> recurrenceOf(const RowValues &row)
{
    const std::optional<Moment> begin = momentOf(row.find(QStringLiteral("B_Date")));
    if (!begin || !row.find(QStringLiteral("Repeat")))
        return std::nullopt;
    RecurrencePattern p;
    p.repeat = repeatCodeFromText(textOf(row, "Repeat").trimmed());
    p.countVal = intOf(row, "Count_Val");
    p.weekDays = RecurrencePattern::weekDaysFromText(textOf(row, "Week_Days"));
    p.dayM = intOf(row, "Day_M");
    p.monthY = intOf(row, "Month_Y");
    p.wNum = intOf(row, "W_NUM");
    p.dow = intOf(row, "DOW");
    p.perType = seriesEndFromText(textOf(row, "Per_Type").trimmed());
    p.repeatCount = intOf(row, "Repeat_Count");
    p.perDate = momentOf(row.find(QStringLiteral("Per_Date")));
    return RecurrenceRow{*begin, momentOf(row.find(QStringLiteral("End_Date"))).value_or(*begin), p};
}

} // namespace

std::optional<Moment> importedReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst)
{
    if (!(remind < now))
        return remind;
    if (row.pattern.repeat == RepeatCode::Once || row.pattern.repeat == RepeatCode::Unknown)
        return std::nullopt;
    return RecurrenceRules::nextReminder(row, remind, now, sundayFirst);
}

DisarmOutcome disarmImported(RowValues &row, Moment now, bool sundayFirst)
{
    DisarmOutcome outcome;
    const QString check = textOf(row, "Remind_Check");
    if (check == QLatin1String("Y")) {
        const std::optional<Moment> remind = momentOf(row.find(QStringLiteral("Remind")));
        const std::optional<RecurrenceRow> series = recurrenceOf(row);
        const std::optional<Moment> kept =
            remind && series ? importedReminder(*series, *remind, now, sundayFirst) : std::nullopt;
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
    const QString action = textOf(row, "Alarm_Action").trimmed();
    if (action == QLatin1String("1") || action == QLatin1String("2") || action == QLatin1String("3")
        || action == QLatin1String("4")) {
        row.setText(QStringLiteral("Alarm_Action"), QStringLiteral("0"));
        outcome.actionSwitchedOff = true;
    }
    return outcome;
}

std::optional<QString> remapImportedLinkTarget(const QString &target, const LinkIdMap &ids)
{
    if (!InternalLink::isInternal(target))
        return target;
    const std::optional<InternalLink::Target> parsed = InternalLink::parse(target);
    if (!parsed || !parsed->id)
        return std::nullopt;
    const std::optional<qint64> newId = ids.find(parsed->kind, *parsed->id);
    if (!newId)
        return std::nullopt;
    return InternalLink::make(parsed->kind, *newId);
}
