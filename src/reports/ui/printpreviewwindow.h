#pragma once

#include "shell/messageboxflag.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class FormattingJob;
class HelpService;
class ImageButton;
class PreviewPages;
class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;
class ReportPaginator;
class ReportWindow;

// The report window's print preview: its report page by page as it prints, with the page header
// and footer, at a chosen zoom; prints and opens the page setup. Modal over the report window;
// keeps nothing after it closes.
class PrintPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // Opens the page setup over the preview (tests answer it instead).
    using PageSetupOpener = std::function<void(PrintPreviewWindow &)>;

    PrintPreviewWindow(ReportWindow &report, const HelpService *help, QWidget *parent);
    ~PrintPreviewWindow() override;

    // Shows the report window's pages modally, from page 1 in the whole-page zoom; nothing when
    // the report has no page.
    static void open(ReportWindow &report, const HelpService *help, const PageSetupOpener &pageSetup);

    // Shows the report's pages for its settings and printer: those kept by the report window, or
    // those formatted now. A long report shows its first pages at once, the rest and the page
    // count when its formatting (in steps on the event loop, with a progress bar here) is done.
    void formatPages();
    // Whether the page count is known: every page is formatted.
    bool isFormatted() const { return m_formatted; }
    // The zoom box's text applied: a mode name, or a percentage 10..500; otherwise the range
    // message and nothing changes.
    void applyZoomText();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void printReport();
    void pageSetup();
    void setPageSetupOpener(PageSetupOpener opener) { m_pageSetupOpener = std::move(opener); }

    PreviewPages *pages() const { return m_pages; }
    QComboBox *zoomBox() const { return m_zoomBox; }
    QToolButton *navigationButton(int index) const { return m_navigation[index]; }   // first..last
    // The page in view, of the count.
    QLabel *pageLabel() const { return m_pageLabel; }
    // The page asked for while it is formatted (hidden when none).
    QLabel *goingLabel() const { return m_goingLabel; }
    QProgressBar *progressBar() const { return m_progress; }
    ImageButton *printButton() const { return m_print; }
    ImageButton *pageSetupButton() const { return m_pageSetup; }
    // The pages shown (the first of them while the rest is formatted).
    const ReportPaginator *shownPages() const { return m_paginator.get(); }
    // The report's page count; 0 until known.
    int pageCount() const;
    QString pageWidthText() const { return m_pageWidthText; }
    QString wholePageText() const { return m_wholePageText; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateNavigation();
    // The page asked for: the one shown, or one further on that is still being formatted (the
    // one shown while a page counted from the end is asked for).
    int wantedPage() const;
    // A page further on than the one shown is asked for.
    bool pageAhead() const;
    void goToPage(int page);
    // `pages` shown, of which the first `ready` (all: -1) are final.
    void showPages(std::shared_ptr<ReportPaginator> pages, int ready);
    void pagesFormatted();
    void showReadyPages();
    // Page Down/Up (through a page taller than the view first), Home/End and Ctrl+Home/End;
    // false for any other key.
    bool pageKey(const QKeyEvent &event);

    ReportWindow &m_report;
    const HelpService *m_help;
    std::shared_ptr<ReportPaginator> m_paginator;
    FormattingJob *m_job = nullptr;   // the report window's, while it runs
    bool m_formatted = false;
    int m_wanted = 0;   // a page asked for while formatted pages are fewer; 0: none
    int m_wantedFromEnd = 0;   // 1: the last page asked for before the count is known, 2: the one before; 0: none
    QProgressBar *m_progress = nullptr;
    PreviewPages *m_pages;
    QComboBox *m_zoomBox;
    QToolButton *m_navigation[4];
    QLabel *m_pageLabel;
    QLabel *m_goingLabel;
    ImageButton *m_print;
    ImageButton *m_pageSetup;
    QString m_pageOfText;
    QString m_goingToText;
    QString m_goingToLastText;
    QString m_goingBeforeLastText;
    QString m_pageWidthText;
    QString m_wholePageText;
    PageSetupOpener m_pageSetupOpener;
    std::optional<MessageBoxUpGuard> m_up;
    bool m_applying = false;
};
