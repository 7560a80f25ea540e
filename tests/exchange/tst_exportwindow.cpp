#include "exportdb.h"
#include "../support/datefieldfit.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "data/passwordvault.h"
#include "exchange/ui/exportwindow.h"
#include "platform/keystore.h"
#include "shell/ui/passwordkeycommands.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestExportWindow : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Moment::fromDateTime(QDate(2027, 3, 10), QTime(9, 0)).value()};
    std::unique_ptr<TestContext> m_services;
    ExportDb m_db;

    AppContext &context() { return m_services->context; }
    QString defaultTarget(MainPage page, ExportFormat format)
    {
        return exportDefaultTarget(context().paths(), page, format);
    }
    // A window whose save dialog picks `file` and confirms it.
    std::unique_ptr<ExportWindow> window(MainPage page, const QString &browseTo = {})
    {
        auto w = std::make_unique<ExportWindow>(context(), page);
        w->setSaveDialogRunner([browseTo](ExportSaveDialog &dialog) {
            dialog.selectFile(browseTo);
            dialog.accept();
            return dialog.result();
        });
        return w;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_db.open());
    }
    void init()
    {
        m_services = std::make_unique<TestContext>(m_clock);
        context().setDatabase(&m_db.db);
        context().setLocaleValues(LocaleValues::fromLocale(QLocale()));
        for (const char *table : {"Tasks", "AddressBook", "AddressBookFields", "Passwords", "Notes", "PasswordProtection"})
            QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        context().passwords().setKeyStore(nullptr);
        QCOMPARE(context().passwords().check(m_db.db).finding, PasswordVault::Finding::NoKeyStore);
    }

    // The caption names the page even without a language file; the defaults of a new window.
    void captionsAndDefaults_data()
    {
        QTest::addColumn<MainPage>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("appointments") << MainPage::Appointments << "Export - Appointments" << "Appointments.csv";
        QTest::newRow("time grid") << MainPage::None << "Export - Appointments" << "Appointments.csv";
        QTest::newRow("address book") << MainPage::AddressBook << "Export - Address Book" << "Address.csv";
        QTest::newRow("passwords") << MainPage::Passwords << "Export - Passwords" << "Passwords.csv";
        QTest::newRow("notes") << MainPage::Notes << "Export - Notes" << "Notes.csv";
    }
    void captionsAndDefaults()
    {
        QFETCH(MainPage, page);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        auto w = window(page);
        QCOMPARE(w->windowTitle(), caption);
        // A fixed border: no minimise or maximise button from the window manager.
        QVERIFY(w->windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(QFileInfo(w->target()).fileName(), file);
        QCOMPARE(w->format(), ExportFormat::DelimitedText);
        QVERIFY(w->selection().allRecords);
        QCOMPARE(w->fromField()->editor()->date(), QDate(2027, 3, 10));
        QCOMPARE(w->fromField()->isEnabled(), false);
    }

    // Browse completes the extension; a new format gives the browsed path up.
    void browseAndFormatChange()
    {
        auto w = window(MainPage::Notes, m_db.dir.filePath(QStringLiteral("mine.CSV")));
        w->browse();
        QCOMPARE(w->target(), m_db.dir.filePath(QStringLiteral("mine.csv")));
        w->setFormat(ExportFormat::Xml);
        QCOMPARE(w->target(), defaultTarget(MainPage::Notes, ExportFormat::Xml));
    }

    // An existing file is replaced only after Yes; No keeps the dialog open.
    void overwriteQuestion()
    {
        MessageRecorder messages;
        const QString existing = m_db.dir.filePath(QStringLiteral("old.csv"));
        QVERIFY(writeFile(existing, "old"));
        auto w = window(MainPage::Notes, m_db.dir.filePath(QStringLiteral("old.txt")));
        messages.answer = QMessageBox::No;
        w->browse();
        QCOMPARE(w->target(), defaultTarget(MainPage::Notes, ExportFormat::DelimitedText));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages[0].isQuestion);
        QCOMPARE(messages.messages[0].text, QStringLiteral("File %1 already exists.\nDo you want to replace it?").arg(existing));
        messages.answer = QMessageBox::Yes;
        w->browse();
        QCOMPARE(w->target(), existing);
        QCOMPARE(readAll(existing), QByteArray("old"));
    }

    // Refusals report and keep the window open with nothing written.
    void refusals()
    {
        MessageRecorder messages;
        auto range = window(MainPage::Appointments);
        range->setAllRecords(false);
        QVERIFY(range->fromField()->isEnabled());
        range->setDateRange(QDate(2027, 3, 11), QDate(2027, 3, 10));
        range->runExport();
        auto selected = window(MainPage::Passwords);
        selected->setSelectedRecord([](MainPage) { return QString(); });
        selected->setAllRecords(false);
        selected->runExport();
        auto database = window(MainPage::Notes, m_db.db.path());
        database->setFormat(ExportFormat::Database);
        database->browse();
        database->runExport();
        QCOMPARE(messages.texts(),
                 QStringList({"Begin Date for exporting cannot be later than the End Date.", "No records selected.",
                              QStringLiteral("File %1 already exists.\nDo you want to replace it?").arg(m_db.db.path()),
                              "Cannot export database to itself."}));
        for (ExportWindow *w : {range.get(), selected.get(), database.get()})
            QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(defaultTarget(MainPage::Appointments, ExportFormat::DelimitedText)));

        // The database format's default writer refuses; no completion.
        messages.messages.clear();
        auto abx = window(MainPage::Notes);
        abx->setFormat(ExportFormat::Database);
        abx->runExport();
        QCOMPARE(messages.texts(), QStringList{"Cannot create new database."});
    }

    void lockedVaultRefusesPasswords()
    {
        MessageRecorder messages;
        QCOMPARE(m_db.db.updateById(QStringLiteral("Passwords"), m_db.item(QStringLiteral("Passwords"), QStringLiteral("a")),
                                    RowValues().setText(QStringLiteral("Passwords"), QStringLiteral("s3cret"))),
                 WriteResult::Ok);
        QString keyId;
        PasswordVault home(std::make_shared<MemoryKeyStore>(), {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
        QCOMPARE(home.check(m_db.db).finding, PasswordVault::Finding::None);
        context().passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
        QCOMPARE(context().passwords().check(m_db.db).finding, PasswordVault::Finding::KeyMissing);

        auto w = window(MainPage::Passwords);
        w->runExport();
        QCOMPARE(messages.texts(), QStringList{passwordKeyMissingMessage()});
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(w->target()));
    }

    // The default folder is made; the file is written and the window closes after the message.
    void exportCompletes()
    {
        MessageRecorder messages;
        m_db.item(QStringLiteral("Notes"), QStringLiteral("n"));
        const qint64 id = m_db.item(QStringLiteral("Notes"), QStringLiteral("chosen"));
        auto w = window(MainPage::Notes);
        w->setSelectedRecord([id](MainPage page) { return page == MainPage::Notes ? QString::number(id) : QString(); });
        w->setAllRecords(false);
        w->show();
        w->runExport();
        QCOMPARE(messages.texts(), QStringList{"Export completed."});
        QVERIFY(messages.messages[0].messageBoxUp);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(readAll(w->target()), QByteArray("\"Title\",\"DateCreate\",\"TimeCreate\",\"Text\",\"Color\"\r\n\"chosen\",,,,\r\n"));
    }

    // The end message says how many values went out with an apostrophe in front.
    void exportCountsApostrophes()
    {
        MessageRecorder messages;
        const qint64 ann = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        m_db.freeField(ann, 1, QStringLiteral("Phone (CELL)"), QStringLiteral("+46 70 555 0001"));
        m_db.freeField(ann, 2, QStringLiteral("Phone (CELL)"), QStringLiteral("+46 70 555 0002"));
        auto w = window(MainPage::AddressBook);
        w->show();
        w->runExport();
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("Export completed.\n2 values begin with =, +, -, @, a tab or a line break "
                                            "and were written with an apostrophe in front, so that spreadsheet programs "
                                            "show them as text and do not run them as formulas. The import of this "
                                            "program takes the apostrophe away again.")});
        QVERIFY(readAll(w->target()).contains("\"'+46 70 555 0001\",\"'+46 70 555 0002\""));
    }

    // A target that cannot be written is reported; the window stays open.
    void unwritableTarget()
    {
        MessageRecorder messages;
        m_db.item(QStringLiteral("Notes"), QStringLiteral("n"));
        QDir folder(m_db.dir.filePath(QStringLiteral("gone")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString target = folder.filePath(QStringLiteral("n.xml"));
        auto w = window(MainPage::Notes, target);
        w->setFormat(ExportFormat::Xml);
        w->browse();
        QCOMPARE(w->target(), target);
        QVERIFY(folder.removeRecursively());
        w->runExport();
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.texts()[0].startsWith(QStringLiteral("Cannot create file %1.\n").arg(target)), qPrintable(messages.texts()[0]));
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->isRunning());
    }

    // Cancel during a run stops it; the old target stays as it was.
    void cancelStopsTheRun()
    {
        MessageRecorder messages;
        {
            Transaction t(m_db.db);
            for (int i = 0; i < 1000; ++i)
                m_db.appointment(QStringLiteral("a%1").arg(i), ExportDb::at(QDate(2027, 3, 1)));
            QVERIFY(t.commit());
        }
        const QString target = m_db.dir.filePath(QStringLiteral("old.csv"));
        QVERIFY(writeFile(target, "old"));
        auto w = window(MainPage::Appointments, target);
        w->browse();
        w->show();
        QTimer::singleShot(0, w.get(), [&] { w->cancelButton()->performClick(); });
        w->runExport();
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->isVisible());
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("File %1 already exists.\nDo you want to replace it?").arg(target)});
    }

    void rangeInTheLocalesOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("month first") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/25/2027" << "12/31/2027";
        QTest::newRow("day first") << QLocale(QLocale::German, QLocale::Germany) << "25.12.2027" << "31.12.2027";
        QTest::newRow("year first") << QLocale(QLocale::Japanese, QLocale::Japan) << "2027/12/25" << "2027/12/31";
        QTest::newRow("month as a name") << QLocale::c() << "25/12/2027" << "31/12/2027";
    }

    // The range fields show their dates whole and take a range typed in the locale's order.
    void rangeInTheLocalesOrder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        MessageRecorder messages;
        m_db.appointment(QStringLiteral("march"), ExportDb::at(QDate(2027, 3, 1)));
        m_db.appointment(QStringLiteral("christmas"), ExportDb::at(QDate(2027, 12, 25)));
        auto w = window(MainPage::Appointments);
        w->setAllRecords(false);
        QFile::remove(w->target());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QList<QDate> days{QDate(2027, 12, 25), QDate(2027, 12, 17), QDate(2027, 9, 30), QDate(2027, 5, 17)};
        for (DateField *field : {w->fromField(), w->toField()})
            QCOMPARE(dateCutOff(field, days), QString());
        for (const auto &[field, keys] : {std::pair{w->fromField(), from}, std::pair{w->toField(), to}}) {
            field->editor()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field->editor(), keys);
        }
        QTest::mouseClick(w->exportButton(), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"Export completed."});
        const QByteArray written = readAll(w->target());
        QVERIFY(written.contains("\"christmas\""));
        QVERIFY(!written.contains("\"march\""));
    }

    void typedRangeThenExportClicked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        // Empty: nothing exported.
        QTest::addColumn<QStringList>("exported");
        QTest::newRow("from, half-typed year") << "from" << "25/12/202" << QStringList();
        QTest::newRow("to, half-typed year") << "to" << "2/3/202" << QStringList();
        QTest::newRow("from, two-digit year") << "from" << "25/12/27" << QStringList{"christmas"};
        QTest::newRow("from, year of one digit") << "from" << "25/12/2" << QStringList();
        QTest::newRow("from, whole date") << "from" << "25/12/2027" << QStringList{"christmas"};
        QTest::newRow("to, whole date") << "to" << "2/3/2027" << QStringList{"march"};
    }

    // A click on Export with a range date still being typed exports the range typed, or nothing:
    // a date the field refuses is not exported as the one it gives back.
    void typedRangeThenExportClicked()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QStringList, exported);
        MessageRecorder messages;
        m_db.appointment(QStringLiteral("march"), ExportDb::at(QDate(2027, 3, 1)));
        m_db.appointment(QStringLiteral("christmas"), ExportDb::at(QDate(2027, 12, 25)));
        auto w = window(MainPage::Appointments);
        w->setAllRecords(false);
        w->setDateRange(QDate(2027, 3, 1), QDate(2027, 12, 31));
        QFile::remove(w->target());
        QDateTimeEdit *edit = (field == QLatin1String("from") ? w->fromField() : w->toField())->editor();
        // Typed the same way whatever the machine's locale.
        for (DateField *range : {w->fromField(), w->toField()})
            range->editor()->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, keys);
        QTest::mouseClick(w->exportButton(), Qt::LeftButton);
        if (exported.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
            QVERIFY(w->isVisible());
            QCOMPARE(QApplication::focusWidget(), edit);
            QVERIFY(!QFile::exists(w->target()));
            // Refused again while the text typed stands.
            QTest::mouseClick(w->exportButton(), Qt::LeftButton);
            QVERIFY(!QFile::exists(w->target()));
            QCOMPARE(messages.texts(), QStringList());
            return;
        }
        QCOMPARE(messages.texts(), QStringList{"Export completed."});
        const QByteArray written = readAll(w->target());
        for (const char *title : {"march", "christmas"})
            QCOMPARE(written.contains(QByteArray("\"") + title + '"'), exported.contains(QLatin1String(title)));
    }
};

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
