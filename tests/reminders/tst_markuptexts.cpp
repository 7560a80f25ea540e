// Texts from a language file and from records are shown as they stand, never read as markup: an
// image in a caption would be loaded (a device such as /dev/zero without end) and a large table
// laid out for minutes.

#include "addressrows.h"
#include "reminderrows.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/testpaths.h"
#include "platform/thesaurus.h"
#include "reminders/ui/reminderservices.h"
#include "richtext/ui/thesaurusdialog.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "workspace/ui/previewpopup.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTextDocument>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Harmless markup: what matters is whether a label would read it.
const QString Markup = QStringLiteral("<b>bold</b><table><tr><td>cell</td></tr></table>");

// A language file whose every text is markup.
struct MarkupLanguage : TextSource
{
    QString translation(const QString &key) const override { return Markup + key; }
};

struct Fixture
{
    TasksDb m;
    TestPaths paths;
    FakeClock clock{at(2025, 3, 3, 14, 3)};
    FakeShell shell;
    FakeSoundPlayer sound;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    ReminderServices services{context, sound};
    MarkupLanguage language;

    Fixture()
    {
        if (!m.open())
            qFatal("no database");
        context.setDatabase(&m.db);
        context.setOptions(&options);
        setActiveTextSource(&language);
    }
    ~Fixture() { setActiveTextSource(nullptr); }
};

using WindowMaker = std::function<QWidget *(Fixture &)>;

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class TestMarkupTexts : public QObject
{
    Q_OBJECT

private slots:
    void noLabelReadsMarkup_data();
    void noLabelReadsMarkup();
    void noToolTipReadsMarkup_data() { noLabelReadsMarkup_data(); }
    void noToolTipReadsMarkup();
};

void TestMarkupTexts::noLabelReadsMarkup_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("appointment reminder") << WindowMaker([](Fixture &f) -> QWidget * {
        f.m.store(reminded(Markup, at(2025, 3, 3, 14), 10));
        f.services.showDueReminders(ReminderKind::Appointments);
        return f.services.appointmentWindow();
    });
    QTest::newRow("birthday reminder") << WindowMaker([](Fixture &f) -> QWidget * {
        storeContact(f.m.db, contactRow(Markup, QDate(1980, 3, 3), at(2025, 3, 3, 8)));
        f.services.showDueReminders(ReminderKind::Addresses);
        return f.services.addressWindow();
    });
    QTest::newRow("preview") << WindowMaker([](Fixture &f) -> QWidget * {
        const qint64 id = f.m.store(reminded(Markup, at(2025, 3, 3, 16), 10));
        auto *popup = new PreviewPopup(f.context);
        popup->fill(RecordKind::Appointment, id);
        return popup;
    });
    QTest::newRow("thesaurus") << WindowMaker([](Fixture &) -> QWidget * {
        static Thesaurus none{QStringList()};
        return new ThesaurusDialog(none, Markup, nullptr);
    });
}

void TestMarkupTexts::noLabelReadsMarkup()
{
    QFETCH(WindowMaker, make);
    Fixture f;
    std::unique_ptr<QWidget> window(make(f));
    QVERIFY(window);
    window->show();
    int withMarkup = 0;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().contains(Markup))
            continue;
        ++withMarkup;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }
    QVERIFY(withMarkup > 0);
}

void TestMarkupTexts::noToolTipReadsMarkup()
{
    // Tool tips of buttons (language texts) and of list rows (record titles) alike: Qt reads a
    // tool tip that looks like markup as rich text, so the markup must reach it escaped.
    QFETCH(WindowMaker, make);
    Fixture f;
    std::unique_ptr<QWidget> window(make(f));
    QVERIFY(window);
    window->show();
    QStringList tips;
    for (const QWidget *widget : window->findChildren<QWidget *>())
        tips << widget->toolTip();
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                tips << model->index(row, column).data(Qt::ToolTipRole).toString();
        }
    }
    int fromMarkup = 0;
    for (const QString &tip : std::as_const(tips)) {
        if (!tip.contains(QLatin1String("bold")))
            continue;
        ++fromMarkup;
        QVERIFY2(!tip.contains(Markup) || !Qt::mightBeRichText(tip), qPrintable(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        QVERIFY2(shown.toPlainText().contains(Markup), qPrintable(tip));
    }
    if (QByteArray(QTest::currentDataTag()) != "thesaurus")
        QVERIFY(fromMarkup > 0);
}

QTEST_MAIN(TestMarkupTexts)
#include "tst_markuptexts.moc"
