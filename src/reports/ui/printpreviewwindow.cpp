#include "reports/ui/printpreviewwindow.h"

#include "controls/core/plaintooltip.h"
#include "controls/focusleaving.h"
#include "controls/imagebutton.h"
#include "controls/plainlabel.h"
#include "platform/clock.h"
#include "reports/formattedpages.h"
#include "reports/formattingjob.h"
#include "reports/pagerules.h"
#include "reports/reportpaginator.h"
#include "reports/ui/previewpages.h"
#include "reports/ui/reportpictures.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/numbercheck.h"
#include "shell/ui/windowplacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PreviewHelpContext = 47;
const QColor NavigationColor(3, 126, 226);

Moment nowOf(const ReportWindow &report)
{
    return report.appContext() ? report.appContext()->clock().now() : SystemClock().now();
}

} // namespace

PrintPreviewWindow::PrintPreviewWindow(ReportWindow &report, const HelpService *help, QWidget *parent)
    : QDialog(parent), m_report(report), m_help(help)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(uiText("Print preview button", "Print preview"));
    setMinimumSize(590, 416);
    resize(760, 560);
    m_pageOfText = uiText("Number of record", "of");
    m_goingToText = uiText("Preview going to page", "(going to <%v1>)");
    m_goingToLastText = uiText("Preview going to last page", "(going to the last)");
    m_goingBeforeLastText = uiText("Preview going to page before last", "(going to the last but <%v1>)");
    m_pageWidthText = uiText("Page width option", "Page width");
    m_wholePageText = uiText("Whole page option", "Whole page");

    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    auto picture = [bar](ReportPictures::Picture which, const QString &hint) {
        auto *button = new ImageButton(bar);
        button->setPictures(ReportPictures::toolbar(which), ReportPictures::toolbar(which, ReportPictures::Look::Held));
        button->setHint(hint);
        setHandCursor(button);
        return button;
    };
    m_print = picture(ReportPictures::Print, uiText("Print", "Print"));
    m_pageSetup = picture(ReportPictures::PageSetup, uiText("Page setup button", "Page setup"));
    row->addWidget(m_print);
    row->addWidget(m_pageSetup);
    row->addSpacing(8);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                         QStringLiteral("50%"), QStringLiteral("25%"), QStringLiteral("10%"), m_pageWidthText,
                         m_wholePageText});
    m_zoomBox->setMinimumContentsLength(10);
    // Completing a typed "10" to the entry "100%" would apply a zoom nobody typed.
    m_zoomBox->setCompleter(nullptr);
    m_zoomBox->installEventFilter(this);
    row->addWidget(m_zoomBox);
    row->addSpacing(8);
    const char *hints[4][2] = {{"First page", "First"}, {"Previous page", "Previous"}, {"Next page", "Next"},
                               {"Last page", "Last"}};
    const QString arrows[4] = {QStringLiteral("|\u25C0"), QStringLiteral("\u25C0"), QStringLiteral("\u25B6"),
                               QStringLiteral("\u25B6|")};
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < 4; ++i) {
        auto *button = new QToolButton(bar);
        button->setAutoRaise(true);
        button->setText(arrows[i]);
        button->setToolTip(plainToolTip(uiText(hints[i][0], hints[i][1])));
        button->setAccessibleName(button->toolTip());
        button->setFont(bold);
        // Blue while enabled; disabled, the style's grey.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, NavigationColor);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, NavigationColor);
        button->setPalette(palette);
        button->setFocusPolicy(Qt::TabFocus);
        m_navigation[i] = button;
        if (i == 2) {
            m_pageLabel = plainLabel(new QLabel(bar));
            m_pageLabel->setAlignment(Qt::AlignCenter);
            m_pageLabel->setMinimumWidth(90);
            row->addWidget(m_pageLabel);
        }
        row->addWidget(button);
    }
    // Beside the buttons, not in the page label: the buttons stay where they are as it comes and
    // goes.
    m_goingLabel = plainLabel(new QLabel(bar));
    m_goingLabel->hide();
    row->addWidget(m_goingLabel);
    row->addStretch(1);

    m_progress = new QProgressBar(bar);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(120);
    m_progress->hide();
    row->addWidget(m_progress);

    m_pages = new PreviewPages(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_pages, 1);
    m_pages->installEventFilter(this);
    m_pages->setFocus();

    connect(m_print, &ImageButton::clicked, this, &PrintPreviewWindow::printReport);
    connect(m_pageSetup, &ImageButton::clicked, this, &PrintPreviewWindow::pageSetup);
    connect(m_zoomBox, &QComboBox::activated, this, [this] { applyZoomText(); });
    connect(m_navigation[0], &QToolButton::clicked, this, &PrintPreviewWindow::firstPage);
    connect(m_navigation[1], &QToolButton::clicked, this, &PrintPreviewWindow::previousPage);
    connect(m_navigation[2], &QToolButton::clicked, this, &PrintPreviewWindow::nextPage);
    connect(m_navigation[3], &QToolButton::clicked, this, &PrintPreviewWindow::lastPage);
    connect(m_pages, &PreviewPages::zoomChanged, this,
            [this](int percent) { m_zoomBox->setEditText(QString::number(percent) + QLatin1Char('%')); });
    connect(m_pages, &PreviewPages::currentPageChanged, this, &PrintPreviewWindow::updateNavigation);
    if (m_help)
        installHelpKey(this, *m_help, PreviewHelpContext);

    formatPages();
    m_zoomBox->setEditText(QString::number(m_pages->percent()) + QLatin1Char('%'));
}

