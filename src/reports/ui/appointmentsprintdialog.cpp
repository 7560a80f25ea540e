/*
 * Prints the appointments of one day or of a period. prepareSource settles the days, reads them
 * into one DayTable and wraps it in a new AppointmentsReportSource; buildReport then gives the
 * builder that source's day groups. Opening a group loads one day's rows through openDay, and
 * fieldValue answers for the record set last. Descriptions are fetched from the database only
 * during the build, so their first error waits in the source until the build is over.
 * prepareSource must succeed before buildReport, because both rely on m_source, m_first and
 * m_last.
 */
#include "reports/ui/appointmentsprintdialog.h"

#include "appointments/ui/appointmentdialogparts.h"
#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "controls/radiofield.h"
#include "data/database.h"
#include "reports/recordreportsources.h"
#include "reports/reportstyles.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "workspace/listroles.h"
#include "workspace/ui/listpictures.h"

#include <algorithm>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QDateTimeEdit>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextTable>
#include <QToolButton>

namespace {

// Encodes in memory: the buffer writes straight into bytes, which therefore has to outlive it.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "0" gives the high picture and "2" the low one. Any other value gives a transparent picture of
// the list picture size, so that the field still holds a picture.
QByteArray priorityPicture(const QString &priority)
{
    if (priority == u"0")
        return pngOf(ListPictures::picture(ListPicture::HighPriority).toImage());
    if (priority == u"2")
        return pngOf(ListPictures::picture(ListPicture::LowPriority).toImage());
    QImage blank(ListPictures::Size, ListPictures::Size, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return pngOf(blank);
}

} // namespace

AppointmentsReportCaptions AppointmentsReportCaptions::translated()
{
    AppointmentsReportCaptions captions;
    captions.reportTitle = uiText("Appointments", "Appointments");
    captions.title = uiText("Title", "Title");
    captions.beginDate = uiText("Begin Date", "Begin Date");
    captions.beginTime = uiText("Begin Time", "Begin Time");
    captions.endDate = uiText("End Date", "End Date");
    captions.endTime = uiText("End Time", "End Time");
    // These two texts carry a colon, which a report caption drops.
    captions.priority = withoutTrailingColon(uiText("Priority", "Priority:"));
    captions.completion = withoutTrailingColon(uiText("Completion", "Completion:"));
    captions.description = uiText("Description 2", "Description");
    return captions;
}

// Keeps the day for the heading and starts again at record 0, so an index left from a longer day
// cannot carry over. A source made without a table has no rows on any day.
int AppointmentsReportSource::openDay(QDate day)
{
    m_day = day;
    m_rows = m_table ? m_table->rowsOf(day, m_sortColumn) : QList<DayTableRow>();
    m_current = 0;
    return int(m_rows.size());
}

ReportGroups AppointmentsReportSource::dayGroups(QDate first, QDate last, bool headings)
{
    ReportGroups groups;
    // Both ends count: from the 1st to the 3rd daysTo gives 2, so there are 3 groups, and equal
    // dates give 1. Group 0 is the first day.
    groups.count = int(first.daysTo(last)) + 1;
    // The callbacks hold this source by pointer, so it must stay alive, in place and unreplaced
    // while the groups are in use.
    groups.open = [this, first](int group) { return openDay(first.addDays(group)); };
    if (headings) {
        // Prints m_day, so the group has to be opened before its heading is made.
        groups.heading = [this](QTextDocument *heading) {
            const QColor grey(244, 244, 244);
            QTextTableFormat format;
            format.setBackground(grey);
            format.setBorder(1);
            format.setBorderBrush(grey);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setCellSpacing(0);
            format.setCellPadding(2);
            QTextCursor cursor(heading);
            QTextTable *table = cursor.insertTable(1, 1, format);
            QTextTableCellFormat cell;
            cell.setBorder(0);
            table->cellAt(0, 0).setFormat(cell);
            QTextCursor inside = table->cellAt(0, 0).firstCursorPosition();
            inside.insertText(m_locale.toString(m_day, QLocale::LongFormat),
                              ReportStyles::textStyle(ReportStyles::Subheading));
        };
    }
    return groups;
}

QString AppointmentsReportSource::shortTimeFormat(const QLocale &locale)
{
    // Takes the separator away together with the seconds: "h:mm:ss AP" becomes "h:mm AP" and
    // "HH.mm.ss" becomes "HH.mm". A format without seconds stays as it is.
    static const QRegularExpression seconds(QStringLiteral("[:.]s+"));
    return naiveTimeFormat(locale, QLocale::ShortFormat).remove(seconds);
}

QString AppointmentsReportSource::fieldCaption(const QString &name) const
{
    if (name == u"Title") return m_captions.title;
    if (name == u"Begin Date") return m_captions.beginDate;
    if (name == u"Begin Time") return m_captions.beginTime;
    if (name == u"End Date") return m_captions.endDate;
    if (name == u"End Time") return m_captions.endTime;
    if (name == u"Priority") return m_captions.priority;
    if (name == u"Completion") return m_captions.completion;
    if (name == u"Description") return m_captions.description;
    // A name that is not a field of this report serves as its own caption.
    return name;
}

QByteArray AppointmentsReportSource::completedPicture()
{
    QImage image(ListPictures::Size, ListPictures::Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 140, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF check[] = {{3.0, 8.5}, {6.5, 12.0}, {13.0, 4.0}};
    painter.drawPolyline(check, 3);
    // Ends the painting before the image is encoded.
    painter.end();
    return pngOf(image);
}

QString AppointmentsReportSource::dateText(QDate date) const
{
    // The locale is set only when the source is made, so a cached text stays right for the
    // source's whole life. timeText works the same way with the time format.
    auto found = m_dateTexts.constFind(date);
    if (found == m_dateTexts.cend())
        found = m_dateTexts.insert(date, m_locale.toString(date, QLocale::ShortFormat));
    return *found;
}

QString AppointmentsReportSource::timeText(QTime time) const
{
    auto found = m_timeTexts.constFind(time);
    if (found == m_timeTexts.cend())
        found = m_timeTexts.insert(time, m_locale.toString(time, m_timeFormat));
    return *found;
}

ReportValue AppointmentsReportSource::fieldValue(const QString &name) const
{
    // Checked before the record index, so that an unknown name gives keep() even on a day without
    // rows.
    const bool known = name == u"Title" || name == u"Begin Date" || name == u"Begin Time" || name == u"End Date"
        || name == u"End Time" || name == u"Priority" || name == u"Completion" || name == u"Description";
    if (!known)
        return ReportValue::keep();
    if (m_current < 0 || m_current >= m_rows.size()) {
        // An empty day table: nothing to show but the completion's zero.
        if (name == u"Completion")
            return ReportValue::plain(QStringLiteral("0%"));
        return ReportValue::plain(QString());
    }
    const DayTableRow &row = m_rows.at(m_current);
    if (name == u"Title")
        return ReportValue::plain(row.title);
    if (name == u"Begin Date")
        return ReportValue::plain(dateText(row.begin.date()));
    if (name == u"Begin Time")
        return ReportValue::plain(timeText(row.begin.time()));
    if (name == u"End Date")
        return ReportValue::plain(dateText(row.end.date()));
    if (name == u"End Time")
        return ReportValue::plain(timeText(row.end.time()));
    if (name == u"Priority") {
        // Only these three values get a picture; anything else prints as empty text. The check
        // also keeps other strings out of the picture cache.
        if (row.priority != u"0" && row.priority != u"1" && row.priority != u"2")
            return ReportValue::plain(QString());
        // The lookup adds an empty array on first use, and the reference lets the picture be
        // stored in place.
        QByteArray &picture = m_pictures[row.priority];
        if (picture.isEmpty())
            picture = priorityPicture(row.priority);
        return ReportValue::picture(picture);
    }
    if (name == u"Completion") {
        // Only exactly 100 prints the check; 99 prints as "99%".
        if (row.completion == 100) {
            // The empty key cannot clash with a priority, because only "0", "1" and "2" are used
            // as keys above.
            QByteArray &picture = m_pictures[QString()];
            if (picture.isEmpty())
                picture = completedPicture();
            return ReportValue::picture(picture);
        }
        return ReportValue::plain(QString::number(row.completion) + QLatin1Char('%'));
    }
    // Description: read by ID when needed, so a period's rows stay small.
    if (!m_db)
        return ReportValue::plain(QString());
    // Runs one query for each description asked for, with the ID bound as a parameter.
    ReadResult<QList<Row>> rows =
        m_db->readRows(QStringLiteral("SELECT Description FROM Tasks WHERE ID = ?"), {QVariant(row.id)});
    // A failed read leaves this description blank and lets the build go on. Only the first error
    // is kept, and buildReport shows it afterwards.
    if (rows.failed()) {
        if (m_error.isEmpty())
            m_error = rows.error();
        return ReportValue::plain(QString());
    }
    const QList<Row> &found = rows.value();
    // A missing row and an empty description both end as empty text, not as an empty document.
    const QByteArray stored = found.isEmpty() ? QByteArray() : found.first().blob(QStringLiteral("Description"));
    return stored.isEmpty() ? ReportValue::plain(QString()) : ReportValue::document(stored);
}

// An invalid day falls back to today. The texts set here are the English ones, which
// translateTexts replaces.
AppointmentsPrintDialog::AppointmentsPrintDialog(AppContext *context, QDate day, int sortColumn, QWidget *parent)
    : TemplatePrintDialog(context,
                          {ReportTemplates::appointmentsOwner, QStringLiteral("Appointments - Print"), QSize(392, 238),
                           20, false},
                          parent),
      m_day(day.isValid() ? day : QDate::currentDate()), m_sortColumn(sortColumn)
{
    questionLabel()->setText(QStringLiteral("Please select the period of time you want to print:"));
    currentChoice()->setText(QStringLiteral("Print appointments for the current day"));
    currentChoice()->setChecked(true);
    allChoice()->setText(QStringLiteral("From:"));
    CalendarSettings calendar;
    // Without a context the calendar keeps its default settings.
    if (context) {
        calendar.clock = &context->clock();
        calendar.sundayFirst = context->localeValues().sundayFirst;
        calendar.shortDayNames = context->localeValues().shortDayNames;
    }
    calendar.todayPrefix = todayPrefixText();
    m_from = AppointmentDialogParts::dateField(this, 118, 48, 104, calendar);
    m_toLabel = plainLabel(new QLabel(QStringLiteral("to:"), this));
    m_toLabel->setGeometry(230, 51, 24, 15);
    m_to = AppointmentDialogParts::dateField(this, 256, 48, 104, calendar);
    m_toLabel->setBuddy(m_to->editor());
    // Both fields start on the dialog's day, so switching to the period first offers that single
    // day.
    const Moment preset = Moment::fromDate(m_day).value_or(Moment());
    m_from->setMoment(preset);
    m_to->setMoment(preset);
    m_group = new QCheckBox(QStringLiteral("Group by date"), this);
    m_group->setChecked(true);
    m_group->setGeometry(392 - 128, 87, 120, 17);
    // Switching the choice may toggle both buttons and run enableFields twice, which does no harm
    // since it only reads the current state.
    connect(currentChoice(), &QRadioButton::toggled, this, [this] { enableFields(); });
    connect(allChoice(), &QRadioButton::toggled, this, [this] { enableFields(); });
    leadRadioToField(allChoice(), m_from);
    // Reading order. The framed date fields come after the base's controls; each frame moves with
    // its edit and calendar button as one once it has a focus policy (its edit takes the focus).
    QWidget *fromFrame = m_from->parentWidget();
    QWidget *toFrame = m_to->parentWidget();
    for (QWidget *frame : {fromFrame, toFrame})
        frame->setFocusPolicy(Qt::WheelFocus);
    // Each neighbouring pair is linked in turn, so the position in this list is the position in
    // the tab order.
    const QList<QWidget *> order{allChoice(), fromFrame, toFrame, m_group, templateBox(), okButton()};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The first choice was checked before the signals were connected, so the fields' initial state
    // has to be set by hand.
    enableFields();
    placeFields();
}

// Lays the row out from left to right using the present text widths. With a radio width of 50 and
// a label width of 14, the first field starts at 112, the gaps take 24 and each field may have
// (384 - 112 - 24) / 2 = 124. A widest date of 110 gives 110; one of 140 is held to 124, and the
// second field then ends exactly at 384.
void AppointmentsPrintDialog::placeFields()
{
    const int right = 392 - 8;
    const int radioWidth = allChoice()->sizeHint().width();
    allChoice()->setFixedWidth(radioWidth);
    const int toWidth = m_toLabel->sizeHint().width();
    const int first = 60 + radioWidth + 2;
    const int gaps = 6 + toWidth + 4;
    const int blueFrame = 2;
    // The limit is applied last, so long texts can push the width below 104, but the second field
    // does not pass the right margin.
    const int width = std::min(std::max(104, m_from->widthForWidestDate(blueFrame)), (right - first - gaps) / 2);
    m_from->parentWidget()->setGeometry(first, 48, width, m_from->parentWidget()->height());
    m_toLabel->setGeometry(first + width + 6, 51, toWidth, 15);
    m_to->parentWidget()->setGeometry(first + width + gaps, 48, width, m_to->parentWidget()->height());
}

void AppointmentsPrintDialog::enableFields()
{
    const bool period = allChoice()->isChecked();
    m_from->setEnabled(period);
    m_to->setEnabled(period);
}

// The base sets its texts first, so the ones given here win. placeFields comes last because the
// radio button and the label change width with their texts.
void AppointmentsPrintDialog::translateTexts()
{
    TemplatePrintDialog::translateTexts();
    setWindowTitle(uiText("Appointments - print window", "Appointments - Print"));
    currentChoice()->setText(uiText("Print appointments for the current day", "Print appointments for the current day"));
    allChoice()->setText(uiText("From...to option 1", "From:"));
    m_toLabel->setText(uiText("From...to option 2", "to:"));
    m_group->setText(uiText("Group by date", "Group by date"));
    questionLabel()->setText(uiText("Print window text 2", "Please select the period of time you want to print:"));
    placeFields();
}

QList<QWidget *> AppointmentsPrintDialog::captionedControls() const
{
    return {currentChoice(), allChoice(), m_toLabel, m_group, templateLabel()};
}

bool AppointmentsPrintDialog::prepareSource()
{
    // Without a context or a database this ends without a message.
    Database *db = context() ? context()->database() : nullptr;
    if (!db)
        return false;
    // The current day is treated as a period of one day, so both choices share the code below.
    QDate first = m_day;
    QDate last = m_day;
    if (allChoice()->isChecked()) {
        first = m_from->moment().date();
        last = m_to->moment().date();
    }
    // Equal dates pass and print one day. On a wrong order the focus goes to the first date for
    // correction.
    if (first > last) {
        showMessage(this, MessageKind::Warning,
                    uiText("Print error message 4", "The Begin Date for printing cannot be later than the End Date."));
        m_from->editor()->setFocus();
        return false;
    }
    const bool sundayFirst = context()->localeValues().sundayFirst;
    QString error;
    std::optional<DayTable> table = DayTable::read(*db, first, last, sundayFirst, &error);
    if (!table) {
        showMessage(this, MessageKind::Error, error);
        return false;
    }
    // Stored only after the table was read, so a failed attempt leaves the previous period and
    // source in place.
    m_first = first;
    m_last = last;
    // The new source starts with empty caches and no error, so what buildReport finds in error()
    // comes from this run.
    m_source = AppointmentsReportSource(db, std::move(*table), m_sortColumn, AppointmentsReportCaptions::translated());
    return true;
}

bool AppointmentsPrintDialog::buildReport(ReportBuilder &builder, const ReportTemplate &chosen, QTextDocument *report)
{
    builder.build(chosen, report, m_source.dayGroups(m_first, m_last, m_group->isChecked()));
    // Can be asked only after the build, since descriptions are read while it runs. On failure the
    // report already has content, with blanks for descriptions that could not be read, and false
    // tells the caller that the build failed.
    if (!m_source.error().isEmpty()) {
        showMessage(this, MessageKind::Error, m_source.error());
        return false;
    }
    return true;
}
