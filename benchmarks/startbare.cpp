// The baselines of bench_startup, measured by the same probe as the program (launch to the last
// paint before 700 ms of quiet), all with Qt Widgets alone:
//   (no argument)        a bare window showing one line of text;
//   --empty              a bare window that paints no text at all (Qt then never loads a font);
//   --windows <stickers> the windows the program's start shows, made of plain Qt widgets with no
//                        data behind them: a splash until the main window is up, a main window with
//                        a menu bar, <stickers> small text windows and a tip dialog.
#include "app/startprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Shown and painted before the main window is made, as a splash is.
std::unique_ptr<QLabel> showSplash(QApplication &app)
{
    auto splash = std::make_unique<QLabel>(QStringLiteral("<h2>Product</h2><p><i>Version 1.0</i></p><p>Copyright</p>"));
    splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    splash->setAlignment(Qt::AlignCenter);
    splash->resize(350, 195);
    splash->show();
    while (!splash->testAttribute(Qt::WA_Mapped))
        app.processEvents(QEventLoop::WaitForMoreEvents);
    app.processEvents();
    return splash;
}

void showStartWindows(QMainWindow &window, int stickers, std::vector<std::unique_ptr<QWidget>> &shown)
{
    for (int i = 0; i < stickers; ++i) {
        auto sticker = std::make_unique<QTextEdit>();
        sticker->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        sticker->setReadOnly(true);
        sticker->setHtml(QStringLiteral("<b>Note %1</b><p>A few lines of a note kept on the desktop.</p>").arg(i + 1));
        sticker->setGeometry(900 + i * 30, 100 + i * 200, 200, 160);
        sticker->show();
        shown.push_back(std::move(sticker));
    }
    auto tip = std::make_unique<QDialog>(&window);
    auto *layout = new QVBoxLayout(tip.get());
    layout->addWidget(new QLabel(QStringLiteral("<b>Did you know...</b>")));
    layout->addWidget(new QLabel(QStringLiteral("A tip of the day, one or two lines of text.")));
    layout->addWidget(new QCheckBox(QStringLiteral("Show tips at startup")));
    layout->addWidget(new QPushButton(QStringLiteral("Close")));
    tip->show();
    shown.push_back(std::move(tip));
}

// Runs a job once, after the watched window's first paint.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> job) : QObject(window), m_job(std::move(job))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_job) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(m_job, nullptr));
        }
        return false;
    }

private:
    std::function<void()> m_job;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installStartProbe(app);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype windowsAt = args.indexOf(QStringLiteral("--windows"));
    const bool startWindows = windowsAt > 0 && windowsAt + 1 < args.size();

    std::unique_ptr<QLabel> splash = startWindows ? showSplash(app) : nullptr;
    QMainWindow window;
    if (startWindows) {
        for (const char *menu : {"&File", "&Edit", "&View", "&Tools", "&Help"})
            window.menuBar()->addMenu(QString::fromLatin1(menu));
    }
    if (!args.contains(QStringLiteral("--empty")))
        window.setCentralWidget(new QLabel(QStringLiteral("A bare window")));
    window.resize(800, 600);
    window.show();

    std::vector<std::unique_ptr<QWidget>> shown;
    if (startWindows) {
        const int stickers = args.at(windowsAt + 1).toInt();
        new AfterFirstPaint(&window, [&, stickers] {
            splash.reset();
            showStartWindows(window, stickers, shown);
        });
    }
    return app.exec();
}