PrintPreviewWindow::~PrintPreviewWindow()
{
    // The zoom box still signals while the base classes delete it (focus leaving its edit).
    m_zoomBox->disconnect(this);
    // Closed before all pages were formatted: nothing of the formatting stays.
    if (m_job)
        m_report.printing().stopFormatting();
    m_pages->setPages(nullptr, 96);
}

void PrintPreviewWindow::open(ReportWindow &report, const HelpService *help, const PageSetupOpener &pageSetup)
{
    // An empty report has no page to show (a text layout still counts one).
    if (report.document()->isEmpty())
        return;
    PrintPreviewWindow preview(report, help, &report);
    if (preview.isFormatted() && preview.pageCount() == 0)
        return;
    preview.setPageSetupOpener(pageSetup);
    centreWindow(&preview, &report);
    preview.exec();
}

int PrintPreviewWindow::pageCount() const
{
    return m_paginator && m_formatted ? m_paginator->pageCount() : 0;
}

void PrintPreviewWindow::formatPages()
{
    ReportPrinting &printing = m_report.printing();
    const Moment now = nowOf(m_report);
    if (m_job)
        disconnect(m_job, nullptr, this, nullptr);
    m_job = printing.startFormatting(*m_report.document(), m_report.printSettings(), now.date(), now.time());
    if (!m_job) {
        pagesFormatted();
        return;
    }
    m_formatted = false;
    std::shared_ptr<ReportPaginator> head =
        FormattedPages::head(*m_report.document(), printing.device(), m_report.printSettings(), now.date(), now.time());
    showPages(head, head ? head->pageCount() - 1 : 0);
    m_progress->setValue(m_job->percent());
    m_progress->show();
    connect(m_job, &FormattingJob::progressed, m_progress, &QProgressBar::setValue);
    connect(m_job, &FormattingJob::progressed, this, &PrintPreviewWindow::showReadyPages);
    connect(m_job, &FormattingJob::finished, this, [this] {
        m_job = nullptr;
        pagesFormatted();
    });
}

void PrintPreviewWindow::pagesFormatted()
{
    m_progress->hide();
    const Moment now = nowOf(m_report);
    std::shared_ptr<ReportPaginator> pages = m_report.printing().keptPages(*m_report.document(), m_report.printSettings());
    if (pages)
        pages->setMoment(now.date(), now.time());
    m_formatted = pages != nullptr;
    showPages(std::move(pages), -1);
}

