#include "exchange/ui/exportwindow.h"

#include "controls/blueframe.h"
#include "controls/core/plaintooltip.h"
#include "controls/datefield.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/glyphbutton.h"
#include "controls/imagebutton.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "exchange/databaseexportwriter.h"
#include "exchange/textexportwriter.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"
#include "shell/ui/windowplacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// Rows copied between two looks at the event queue (progress, Cancel).
constexpr int RowsPerSlice = 200;
// The progress bar repaints at most this often.
constexpr int RepaintMs = 100;
constexpr int PathWidth = 168;

// A page with an arrow leaving it, 32 x 32.
QPixmap windowPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(55, 105, 160), 1));
    p.setBrush(QColor(250, 250, 250));
    QPainterPath page;
    page.moveTo(4.5, 2.5);
    page.lineTo(17.5, 2.5);
    page.lineTo(22.5, 7.5);
    page.lineTo(22.5, 29.5);
    page.lineTo(4.5, 29.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 170, 200), 1));
    for (int y = 10; y <= 24; y += 4)
        p.drawLine(QPointF(8, y + 0.5), QPointF(19, y + 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 160, 70));
    QPainterPath arrow;
    arrow.moveTo(14, 15);
    arrow.lineTo(22, 15);
    arrow.lineTo(22, 10);
    arrow.lineTo(31, 18);
    arrow.lineTo(22, 26);
    arrow.lineTo(22, 21);
    arrow.lineTo(14, 21);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pixmap;
}

QString captionOf(MainPage page)
{
    switch (page) {
    case MainPage::AddressBook: return uiText("Export - Address Book", "Export - Address Book");
    case MainPage::Passwords: return uiText("Export - Passwords", "Export - Passwords");
    case MainPage::Notes: return uiText("Export - Notes", "Export - Notes");
    case MainPage::Appointments:
    case MainPage::None: break;
    }
    return uiText("Export - Appointments", "Export - Appointments");
}

int pageIndex(MainPage page)
{
    switch (page) {
    case MainPage::AddressBook: return 1;
    case MainPage::Passwords: return 2;
    case MainPage::Notes: return 3;
    case MainPage::Appointments:
    case MainPage::None: break;
    }
    return 0;
}

// The language files hold "\n\r" between the question's two lines: one line break.
QString overwriteQuestion(const QString &file)
{
    QString text = fillPlaceholders(uiText("Overwrite file message", "File <%f> already exists.\n\rDo you want to replace it?"),
                                    {{QStringLiteral("<%f>"), QDir::toNativeSeparators(file)}});
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return text;
}

} // namespace

ExportSaveDialog::ExportSaveDialog(QWidget *parent, const QString &file, ExportFormat format)
    : QFileDialog(parent), m_format(format)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Our own dialog: accept() below asks the overwrite question, and a test can drive it.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setNameFilter(exportSaveFilter(format));
    const QFileInfo info(file);
    setDirectory(info.absolutePath());
    selectFile(info.fileName());
}

QString ExportSaveDialog::chosenFile() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() || files.constFirst().isEmpty() ? QString()
                                                            : forceExtension(files.constFirst(), exportExtension(m_format));
}

