/*
 * Builds the shell's windows over temporary settings and a database and checks that their texts
 * fit and are never taken for markup. Most data rows carry an index into windowCases(); the test
 * body looks the case up again and calls its factory on a fresh Run. Font and text source are set
 * before that call, so that the window is built under them. forEachPage shows a window page by
 * page and hands each to a check based on clippedTexts. Both settings are process-wide, so init()
 * and cleanup() bracket every row.
 */
#include "controls/designlayout.h"
#include "controls/dropdowncalendar.h"
#include "controls/paintedbutton.h"
#include "data/database.h"
#include "data/schema.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/makeraddresses.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/translatable.h"
#include "shell/ui/aboutwindow.h"
#include "shell/ui/autobackupwindow.h"
#include "shell/ui/backupwindow.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/newsletterdialog.h"
#include "shell/ui/optionswidgets.h"
#include "shell/ui/optionswindow.h"
#include "shell/ui/restorewindow.h"
#include "shell/ui/tipwindow.h"
#include "shell/ui/version2offerdialog.h"

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Every key phrase of the language answers with markup that would block a window read as rich text.
class MarkupLanguage final : public TextSource
{
public:
    QString translation(const QString &) const override { return QStringLiteral("<img src=\"/dev/zero\">"); }
};

// A language whose every text is long, as some translations are.
class LongLanguage final : public TextSource
{
public:
    // Adds 30 characters to any key: "Close" grows from 5 to 35, as "Übersetzung von Close
    // (ausführlich)".
    QString translation(const QString &key) const override
    {
        return QStringLiteral("Übersetzung von ") + key + QStringLiteral(" (ausführlich)");
    }
};

// The windows of the shell over one temporary run: settings, a database and the services.
struct Run
{
    // Members are built in this order and destroyed in reverse. The paths of backend, context,
    // help and dbPath are needed at construction, so dir stands before those that use it, and the
    // folder is removed only after the database is gone.
    QTemporaryDir dir;
    FakeClock clock;
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("Ambrell_Std.ini"))};
    SettingsStore store{backend};
    Options options;
    Database db;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))), clock,
                       shell, store};
    HelpService help{QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), shell};
    FakeSoundPlayer sound;
    QString dbPath = dir.filePath(QStringLiteral("user/ambrell.abx"));

    Run()
    {
        // The folder has to exist before the database file is created in it. The context then
        // receives pointers to members of this Run, so a window made from it must be destroyed
        // first.
        QDir().mkpath(dir.filePath(QStringLiteral("user")));
        createEmptyDatabase(dbPath);
        db.open(dbPath, true);
        context.setDatabase(&db);
        context.setOptions(&options);
    }
};

using WindowFactory = std::function<std::unique_ptr<QWidget>(Run &)>;

struct WindowCase
{
    // Tags the data rows and begins the screenshot names.
    const char *name;
    // The exact size at 8 pt, and the size to be exceeded at 14 pt or with long texts.
    QSize design;
    WindowFactory make;
};

// Data functions and test bodies each call this anew and share only the index, so the order must
// be the same at every call.
QList<WindowCase> windowCases()
{
    return {
        {"options", {453, 298}, [](Run &r) { return std::make_unique<OptionsWindow>(r.context, r.help, r.sound); }},
        {"about", {359, 357}, [](Run &r) { return std::make_unique<AboutWindow>(r.shell, MakerAddresses()); }},
        {"autobackup", {420, 170},
         [](Run &r) { return std::make_unique<AutoBackupWindow>(r.dbPath, r.dir.filePath(QStringLiteral("b.cab"))); }},
        {"backup", {400, 236}, [](Run &r) { return std::make_unique<BackupWindow>(r.context); }},
        {"restore", {400, 236}, [](Run &r) { return std::make_unique<RestoreWindow>(r.context); }},
        {"version2", {430, 150}, [](Run &r) { return std::make_unique<Version2OfferDialog>(r.store, r.help); }},
        {"newsletter", {394, 220},
         [](Run &r) { return std::make_unique<NewsletterDialog>(r.shell, r.help, MakerAddresses()); }},
    };
}

