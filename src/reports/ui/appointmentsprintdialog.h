#pragma once

#include "reports/daytable.h"
#include "reports/reportbuilder.h"
#include "reports/ui/templateprintdialog.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <optional>

class Database;
class DateField;
class QCheckBox;
class QLabel;

struct AppointmentsReportCaptions
{
    QString reportTitle = QStringLiteral("Appointments");
    QString title = QStringLiteral("Title");
    QString beginDate = QStringLiteral("Begin Date");
    QString beginTime = QStringLiteral("Begin Time");
    QString endDate = QStringLiteral("End Date");
    QString endTime = QStringLiteral("End Time");
    QString priority = QStringLiteral("Priority");
    QString completion = QStringLiteral("Completion");
    QString description = QStringLiteral("Description");
    static AppointmentsReportCaptions translated();
};

// The field table of the appointments report: the rows of one day of a day table at a time.
class AppointmentsReportSource : public ReportFieldSource
{
public:
    AppointmentsReportSource() = default;
    AppointmentsReportSource(Database *db, DayTable table, int sortColumn, AppointmentsReportCaptions captions = {},
                             QLocale locale = QLocale())
        : m_db(db), m_table(std::move(table)), m_sortColumn(sortColumn), m_captions(std::move(captions)),
          m_locale(std::move(locale)) {}

    // The locale's short time format without seconds, which some locales' short format carries.
    static QString shortTimeFormat(const QLocale &locale);

    // Makes the day's appointments the records; their count.
    int openDay(QDate day);
    // The days first..last as report groups opened on this source; with `headings`, each day
    // with appointments opens with a grey table holding its long date.
    ReportGroups dayGroups(QDate first, QDate last, bool headings);
    // A description could not be read: the database's text (the first failure).
    const QString &error() const { return m_error; }

    QString reportTitle() const override { return m_captions.reportTitle; }
    int recordCount() const override { return int(m_rows.size()); }
    void setRecord(int index) override { m_current = index; }
    QString fieldCaption(const QString &name) const override;
    ReportValue fieldValue(const QString &name) const override;

    // The completion check printed for 100 %, 16 x 16.
    static QByteArray completedPicture();

private:
    Database *m_db = nullptr;
    std::optional<DayTable> m_table;
    int m_sortColumn = DayTable::ByBegin;
    AppointmentsReportCaptions m_captions;
    QLocale m_locale;
    QString m_timeFormat = shortTimeFormat(m_locale);
    QList<DayTableRow> m_rows;
    QDate m_day;
    int m_current = 0;
    mutable QString m_error;
    // The priority and completion pictures, drawn and encoded once per source.
    mutable QHash<QString, QByteArray> m_pictures;
    // Dates and times as the locale writes them: a period repeats the same few many times.
    mutable QHash<QDate, QString> m_dateTexts;
    mutable QHash<QTime, QString> m_timeTexts;
    QString dateText(QDate date) const;
    QString timeText(QTime time) const;
};

// "Appointments - Print": the current day or a period, day by day, through an "Appointments"
// template, optionally with a heading per day.
class AppointmentsPrintDialog : public TemplatePrintDialog
{
    Q_OBJECT

public:
    // `day`: the day the list shows; `sortColumn`: the list's.
    AppointmentsPrintDialog(AppContext *context, QDate day, int sortColumn, QWidget *parent = nullptr);

    DateField *fromField() const { return m_from; }
    DateField *toField() const { return m_to; }
    QCheckBox *groupBox() const { return m_group; }
    // The period of the last accepted OK.
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

protected:
    bool prepareSource() override;
    ReportFieldSource &source() override { return m_source; }
    bool buildReport(ReportBuilder &builder, const ReportTemplate &chosen, QTextDocument *report) override;
    void translateTexts() override;
    bool hasCurrentRecord() const override { return true; }
    QList<QWidget *> captionedControls() const override;

private:
    void enableFields();
    // The period row after its texts: the date fields as wide as the format's longest date.
    void placeFields();

    QDate m_day;
    int m_sortColumn;
    DateField *m_from = nullptr;
    DateField *m_to = nullptr;
    QLabel *m_toLabel = nullptr;
    QCheckBox *m_group = nullptr;
    QDate m_first;
    QDate m_last;
    AppointmentsReportSource m_source;
};
