/*
 * Checks the dialog that picks a database record as a link target, and how the hyperlink dialog
 * takes over the picked record. The first test stores appointments and notes, then moves through
 * the kinds and the date filter and compares the listed titles after each step. The second passes
 * a hand-made pick to applyChoice() and needs no picker. The clock stands on Thursday 13 March
 * 2025, which decides what the date filter shows at first.
 */
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "data/internallink.h"
#include "richtext/ui/hyperlinkdialog.h"
#include "workspace/linktargets.h"
#include "workspace/ui/databaselinkdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

// Adds a record at the top level, with owner 0, and returns its ID or -1 if the insert failed.
// Type 1 is an ordinary item; passing 0 makes a folder.
qint64 addItem(Database &db, const QString &table, const QString &title, const QString &type = QStringLiteral("1"))
{
    RowValues values;
    values.setText(QStringLiteral("Title"), title).setText(QStringLiteral("Type"), type).setInt(QStringLiteral("OwnerID"), 0);
    return db.append(table, values).value_or(-1);
}

} // namespace

class TestDatabaseLinkDialog : public QObject
{
    Q_OBJECT

    FakeClock clock{at(2025, 3, 13, 10, 0)};
    TasksDb tasks;
    std::unique_ptr<TestContext> test;

    // Titles in the order of the rows. A row without a cell item counts as an empty string, so the
    // one empty row of a list without records appears as a single empty entry.
    QStringList listed(DatabaseLinkDialog &dialog) const
    {
        QStringList out;
        for (int row = 0; row < dialog.list()->rowCount(); ++row)
            out << (dialog.list()->item(row, 0) ? dialog.list()->item(row, 0)->text() : QString());
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(tasks.reset());
        QVERIFY(tasks.db.exec(QStringLiteral("DELETE FROM Notes")));
        test = std::make_unique<TestContext>(clock);
        test->context.setDatabase(&tasks.db);
    }

    void listsByKindAndDate()
    {
        // A weekly series (Mon, Thu) occurring on Thursday 13 March once, a one-time row on
        // another day, and notes with a folder.
        AppointmentRecord weekly = TasksDb::appointment(QStringLiteral("Weekly"), at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        weekly.repeat = QStringLiteral("2");
        weekly.countVal = 1;
        weekly.weekDays = QStringLiteral("0100100");
        const qint64 series = tasks.store(weekly);
        tasks.store(TasksDb::appointment(QStringLiteral("Another day"), at(2025, 3, 19, 9), at(2025, 3, 19, 10)));
        const qint64 plan = addItem(tasks.db, QStringLiteral("Notes"), QStringLiteral("Plan"));
        addItem(tasks.db, QStringLiteral("Notes"), QStringLiteral("A folder"), QStringLiteral("0"));

        DatabaseLinkDialog dialog(test->context, nullptr);
        dialog.show();
        // Nothing chosen: the filter is off limits and the list has its one empty row.
        QCOMPARE(dialog.kindBox()->currentIndex(), -1);
        QVERIFY(!dialog.filterBox()->isEnabled());
        QCOMPARE(listed(dialog), QStringList{QString()});
        // Lives to the end of the method, so the count of 2 there covers this refusal and the one
        // for the empty password list, and shows that the successful picks gave no message.
        MessageRecorder messages;
        dialog.okButton()->performClick();
        QCOMPARE(messages.texts(), QStringList{"No record selected."});
        QVERIFY(dialog.isVisible());

        dialog.kindBox()->setCurrentIndex(0);
        QVERIFY(dialog.filterBox()->isEnabled() && dialog.filterBox()->isChecked());
        // The filter starts on the clock's day, 13 March, a Thursday on which the series occurs;
        // the row of the 19th is left out.
        QCOMPARE(listed(dialog), QStringList{"Weekly"});
        dialog.filterBox()->click();
        // Without the filter the series is still one row, not one per occurrence. "Another day"
        // comes first although it was stored later.
        QCOMPARE(listed(dialog), (QStringList{"Another day", "Weekly"}));
        // A date change while unchecked checks the box again.
        dialog.dateField()->editor()->setDate(QDate(2025, 3, 19));
        QVERIFY(dialog.filterBox()->isChecked());
        QCOMPARE(listed(dialog), QStringList{"Another day"});
        dialog.dateField()->editor()->setDate(QDate(2025, 3, 17));
        QCOMPARE(listed(dialog), QStringList{"Weekly"});
        dialog.chooseRow(0);
        QCOMPARE(dialog.picked()->id, series);
        QCOMPARE(dialog.picked()->kind, RecordKind::Appointment);

        DatabaseLinkDialog notes(test->context, nullptr);
        notes.show();
        notes.kindBox()->setCurrentIndex(3);
        QVERIFY(!notes.filterBox()->isEnabled());
        // The folder stored beside the note is not offered as a target.
        QCOMPARE(listed(notes), QStringList{"Plan"});
        notes.chooseRow(0);
        QCOMPARE(notes.picked()->id, plan);

        // An empty table: one empty row, OK refused.
        DatabaseLinkDialog passwords(test->context, nullptr);
        passwords.show();
        passwords.kindBox()->setCurrentIndex(2);
        QCOMPARE(listed(passwords), QStringList{QString()});
        passwords.chooseRow(0);
        QVERIFY(!passwords.picked());
        QCOMPARE(messages.texts().size(), 2);
    }

    void pickedNoteFillsTheLinkDialog()
    {
        const qint64 plan = addItem(tasks.db, QStringLiteral("Notes"), QStringLiteral("Plan"));
        const PickedRecord picked{QStringLiteral("Plan"), RecordKind::Note, plan};
        HyperlinkDialog fresh(nullptr, {});
        // A text that is still the bare prefix counts as not filled in and is replaced by the
        // record's title. The second dialog below has a text of its own, which survives while its
        // link is replaced.
        fresh.setLinkText(QStringLiteral("http://"));
        fresh.setLink(QStringLiteral("http://"));
        fresh.show();
        fresh.applyChoice(picked);
        QCOMPARE(fresh.linkText(), QStringLiteral("Plan"));
        QCOMPARE(fresh.link(), InternalLink::make(RecordKind::Note, plan));
        QVERIFY(!fresh.linkEdit()->isEnabled());

        HyperlinkDialog own(nullptr, {});
        own.setLinkText(QStringLiteral("see here"));
        own.setLink(QStringLiteral("http://"));
        own.show();
        own.applyChoice(picked);
        QCOMPARE(own.linkText(), QStringLiteral("see here"));
        // Spells out the stored form of a note link: kind number 5, then the row ID, so a note
        // with ID 1 gives AmbrDB-5-1.
        QCOMPARE(own.link(), QStringLiteral("AmbrDB-5-%1").arg(plan));
    }
};

QTEST_MAIN(TestDatabaseLinkDialog)
#include "tst_databaselinkdialog.moc"