// The pages being formatted, as far as they are, once they are more than those shown.
void PrintPreviewWindow::showReadyPages()
{
    std::shared_ptr<ReportPaginator> pages = m_job ? m_job->pages() : nullptr;
    const int ready = pages ? pages->readyPages() : 0;
    if (ready <= m_pages->pageCount())
        return;
    if (pages == m_paginator)
        m_pages->setShown(ready);
    else
        showPages(std::move(pages), ready);
    m_pages->setCurrentPage(wantedPage());
    updateNavigation();
}

void PrintPreviewWindow::showPages(std::shared_ptr<ReportPaginator> pages, int ready)
{
    QPagedPaintDevice &printer = m_report.printing().device();
    m_pages->setPages(pages.get(), printer.logicalDpiX(), ready);
    m_paginator = std::move(pages);
    if (m_pages->currentPage() == 0)
        m_pages->setCurrentPage(1);
    if (m_formatted && m_wantedFromEnd > 0)
        m_pages->setCurrentPage(pageCount() + 1 - m_wantedFromEnd);
    else if (m_formatted && m_wanted > 0)
        m_pages->setCurrentPage(m_wanted);
    if (m_formatted)
        m_wanted = m_wantedFromEnd = 0;
    updateNavigation();
}

void PrintPreviewWindow::applyZoomText()
{
    if (m_applying)
        return;
    m_applying = true;
    const ZoomChoice choice = parseZoomText(m_zoomBox->currentText(), m_pageWidthText, m_wholePageText);
    switch (choice.mode) {
    case ZoomChoice::Mode::WholePage:
        m_pages->setMode(PreviewPages::Mode::WholePage);
        break;
    case ZoomChoice::Mode::PageWidth:
        m_pages->setMode(PreviewPages::Mode::PageWidth);
        break;
    case ZoomChoice::Mode::Percent:
        m_pages->setPercent(choice.percent);
        break;
    case ZoomChoice::Mode::Invalid:
        showMessage(this, MessageKind::Warning, numberRangeMessage(ZoomChoice::Minimum, ZoomChoice::Maximum));
        // The box shows the zoom in force again: a refused value left there would be refused
        // anew at every later Tab or page setup.
        break;
    }
    // The box shows the percentage also where it did not change (a mode name picked at the
    // percentage it already had).
    m_zoomBox->setEditText(QString::number(m_pages->percent()) + QLatin1Char('%'));
    m_applying = false;
}

int PrintPreviewWindow::wantedPage() const
{
    return std::max(m_wanted, m_pages->currentPage());
}

bool PrintPreviewWindow::pageAhead() const
{
    return m_wantedFromEnd > 0 || m_wanted > m_pages->currentPage();
}

void PrintPreviewWindow::goToPage(int page)
{
    // A page not formatted yet is gone to once it is: a key pressed meanwhile is not lost.
    m_wanted = m_formatted ? 0 : std::max(1, page);
    m_wantedFromEnd = 0;
    m_pages->setCurrentPage(page);
    updateNavigation();
}

void PrintPreviewWindow::firstPage()
{
    goToPage(1);
}

void PrintPreviewWindow::previousPage()
{
    if (m_wantedFromEnd > 0) {
        ++m_wantedFromEnd;
        updateNavigation();
        return;
    }
    goToPage(wantedPage() - 1);
}

void PrintPreviewWindow::nextPage()
{
    if (m_wantedFromEnd > 0) {
        m_wantedFromEnd = std::max(1, m_wantedFromEnd - 1);
        updateNavigation();
        return;
    }
    goToPage(wantedPage() + 1);
}

void PrintPreviewWindow::lastPage()
{
    if (m_formatted) {
        goToPage(pageCount());
        return;
    }
    // The last page is known once all are formatted: gone to then, as a page key pressed
    // meanwhile.
    m_wanted = 0;
    m_wantedFromEnd = 1;
    updateNavigation();
}