void setAppPointSize(int size)
{
    QFont font = QApplication::font();
    font.setPointSize(size);
    QApplication::setFont(font);
}

// Labels that show a file path or a font by name are cut to their field on purpose.
bool cutsOnPurpose(const QLabel *label)
{
    static const QStringList names{QStringLiteral("appointmentSoundLabel"), QStringLiteral("addressSoundLabel"),
                                   QStringLiteral("backupFileLabel"), QStringLiteral("fontNameLabel")};
    // A label with the Ignored policy gives its size hint no say in the layout, so comparing the
    // hint with the width would prove nothing.
    return names.contains(label->objectName()) || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
}

// The texts of `window`'s visible controls that do not fit their place; empty when all fit.
QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Controls on the hidden pages of a stack are skipped here; forEachPage brings each page
        // to the front for its own check.
        if (!w->isVisibleTo(window))
            continue;
        const int lineHeight = w->fontMetrics().height();
        QString text;
        bool fits = true;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || cutsOnPurpose(label))
                continue;
            text = label->text();
            // A wrapped label needs more height as it gets narrower, so it is asked for the height
            // at its real width. An unwrapped one is judged by width with 4 pixels of slack: a
            // hint of 104 passes in 100 pixels, 105 does not.
            if (label->wordWrap())
                fits = label->heightForWidth(label->width()) <= label->height();
            else
                fits = label->sizeHint().width() <= label->width() + 4 && lineHeight <= label->height();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            text = button->text();
            fits = button->sizeHint().width() <= button->width() + 4 && lineHeight <= button->height();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            text = combo->currentText();
            fits = combo->sizeHint().width() <= combo->width() + 2 && lineHeight <= combo->height();
        } else if (auto *painted = qobject_cast<PaintedButton *>(w)) {
            // Painted buttons and page headings get no slack and must hold their hint in both
            // directions.
            text = painted->caption();
            fits = painted->sizeHint().width() <= painted->width() && painted->sizeHint().height() <= painted->height();
        } else if (auto *heading = qobject_cast<PageHeading *>(w)) {
            text = heading->text();
            fits = heading->sizeHint().width() <= heading->width() && heading->sizeHint().height() <= heading->height();
        } else {
            // Containers and other widgets are passed over; their children come up by themselves,
            // since findChildren searches the whole tree.
            continue;
        }
        if (!fits)
            clipped << QStringLiteral("%1 \"%2\" %3x%4").arg(w->objectName(), text).arg(w->width()).arg(w->height());
    }
    return clipped;
}

// Shows `window` with each of its pages in turn (one page for a window without pages) and
// calls `check` with a name for what is shown.
void forEachPage(QWidget *window, const QString &name, const std::function<void(const QString &)> &check)
{
    window->show();
    // A failure here returns from this helper only: `check` is not called, but the caller carries
    // on.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    if (!pages) {
        check(name);
        return;
    }
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Changing the page posts layout requests; they must be handled before `check` measures
        // the controls.
        QCoreApplication::processEvents();
        // For the options window at 14 pt this gives "options-14pt-" followed by the page's object
        // name.
        check(name + QLatin1Char('-') + pages->currentWidget()->objectName());
    }
}

