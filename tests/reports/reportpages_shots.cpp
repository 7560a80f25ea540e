// Opens a filled report's print preview and its page setup and saves pictures of both:
// reportpages_shots <folder> writes <folder>/preview.png, previewzoom.png and pagesetup.png.
#include "reportsample.h"

#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "controls/imagebutton.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportpagewindows.h"
#include "reports/ui/reportwindow.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QDir out(app.arguments().value(1, QDir::currentPath()));
    FakeClock clock;
    TestContext run(clock);
    // Lives in main and is handed to ReportWindow as a bare pointer, so it has to outlast the
    // window; the pointer is cleared again before main returns.
    ReportPageWindows pageWindows(nullptr, nullptr);
    ReportWindow::setServices(nullptr, &pageWindows);
    // The QPointer turns null if the window is destroyed on its own, and the delete at the end
    // then does nothing.
    QPointer<ReportWindow> window = ReportWindow::create(&run.context, nullptr);
    QTextCursor cursor = window->beginReport();
    // Long enough for more than one page, which the step to the next page below relies on.
    buildSampleReport(cursor, 120);
    window->finishReport();
    QTimer::singleShot(500, &app, [&] {
        // Queued before showPreview(), so it fires even if that call keeps control until the
        // preview is closed.
        QTimer::singleShot(500, &app, [&] {
            auto *preview = qobject_cast<PrintPreviewWindow *>(QApplication::activeModalWidget());
            // Without a preview the run ends with exit code 1 and saves no picture.
            if (!preview)
                return app.exit(1);
            preview->grab().save(out.filePath(QStringLiteral("preview.png")));
            preview->zoomBox()->setEditText(QStringLiteral("100%"));
            // Setting the text does not stand in for the user confirming it, so the zoom is
            // applied explicitly before the second picture.
            preview->applyZoomText();
            preview->nextPage();
            preview->grab().save(out.filePath(QStringLiteral("previewzoom.png")));
            // Same order as for the preview: the timer is set first, then the button opens the
            // page setup.
            QTimer::singleShot(500, &app, [&, preview] {
                QWidget *setup = QApplication::activeModalWidget();
                // If no page setup came up, the active modal widget is still the preview, which
                // must not be saved under the wrong name or closed here.
                if (setup && setup != preview) {
                    setup->grab().save(out.filePath(QStringLiteral("pagesetup.png")));
                    setup->close();
                }
                // The pause lets the page setup finish closing before the preview beneath it is
                // closed.
                QTimer::singleShot(200, &app, [&, preview] {
                    preview->close();
                    app.quit();
                });
            });
            // Calls the signal directly, which runs the connected slots without a mouse event.
            preview->pageSetupButton()->clicked();
        });
        window->showPreview();
    });
    // The result is held back so that the window can go first and the services after it, while
    // pageWindows still exists.
    const int result = app.exec();
    delete window;
    ReportWindow::setServices(nullptr, nullptr);
    return result;
}