void PrintPreviewWindow::updateNavigation()
{
    const int page = wantedPage();
    const int shown = m_pages->pageCount();
    const bool ahead = pageAhead();
    m_navigation[0]->setEnabled(page > 1 || ahead);
    m_navigation[1]->setEnabled(page > 1 || ahead);
    // While the rest is formatted there is a next and a last page to wait for.
    const bool further = page < shown || (!m_formatted && shown > 0);
    m_navigation[2]->setEnabled(further && m_wantedFromEnd != 1);
    m_navigation[3]->setEnabled(further && m_wantedFromEnd != 1);
    // The count is not known before the last page is formatted. The page named is the one in
    // view; one asked for further on, until it is formatted, follows.
    const QString count = m_formatted ? QString::number(pageCount()) : QStringLiteral("?");
    m_pageLabel->setText(QStringLiteral("%1 %2 %3").arg(m_pages->currentPage()).arg(m_pageOfText, count));
    QString going;
    if (m_wantedFromEnd == 1)
        going = m_goingToLastText;
    else if (m_wantedFromEnd > 1)
        going = fillPlaceholders(m_goingBeforeLastText, {{QStringLiteral("<%v1>"), QString::number(m_wantedFromEnd - 1)}});
    else if (ahead)
        going = fillPlaceholders(m_goingToText, {{QStringLiteral("<%v1>"), QString::number(m_wanted)}});
    m_goingLabel->setText(going);
    m_goingLabel->setVisible(!going.isEmpty());
}

void PrintPreviewWindow::printReport()
{
    const Moment now = nowOf(m_report);
    if (!m_report.printing().print(this, *m_report.document(), m_report.printSettings(), now.date(), now.time()))
        return;
    // Another printer chosen lays the pages out anew: those printed are shown from now on.
    const std::shared_ptr<ReportPaginator> kept =
        m_report.printing().keptPages(*m_report.document(), m_report.printSettings());
    if (kept && kept != m_paginator) {
        pagesFormatted();
        applyZoomText();
    }
}

void PrintPreviewWindow::pageSetup()
{
    if (m_pageSetupOpener)
        m_pageSetupOpener(*this);
    formatPages();
    applyZoomText();
}

void PrintPreviewWindow::showEvent(QShowEvent *event)
{
    if (!m_up)
        m_up.emplace();
    QDialog::showEvent(event);
}

void PrintPreviewWindow::done(int result)
{
    m_up.reset();
    QDialog::done(result);
}

bool PrintPreviewWindow::pageKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    QScrollBar *scroll = m_pages->verticalScrollBar();
    switch (event.key()) {
    case Qt::Key_PageDown:
        if (modifiers != Qt::NoModifier)
            return false;
        // A page taller than the view is read down to its end before the next one shows.
        if (!pageAhead() && scroll->value() < scroll->maximum())
            scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (wantedPage() < m_pages->pageCount() || !m_formatted)   // the next page may still be formatted
            nextPage();
        return true;
    case Qt::Key_PageUp:
        if (modifiers != Qt::NoModifier)
            return false;
        if (pageAhead()) {
            previousPage();   // one page less to go to
        } else if (scroll->value() > 0) {
            scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
        } else if (m_pages->currentPage() > 1) {
            previousPage();
            scroll->setValue(scroll->maximum());
        }
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
            return false;
        if (event.key() == Qt::Key_Home)
            firstPage();
        else
            lastPage();
        return true;
    default:
        return false;
    }
}

void PrintPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (pageKey(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PrintPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Typed keys reach the box (its line edit's focus proxy), which hands them to the edit
    // directly, past any filter there.
    if (watched == m_zoomBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyZoomText();
            return true;
        }
    }
    // The page view would only scroll on the page keys.
    if (watched == m_pages && event->type() == QEvent::KeyPress && pageKey(*static_cast<QKeyEvent *>(event)))
        return true;
    // The box's own drop-down list and the range message take the focus only for a moment, and a
    // focus going nowhere is the box going away.
    if (watched == m_zoomBox && event->type() == QEvent::FocusOut
        && leavesForAnotherControl(static_cast<QFocusEvent *>(event)) && !m_applying)
        applyZoomText();
    return QDialog::eventFilter(watched, event);
}