void ExportSaveDialog::accept()
{
    const QString file = chosenFile();
    if (!file.isEmpty() && QFileInfo(file).isFile()
        && askQuestion(this, overwriteQuestion(file), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QFileDialog::accept();
}

ExportWindow::ExportWindow(AppContext &context, MainPage page, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_context(context)
    , m_page(page == MainPage::None ? MainPage::Appointments : page)
    , m_defaultDatabaseWriter(std::make_unique<DatabaseExportWriter>())
    , m_databaseWriter(m_defaultDatabaseWriter.get())
{
    setObjectName(QStringLiteral("ExportWindow"));
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(346, 238), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *picture = new QLabel(this);
    picture->setPixmap(windowPicture());
    layout->addWidget(picture, QRect(10, 10, 32, 32), {});

    m_formatLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_formatLabel, QRect(56, 12, 78, 13));
    m_formatBox = new QComboBox(this);
    m_formatBox->setFrame(false);
    m_formatBox->addItems({QString(), QString(), QString()});
    layout->addWidget(new BlueFrame(m_formatBox, this), QRect(140, 8, 196, 19), Qt::Vertical);

    m_targetLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_targetLabel, QRect(56, 40, 78, 13));
    m_targetPath = plainLabel(new QLabel(this));
    m_targetPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_targetPath, QRect(140, 40, PathWidth, 13), Qt::Vertical);
    m_browse = new ImageButton(this);
    m_browse->setPictures(GlyphButton::picture(GlyphButton::Glyph::Browse, false),
                          GlyphButton::picture(GlyphButton::Glyph::Browse, true));
    m_browse->setFocusPolicy(Qt::StrongFocus);
    setHandCursor(m_browse);
    layout->addWidget(m_browse, QRect(314, 36, 20, 20), {});

    auto *line = new QFrame(this);
    line->setStyleSheet(QStringLiteral("background: rgb(55,155,205); border: none;"));
    layout->addWidget(line, QRect(10, 64, 326, 1), {}, DesignLayout::Across::Stretch);

    // One page per list; the user cannot switch them.
    m_pages = new QStackedWidget(this);
    CalendarSettings calendar;
    calendar.clock = &context.clock();
    calendar.sundayFirst = context.localeValues().sundayFirst;
    calendar.shortDayNames = context.localeValues().shortDayNames;
    calendar.todayPrefix = todayPrefixText();
    const auto makeDateField = [&](QWidget *parent) {
        auto *field = new DateField(parent);
        field->setCalendarSettings(calendar);
        field->editor()->setFrame(false);
        field->editor()->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The frame grows to the widest date the field can show.
        auto *frame = new BlueFrame(field, parent);
        frame->setMinimumWidth(field->widthForWidestDate(2));
        return field;
    };
    for (int i = 0; i < 4; ++i) {
        auto *page = new QWidget(m_pages);
        auto *pageLayout = new DesignLayout(QSize(326, 76), page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        QLabel *what = plainLabel(new QLabel(page));
        m_whatLabels.append(what);
        pageLayout->addWidget(what, QRect(0, 4, 200, 13));
        auto *all = new QRadioButton(page);
        all->setChecked(true);
        m_allButtons.append(all);
        pageLayout->addWidget(all, QRect(16, 24, 200, 17));
        auto *other = new QRadioButton(page);
        m_selectedButtons.append(other);
        if (i == 0) {
            pageLayout->addWidget(other, QRect(16, 50, 62, 17));
            m_from = makeDateField(page);
            pageLayout->addWidget(m_from->parentWidget(), QRect(80, 49, 110, 19));
            m_toLabel = plainLabel(new QLabel(page));
            pageLayout->addWidget(m_toLabel, QRect(196, 52, 18, 13));
            m_to = makeDateField(page);
            pageLayout->addWidget(m_to->parentWidget(), QRect(216, 49, 110, 19));
            connect(all, &QRadioButton::toggled, this, &ExportWindow::updateRangeControls);
        } else {
            pageLayout->addWidget(other, QRect(16, 50, 200, 17));
        }
        m_pages->addWidget(page);
    }
    m_pages->setCurrentIndex(pageIndex(m_page));
    layout->addWidget(m_pages, QRect(10, 72, 326, 76));

    m_progressLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_progressLabel, QRect(10, 162, 78, 13));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress, QRect(92, 160, 244, 17), Qt::Vertical, DesignLayout::Across::Stretch);

    auto *bottomLine = new QFrame(this);
    bottomLine->setStyleSheet(QStringLiteral("background: rgb(55,155,205); border: none;"));
    layout->addWidget(bottomLine, QRect(10, 196, 326, 1), {}, DesignLayout::Across::Stretch);
    m_export = new DialogButton(this);
    m_export->setDefault(true);
    m_export->setGlyph(DialogGlyphs::ok());
    layout->addWidget(m_export, QRect(156, 205, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    m_cancel->setGlyph(DialogGlyphs::cancel());
    layout->addWidget(m_cancel, QRect(251, 205, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);

    connect(m_formatBox, &QComboBox::currentIndexChanged, this, &ExportWindow::formatChanged);
    connect(m_browse, &ImageButton::clicked, this, &ExportWindow::browse);
    connect(m_export, &DialogButton::clicked, this, &ExportWindow::runExport);
    connect(m_cancel, &DialogButton::clicked, this, &ExportWindow::reject);

    translateTexts();
    const QDate today = context.clock().now().date();
    setDateRange(today, today);
    updateRangeControls();
    m_formatBox->setCurrentIndex(0);
    formatChanged();
    m_formatBox->setFocus();
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::setHelp(const HelpService *help)
{
    if (help)
        installHelpKey(this, *help, 34);
}

void ExportWindow::setDatabaseWriter(DatabaseExportWriter *writer)
{
    m_databaseWriter = writer ? writer : m_defaultDatabaseWriter.get();
}

void ExportWindow::translateTexts()
{
    setWindowTitle(captionOf(m_page));
    m_formatLabel->setText(uiText("Format text", "Format:"));
    {
        const QSignalBlocker block(m_formatBox);
        refillChoices(m_formatBox, {uiText("Text files format", "Text files (CSV)"),
                                    uiText("XML documents format", "XML documents (XML)"),
                                    uiText("Ambrell files format", "Ambrell files (ABX)")});
    }
    m_browse->setHint(uiText("Button Browse", "Browse"));
    m_targetLabel->setText(uiText("Export to text", "Export to:"));
    for (QLabel *label : std::as_const(m_whatLabels))
        label->setText(uiText("What to export text", "What to export:"));
    for (QRadioButton *button : std::as_const(m_allButtons))
        button->setText(uiText("All records text", "All records"));
    m_selectedButtons[0]->setText(uiText("From...to option 1", "From:"));
    m_toLabel->setText(uiText("From...to option 2", "to:"));
    for (int i = 1; i < m_selectedButtons.size(); ++i)
        m_selectedButtons[i]->setText(uiText("Selected record text", "Selected record"));
    m_progressLabel->setText(uiText("Exporting text", "Exporting:"));
    m_export->setCaption(uiText("Export Button", "Export"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void ExportWindow::showEvent(QShowEvent *event)
{
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(event);
    m_formatBox->setFocus();
}

void ExportWindow::hideEvent(QHideEvent *event)
{
    m_messageBoxUp.reset();
    QDialog::hideEvent(event);
}

ExportFormat ExportWindow::format() const { return ExportFormat(qBound(0, m_formatBox->currentIndex(), 2)); }

void ExportWindow::setFormat(ExportFormat format) { m_formatBox->setCurrentIndex(int(format)); }

void ExportWindow::formatChanged()
{
    // A new format always brings its default target back; a browsed path is given up.
    setTarget(exportDefaultTarget(m_context.paths(), m_page, format()));
}

void ExportWindow::setTarget(const QString &path)
{
    m_target = path;
    m_targetPath->setText(shortenPath(path, m_targetPath->fontMetrics(), PathWidth));
    m_targetPath->setToolTip(plainToolTip(QDir::toNativeSeparators(path)));
}

QString ExportWindow::shownTarget() const { return m_targetPath->text(); }

void ExportWindow::updateRangeControls()
{
    const bool range = !m_allButtons[0]->isChecked();
    m_from->setEnabled(range);
    m_to->setEnabled(range);
}

void ExportWindow::setAllRecords(bool all)
{
    const int i = pageIndex(m_page);
    (all ? m_allButtons[i] : m_selectedButtons[i])->setChecked(true);
}

void ExportWindow::setDateRange(QDate from, QDate to)
{
    m_from->editor()->setDate(from);
    m_to->editor()->setDate(to);
}

ExportSelection ExportWindow::selection() const
{
    ExportSelection s;
    s.page = m_page;
    s.allRecords = m_allButtons[pageIndex(m_page)]->isChecked();
    if (m_page == MainPage::Appointments) {
        s.from = m_from->editor()->date();
        s.to = m_to->editor()->date();
    } else if (!s.allRecords && m_selectedRecord) {
        s.selectedId = m_selectedRecord(m_page);
    }
    return s;
}

void ExportWindow::browse()
{
    ExportSaveDialog dialog(this, m_target, format());
    const int result = m_runSaveDialog ? m_runSaveDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const QString chosen = dialog.chosenFile();
    if (!chosen.isEmpty())
        setTarget(chosen);
}

void ExportWindow::reject()
{
    if (m_running) {
        m_stopRequested = true;
        return;
    }
    QDialog::reject();
}

void ExportWindow::runExport()
{
    if (m_running)
        return;
    try {
        if (format() == ExportFormat::Database && m_target == m_context.databasePath()) {
            showMessage(this, MessageKind::Warning, uiText("Export error message 3", "Cannot export database to itself."));
            return;
        }
        switch (selection().problem()) {
        case ExportSelection::Problem::FromAfterTo:
            showMessage(this, MessageKind::Warning,
                        uiText("Export error message 2", "Begin Date for exporting cannot be later than the End Date."));
            m_from->editor()->setFocus();
            return;
        case ExportSelection::Problem::NoRecordSelected:
            showMessage(this, MessageKind::Warning, uiText("Error message Delete", "No records selected."));
            return;
        case ExportSelection::Problem::None: break;
        }
        if (!m_context.database() || !m_context.database()->isOpen())
            return;
        if (format() == ExportFormat::Database)
            exportDatabase();
        else
            exportText();
    } catch (const std::exception &e) {
        m_running = false;
        m_export->setEnabled(true);
        reportCannotCreate(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_running = false;
        m_export->setEnabled(true);
        reportCannotCreate({});
    }
}

bool ExportWindow::prepareTargetFolder()
{
    // The default folder is made on first use; a folder the user chose must exist.
    const QString folder = QFileInfo(m_target).absolutePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(m_context.paths().user(QStringLiteral("Export"))))
        m_context.paths().ensureUserSubdir(QStringLiteral("Export"));
    return true;
}

void ExportWindow::reportCannotCreate(const QString &reason)
{
    QString text = fillPlaceholders(uiText("Cannot create file message", "Cannot create file <%f>."),
                                    {{QStringLiteral("<%f>"), QDir::toNativeSeparators(m_target)}});
    if (!reason.isEmpty())
        text += u'\n' + reason;
    showMessage(this, MessageKind::Error, text);
}

void ExportWindow::exportText()
{
    prepareTargetFolder();
    TextExportWriter::Settings settings;
    settings.format = format();
    settings.target = m_target;
    settings.text = DelimitedTextFormat::fromLocale(QLocale(), m_context.localeValues().localeDateFormat);
    PasswordVault &vault = m_context.passwords();
    TextExportWriter writer(*m_context.database(), &vault, selection(), settings);
    if (!writer.start()) {
        if (writer.failure() == TextExportWriter::Failure::PasswordsLocked)
            showMessage(this, MessageKind::Warning, passwordKeyMissingMessage());
        else
            showMessage(this, MessageKind::Error, writer.error());
        return;
    }
    m_running = true;
    m_stopRequested = false;
    m_export->setEnabled(false);
    m_progress->setRange(0, qMax(1, writer.total()));
    m_progress->setValue(0);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    while (writer.step(RowsPerSlice)) {
        if (sinceRepaint.elapsed() >= RepaintMs) {
            m_progress->setValue(writer.copied());
            sinceRepaint.restart();
        }
        QCoreApplication::processEvents();
        if (m_stopRequested)
            break;
    }
    m_progress->setValue(writer.copied());
    const bool stopped = m_stopRequested;
    m_running = false;
    m_stopRequested = false;
    m_export->setEnabled(true);
    if (stopped) {
        // Nothing was written: the target is as it was.
        m_progress->setValue(0);
        QDialog::reject();
        return;
    }
    if (!writer.finish()) {
        reportCannotCreate(writer.error());
        return;
    }
    if (writer.passwordDamaged() && vault.reportDamageOnce({PasswordVault::RevealStatus::Damaged, {}}))
        showMessage(this, MessageKind::Warning, passwordDamagedMessage());
    QString completed = uiText("Export completed message", "Export completed.");
    if (const QString apostrophes = neutralizedCellsNotice(writer.neutralizedCells()); !apostrophes.isEmpty())
        completed += u'\n' + apostrophes;
    showMessage(this, MessageKind::Information, completed);
    accept();
}

void ExportWindow::exportDatabase()
{
    prepareTargetFolder();
    m_running = true;
    m_export->setEnabled(false);
    const DatabaseExportWriter::Result result =
        m_databaseWriter->write(*m_context.database(), selection(), m_target, [this](int done, int total) {
            m_progress->setRange(0, qMax(1, total));
            m_progress->setValue(done);
        });
    m_running = false;
    m_export->setEnabled(true);
    if (!result.ok) {
        showMessage(this, MessageKind::Warning, result.message);
        return;
    }
    showMessage(this, MessageKind::Information, uiText("Export completed message", "Export completed."));
    accept();
}