// With AMBRELL_SCREENSHOT_DIR set, the windows are saved there as they are checked.
void saveScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("AMBRELL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestWindowLayouts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Answers each message with Ok at once, so that no message box waits for a user and stalls
        // the run.
        setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
        m_savedFont = QApplication::font();
    }
    void cleanup()
    {
        // Runs after a failed row too, whose body returned early, so a 14 pt font or a test
        // language does not leak into the next row.
        setActiveTextSource(nullptr);
        setMessageInterceptor({});
        QApplication::setFont(m_savedFont);
    }

    void designSizeAtDesignFont_data() { windowData(); }
    void designSizeAtDesignFont()
    {
        QFETCH(int, index);
        const WindowCase c = windowCases().at(index);
        setAppPointSize(8);
        Run run;
        auto window = c.make(run);
        // The window is not shown in this test, so its layouts are activated by hand before the
        // size is read.
        activateLayouts(window.get());
        QCOMPARE(window->size(), c.design);
    }

    // A 14 pt font and a long translation grow every window until each text fits its place.
    void largerFontAndLongTextsGrowTheWindows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("longTexts");
        const auto cases = windowCases();
        for (int i = 0; i < cases.size(); ++i) {
            // Two rows per window: for "options" they are "options 14pt" (0, false) and "options
            // long texts" (0, true).
            QTest::addRow("%s 14pt", cases.at(i).name) << i << false;
            QTest::addRow("%s long texts", cases.at(i).name) << i << true;
        }
    }
    void largerFontAndLongTextsGrowTheWindows()
    {
        QFETCH(int, index);
        QFETCH(bool, longTexts);
        const WindowCase c = windowCases().at(index);
        // Declared before the window, so that it outlives it. Each row changes either the texts or
        // the font, so a failure points to one cause.
        LongLanguage language;
        if (longTexts)
            setActiveTextSource(&language);
        else
            setAppPointSize(14);
        Run run;
        auto window = c.make(run);
        if (auto *translatable = dynamic_cast<Translatable *>(window.get()))
            translatable->translateTexts();
        forEachPage(window.get(), QString::fromLatin1(c.name) + (longTexts ? "-long" : "-14pt"),
                    [&](const QString &shown) {
                        saveScreenshot(window.get(), shown);
                        const QStringList clipped = clippedTexts(window.get());
                        // Returns from the lambda only, so the remaining pages are still checked
                        // and reported after a clipped one.
                        QVERIFY2(clipped.isEmpty(), qPrintable(shown + QStringLiteral(": ") + clipped.join(", ")));
                    });
        // Growth in one direction is enough: for a design of 453 x 298, a window of 453 x 310
        // passes.
        QVERIFY(window->width() > c.design.width() || window->height() > c.design.height());
    }

    void calendarAt14pt()
    {
        // Set before open(), which is handed the application font as its last argument.
        setAppPointSize(14);
        FakeClock clock;
        CalendarSettings settings;
        settings.clock = &clock;
        DropDownCalendar *calendar =
            DropDownCalendar::open(settings, QDate(2026, 9, 30), QRect(600, 100, 20, 20), 0, QApplication::font());
        QVERIFY(QTest::qWaitForWindowExposed(calendar));
        saveScreenshot(calendar, QStringLiteral("calendar-14pt"));
        QVERIFY(calendar->width() > 186);
        calendar->close();
    }

    // Translated texts are shown as text, never read as markup.
    void languageMarkupShowsAsText_data() { windowData(); }
    void languageMarkupShowsAsText()
    {
        QFETCH(int, index);
        const WindowCase c = windowCases().at(index);
        MarkupLanguage language;
        setActiveTextSource(&language);
        Run run;
        auto window = c.make(run);
        if (auto *translatable = dynamic_cast<Translatable *>(window.get()))
            translatable->translateTexts();
        // Guards against an empty success: at least one label must really carry the language's
        // text, or the format check would say nothing about translations.
        bool shown = false;
        const auto labels = window->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            // With Qt's default, AutoText, a label guesses from its text whether it is rich text,
            // and this markup would be taken as such.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shown = shown || label->text() == language.translation({});
        }
        QVERIFY(shown);
    }

    void tipWindowLabelsArePlain()
    {
        MarkupLanguage language;
        setActiveTextSource(&language);
        Run run;
        // Not among windowCases(), since it has no design size to compare here; it is built
        // directly and only its label formats are checked.
        TipWindow window(run.store, run.help);
        const auto labels = window.findChildren<QLabel *>();
        for (QLabel *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

private:
    // Shared by the tests that need one row per window; the row "about", for example, carries
    // index 1.
    void windowData()
    {
        QTest::addColumn<int>("index");
        const auto cases = windowCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).name) << i;
    }

    QFont m_savedFont;
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestWindowLayouts)
#include "tst_windowlayouts.moc"
