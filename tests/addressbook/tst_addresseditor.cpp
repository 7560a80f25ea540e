/*
 * Drives the contact editor through its own widgets with simulated keys, clicks and direct calls,
 * then checks the widgets, the stored rows, the messages and the signals. A test starts from a
 * fresh fixture, or from a bare grid where only column widths matter, so tests don't depend on one
 * another's data. The free functions before the class set cells and ticks, and bring windows to
 * the front for tests that follow the focus. Editors that close are deleted later by the event
 * loop, so tests that reopen a record first run the pending deletions by hand.
 */
#include "../support/tabwalk.h"
#include "../richtext/pngfixture.h"
#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/linefield.h"
#include "controls/numericedit.h"
#include "controls/tabbutton.h"
#include "addressbook/ui/fieldgrid.h"
#include "addressbook/ui/photobox.h"
#include "editorfixture.h"
#include "richtext/ui/richtextview.h"
#include "shell/databasemessages.h"
#include "shell/editrecovery.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>

namespace {

// column 1: the name, 2: the value of field `field`.
void setCell(AddressEditor *e, int field, int column, const QString &text)
{
    FieldGridModel *m = e->fieldGrid()->fieldModel();
    // Any column number other than 1 means the value, so callers pass 2 for it.
    m->setData(m->index(FieldGridModel::rowOf(field),
                        column == 1 ? FieldGridModel::NameColumn : FieldGridModel::ValueColumn),
               text, Qt::EditRole);
    // Writing to the model directly passes by the grid's own editing, so the signal is sent by
    // hand to have the title built again from the fields.
    emit e->fieldGrid()->titleSourceChanged();
}

// Unlike setCell, this sends no signal: typedTitleUnticks finds the title up to date right after a
// tick changes.
void tick(AddressEditor *e, int field, bool on)
{
    FieldGridModel *m = e->fieldGrid()->fieldModel();
    m->setData(m->index(FieldGridModel::rowOf(field), FieldGridModel::TickColumn), on ? Qt::Checked : Qt::Unchecked,
               Qt::CheckStateRole);
}

// Fields are counted from 0 without the separator rows, and the number must be below the field
// count, since at() does not accept others.
QString nameOf(AddressEditor *e, int field) { return e->fieldGrid()->fields().at(field).name; }
int fieldCount(AddressEditor *e) { return e->fieldGrid()->fields().count(); }

// Key tests need the window active for the focus to move.
// A click on the grid's first value cell (the last name).
void clickLastName(FieldGrid *grid)
{
    // The cell's rectangle is in viewport coordinates, and the viewport is also what receives an
    // item view's mouse events, so the click is sent there and not to the grid.
    const QRect lastName = grid->visualRect(grid->fieldModel()->index(0, FieldGridModel::ValueColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, lastName.center());
}

// Returns false when the window has not become active within Qt Test's time limit, so callers wrap
// the call in QVERIFY before they look at the focus.
bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Lee Ann, born 29 Feb 2000, reminded a week before, with a description.
void fillLeeAnn(AddressEditor *e)
{
    // In a new record these numbers are the last name, the first name and the phone; the fields
    // between them stay empty on purpose, to show what a save does with them.
    setCell(e, 0, 2, QStringLiteral("Lee"));
    setCell(e, 1, 2, QStringLiteral("Ann"));
    setCell(e, 4, 2, QStringLiteral("555"));
    // Ticked before the date and the reminder are set, because those controls are disabled until
    // there is a birthday. The click also ticks the reminder.
    e->birthdayBox()->click();
    e->birthDate()->setMoment(Moment::fromDate(QDate(2000, 2, 29)).value());
    e->amountEdit()->edit()->setText(QStringLiteral("1"));
    // The second entry is weeks, so together with the amount of 1 the reminder falls seven days
    // before the birthday.
    e->unitBox()->setCurrentIndex(1);
    // A new cursor stands at the start of the document, so text inserted this way goes in front of
    // what is already there.
    QTextCursor(e->richText()->document()).insertText(QStringLiteral("Met at the fair"));
}

} // namespace

// Each private slot is a test, and a slot with the same name plus _data supplies its table of
// rows. The class has no members: what a test needs is local to it, so it is torn down even when a
// check returns early.
class TestAddressEditor : public QObject
{
    Q_OBJECT

private slots:
    // Follows one record through its whole life: new, applied, changed, saved with OK, and opened
    // again from the database.
    void newRecordSavedAndReopened()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Address Book - add new record"));
        QVERIFY(!e->apply()->isEnabled());
        // A new record starts with seven fields, most of them still empty after fillLeeAnn.
        QCOMPARE(fieldCount(e), 7);
        QVERIFY(e->minimumSize().width() >= 528 && e->minimumSize().height() >= 392);
        fillLeeAnn(e);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        QVERIFY(e->remindBox()->isChecked()); // ticking the birthday ticks the reminder
        QVERIFY(e->apply()->isEnabled());

        // The argument true saves and keeps the window open, as Apply does; false saves and closes
        // it, as OK does.
        QVERIFY(e->save(true));
        QCOMPARE(e->windowTitle(), QStringLiteral("Address Book - edit record"));
        QVERIFY(!e->apply()->isEnabled());
        const qint64 id = e->recordId();
        QVERIFY(id > 0);
        // One save must announce itself exactly once on each signal, or listeners would refresh
        // twice.
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.reminders.size(), 1);
        const Row row = f.contacts.row(id);
        QCOMPARE(row.text(QStringLiteral("Title")), QStringLiteral("Lee Ann"));
        // In 2027, which has no 29 February, the birthday counts as 1 March; seven days before
        // that is 22 February. The fixture's clock stands at 20 February 2027, so this year's
        // reminder is still ahead.
        QCOMPARE(row.moment(QStringLiteral("Remind")).toString(), QStringLiteral("2027-02-22 08:00:00.546"));
        QVERIFY(!row.blob(QStringLiteral("Description")).isEmpty());
        // Fields without a value are not stored, and the rest are numbered from 1 without gaps:
        // Phone is the fifth field in the editor but gets number 3. Contents are stored with a
        // line end added.
        QCOMPARE(f.contacts.fields(id), (QStringList{"Last name=Lee\r\n|1@1", "First name=Ann\r\n|1@2",
                                                     "Phone=555\r\n|0@3"}));

        // Apply then OK: still one row.
        setCell(e, 2, 2, QStringLiteral("M"));
        // The pointer turns null once the editor has been deleted, which shows that OK really got
        // rid of the window.
        QPointer<AddressEditor> guard(e);
        QVERIFY(e->save(false));
        // Deferred deletions wait for the event loop, which doesn't run between these lines, so
        // they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);

        QVERIFY(f.opener.openById(id));
        AddressEditor *again = f.opener.editorOf(id);
        QVERIFY(again);
        QCOMPARE(again->windowTitle(), QStringLiteral("Address Book - edit record"));
        QCOMPARE(again->titleEdit()->text(), QStringLiteral("Lee Ann M"));
        // Three fields from the first save plus the one filled in afterwards; the other three were
        // empty and were dropped from the row.
        QCOMPARE(fieldCount(again), 4);
        QVERIFY(again->birthdayBox()->isChecked());
        QCOMPARE(again->birthDate()->moment().date(), QDate(2000, 2, 29));
        QCOMPARE(again->amountEdit()->position(), 1);
        QCOMPARE(again->unitBox()->currentIndex(), 1);
        QVERIFY(again->richText()->document()->toPlainText().contains(QStringLiteral("fair")));
        QVERIFY(!again->apply()->isEnabled());

        // A second opening raises the open editor.
        QVERIFY(f.opener.openById(id));
        // Still one window for the id: two editors on one record could overwrite each other's
        // changes.
        QCOMPARE(f.context.windows().openAddressEditors().size(), 1);
        // No row has this id, so the opener must report failure and not show an empty editor.
        QVERIFY(!f.opener.openById(id + 100));
    }

    // Writes two unsaved editors to a recovery file, deletes them, and opens both again from that
    // file: one belongs to a stored record, the other was never saved.
    void unsavedChangesComeBack()
    {
        EditorFixture f;
        const QString file = f.dir.filePath(QStringLiteral("kept.dat"));
        const QString db = f.dir.filePath(QStringLiteral("records.db"));
        // The database path is only a name here, given again to takeKept below; the contacts
        // themselves are in the fixture's own database.
        EditRecovery recovery(f.context.windows(), file, [db] { return db; });

        AddressEditor *stored = f.newEditor();
        fillLeeAnn(stored);
        QVERIFY(stored->save(true));
        const qint64 id = stored->recordId();
        // The one open editor has just been saved, so there is nothing to keep and the write
        // reports false.
        QVERIFY(!recovery.writeNow());
        setCell(stored, 4, 2, QStringLiteral("777"));
        // Inserted at the start of the document, so the whole text becomes "Moved away. Met at the
        // fair", as checked after the recovery.
        QTextCursor(stored->richText()->document()).insertText(QStringLiteral("Moved away. "));
        stored->emailBox()->setPlainText(QStringLiteral("lee@example.org"));
        AddressEditor *fresh = f.newEditor(0);
        setCell(fresh, 0, 2, QStringLiteral("Kim"));
        fresh->remindBox()->setChecked(false);

        QVERIFY(recovery.writeNow());
        // Deleting the editors outright asks no question and saves nothing, so from here on the
        // changes exist only in the recovery file.
        delete stored;
        delete fresh;
        const QList<RecoveredEdit> kept = EditRecovery::takeKept(file, db);
        QCOMPARE(kept.size(), 2);
        for (const RecoveredEdit &edit : kept)
            QVERIFY(f.opener.openRecovered(edit));

        AddressEditor *again = f.opener.editorOf(id);
        QVERIFY(again);
        // The recovered state must still count as unsaved, or closing the window would drop it
        // without a question.
        QVERIFY(again->isDirty());
        QCOMPARE(again->windowTitle(), QStringLiteral("Address Book - edit record"));
        QCOMPARE(again->titleEdit()->text(), QStringLiteral("Lee Ann"));
        QCOMPARE(again->fieldGrid()->fields().at(4).value, QStringLiteral("777"));
        QCOMPARE(again->emailBox()->toPlainText(), QStringLiteral("lee@example.org"));
        // These values were saved before and not changed since; they must come back along with the
        // changed ones.
        QVERIFY(again->birthdayBox()->isChecked());
        QCOMPARE(again->birthDate()->moment().date(), QDate(2000, 2, 29));
        QCOMPARE(again->unitBox()->currentIndex(), 1);
        QCOMPARE(again->richText()->document()->toPlainText(), QStringLiteral("Moved away. Met at the fair"));
        const QList<RecordWindow *> open = f.context.windows().openAddressEditors();
        QCOMPARE(open.size(), 2);
        // The order of the open windows is not relied on: the record that was never saved is the
        // one whose id is 0.
        auto *freshAgain = qobject_cast<AddressEditor *>(open.at(open.at(0)->recordId() == 0 ? 0 : 1)->windowObject());
        QCOMPARE(freshAgain->recordId(), 0);
        QVERIFY(freshAgain->isDirty());
        QCOMPARE(freshAgain->titleEdit()->text(), QStringLiteral("Kim"));
        QVERIFY(!freshAgain->remindBox()->isChecked());

        // Saved, the kept changes are what the row holds.
        QVERIFY(again->save(true));
        QCOMPARE(f.contacts.row(id).text(QStringLiteral("Title")), QStringLiteral("Lee Ann"));
        QVERIFY(f.contacts.fields(id).contains(QStringLiteral("Phone=777\r\n|0@3")));
        // The recovered editor kept its id, so saving updates the row it came from and adds no
        // second one.
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);

        // A damaged state opens nothing.
        RecoveredEdit damaged = kept.first();
        // Cutting the last five bytes leaves a state that can't be read to its end, so applying it
        // must report failure.
        damaged.state.chop(5);
        QVERIFY(!again->applyRecovered(damaged.state));
    }

    // A value without a field name must stop the save, with nothing written and the user taken to
    // the cell to fill in.
    void unnamedValueRefused()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        f.opener.editorOf(0);
        e->addFieldButton()->click();
        QCOMPARE(fieldCount(e), 8);
        // The added field follows the seven default ones, so its number is 7.
        setCell(e, 7, 2, QStringLiteral("orphan"));
        QVERIFY(!e->save(true));
        QCOMPARE(f.messages, QStringList{QStringLiteral("Please fill in Field name.")});
        // The refusal puts the cursor on the empty name of the offending field, ready for typing.
        QCOMPARE(e->fieldGrid()->currentField(), 7);
        QCOMPARE(e->fieldGrid()->currentIndex().column(), int(FieldGridModel::NameColumn));
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 0);
        // The changes are still unsaved, so Apply must stay available.
        QVERIFY(e->apply()->isEnabled());
    }

    // The title is built from the ticked fields until the user types another one; then the ticks
    // no longer describe it and are taken off on saving.
    void typedTitleUnticks()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->show();
        // The first name is set before the last name, yet the title reads "Lee Ann": it follows
        // the order of the fields, not of the typing.
        setCell(e, 1, 2, QStringLiteral("Ann"));
        setCell(e, 0, 2, QStringLiteral("Lee"));
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        tick(e, 3, true); // an empty field adds nothing
        tick(e, 1, false);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee"));
        tick(e, 1, true);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        // The focus event is sent to the box directly, so this part doesn't need the window to be
        // active.
        QFocusEvent focusIn(QEvent::FocusIn);
        QCoreApplication::sendEvent(e->titleEdit(), &focusIn);
        // Two spaces make this differ from the built "Lee Ann", so it counts as the user's own
        // title. It is stored as typed, and the last name's tick is stored as 0.
        e->titleEdit()->setText(QStringLiteral("Lee  Ann"));
        QVERIFY(e->save(true));
        QCOMPARE(f.contacts.fields(e->recordId()).first(), QStringLiteral("Last name=Lee\r\n|0@1"));
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("Title")), QStringLiteral("Lee  Ann"));
    }

    // Cancel must keep the window open with its changes; Yes must save the record and then close.
    void closeAsks()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QPointer<AddressEditor> guard(e);
        e->titleEdit()->setText(QStringLiteral("x"));
        f.answers = {QMessageBox::Cancel};
        // close() returns false when the window refuses to close, which is how Cancel shows here.
        QVERIFY(!e->close());
        QCOMPARE(f.messages.last(), QStringLiteral("Record was modified. Save changes?"));
        f.answers = {QMessageBox::Yes};
        QVERIFY(e->close());
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // Values longer than the boxes take are written past the editor, then shown cut, and a save
    // has to tell the user that they were cut.
    void outsizedValuesShownAndSavedCut()
    {
        // An address line of megabytes, wrapped in its box, would be laid out anew for every row.
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->titleEdit()->setText(QStringLiteral("Long"));
        QVERIFY(e->save(false));
        const qint64 id = e->recordId();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString huge(4 * LineFieldLength, QLatin1Char('e'));
        // There is only one record in the table, so the update needs no WHERE clause.
        QVERIFY(f.contacts.db.exec(QStringLiteral("UPDATE AddressBook SET Email = ?, Title = ?"),
                                   {QStringLiteral("a@b.org\n") + huge, huge}));

        QVERIFY(f.opener.openById(id));
        AddressEditor *again = f.opener.editorOf(id);
        // The cut applies to each line on its own: the short first line stays whole and only the
        // long second one is shortened.
        QCOMPARE(again->emailBox()->toPlainText(), QStringLiteral("a@b.org\n") + huge.left(ShownLineLength));
        QCOMPARE(again->titleEdit()->text(), huge.left(LineFieldLength));
        // Counting the messages first lets the check below look only at those the save produces,
        // not at any shown on opening.
        const int before = int(f.messages.size());
        again->titleEdit()->setText(QStringLiteral("Short"));
        QVERIFY(again->save(true));
        QCOMPARE(f.messages.mid(before), QStringList{storedValueCutMessage()});
        // The first address has 7 characters and the line break is 1, which makes 8, followed by
        // the long line cut to its limit.
        QCOMPARE(f.contacts.row(id).text(QStringLiteral("Email")).size(), 8 + ShownLineLength);
    }

    void birthDateOutsideTheFieldIsKept()
    {
        // A stored birth date is never replaced by a nearer one the field can hold: an old one
        // shows as it is, and one beyond the field's range is refused, never saved as the bound.
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->titleEdit()->setText(QStringLiteral("Old"));
        e->birthdayBox()->click();
        QVERIFY(e->save(false));
        const qint64 id = e->recordId();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The date is written as a serial number straight into the row, which gets round the
        // limits of the date field.
        QVERIFY(f.contacts.db.exec(QStringLiteral("UPDATE AddressBook SET Birthday = ?"),
                                   {Moment::fromDate(QDate(1700, 5, 1))->toSerial()}));

        QVERIFY(f.opener.openById(id));
        AddressEditor *again = f.opener.editorOf(id);
        QCOMPARE(again->birthDate()->moment().date(), QDate(1700, 5, 1));
        again->titleEdit()->setText(QStringLiteral("Older"));
        // Only the title was changed, so the save must put the old birth date back exactly as it
        // was.
        QVERIFY(again->save(false));
        QCOMPARE(f.contacts.row(id).moment(QStringLiteral("Birthday")).date(), QDate(1700, 5, 1));

        // The closed editor has to be gone before the record is opened again, so that the new
        // editor loads the changed row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This is the year 50, not 1950; the field can't show it.
        QVERIFY(f.contacts.db.exec(QStringLiteral("UPDATE AddressBook SET Birthday = ?"),
                                   {Moment::fromDate(QDate(50, 5, 1))->toSerial()}));
        QVERIFY(f.opener.openById(id));
        AddressEditor *third = f.opener.editorOf(id);
        third->titleEdit()->setText(QStringLiteral("Oldest"));
        // Saving is refused although only the title was changed, because the date could not be
        // written back unaltered. The row therefore still holds the year 50.
        QVERIFY(!third->save(true)); // refused with its reason, never saved as the field's bound
        QCOMPARE(f.contacts.row(id).moment(QStringLiteral("Birthday")).date(), QDate(50, 5, 1));

        // A date the user sets is stored as set.
        third->birthDate()->setMoment(Moment::fromDate(QDate(1990, 6, 2)).value());
        QVERIFY(third->save(true));
        QCOMPARE(f.contacts.row(id).moment(QStringLiteral("Birthday")).date(), QDate(1990, 6, 2));
    }

    void deletedRecordSavedAsNewOnYes()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->titleEdit()->setText(QStringLiteral("Gone"));
        QVERIFY(e->save(true));
        const qint64 id = e->recordId();
        // The row is removed behind the open editor, which still holds its old id.
        QVERIFY(f.contacts.db.exec(QStringLiteral("DELETE FROM AddressBook")));
        e->titleEdit()->setText(QStringLiteral("Back"));
        // No answer is queued, so the fixture replies No and nothing may be written.
        QVERIFY(!e->save(true)); // No
        QCOMPARE(f.messages.last(), QStringLiteral("This record was deleted. Save it as a new record?"));
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 0);
        f.answers = {QMessageBox::Yes};
        QVERIFY(e->save(true));
        // The record goes in as a new row, and the editor must take over the new id, or the next
        // save would look for the deleted one again.
        QVERIFY(e->recordId() != id);
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("Title")), QStringLiteral("Back"));
    }

    void folderAndDeleteEmptyFields()
    {
        EditorFixture f;
        // The folder starts with state 0; the first record saved in it must turn that into 1.
        const qint64 folder = f.contacts.addRow(QStringLiteral("0"), QStringLiteral("F"), QString(), QStringLiteral("0"));
        f.addressPage = true;
        AddressEditor *e = f.newEditor(folder);
        QVERIFY(e->deleteEmptyBox()->isChecked());
        // Empty fields are dropped by default, so one click switches that off and the seven fields
        // of the new record are all stored.
        e->deleteEmptyBox()->click();
        QVERIFY(e->save(true));
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("OwnerID")), QString::number(folder));
        QCOMPARE(f.contacts.row(folder).text(QStringLiteral("State")), QStringLiteral("1"));
        QCOMPARE(f.contacts.fields(e->recordId()).size(), 7);
        // The choice is remembered for later editors, both in the running program and in the
        // settings file.
        QVERIFY(!f.context.startupValues().deleteEmptyFields);
        // The default passed here is true, so a false result can only come from a value that was
        // really stored.
        QVERIFY(!f.settings.readBool(QStringLiteral("Address/DeleteFields"), true));
    }

    void fieldButtons()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        // The moves are tried at both ends of the list, where they must do nothing, and in the
        // middle, where the selection has to travel with the field.
        e->fieldGrid()->setCurrentField(0);
        e->moveUpButton()->click(); // nothing above
        QCOMPARE(nameOf(e, 0), QStringLiteral("Last name"));
        e->moveDownButton()->click();
        QCOMPARE(nameOf(e, 1), QStringLiteral("Last name"));
        QCOMPARE(e->fieldGrid()->currentField(), 1);
        e->fieldGrid()->setCurrentField(6);
        e->moveDownButton()->click(); // nothing below
        QCOMPARE(nameOf(e, 6), QStringLiteral("Address"));
        // The removed field was the last, so the selection falls back to the new last one, number
        // 5 of the six that remain.
        e->removeFieldButton()->click();
        QCOMPARE(fieldCount(e), 6);
        QCOMPARE(e->fieldGrid()->currentField(), 5);
        // The new field goes to the end and is selected, ready to be named.
        e->addFieldButton()->click();
        QCOMPARE(fieldCount(e), 7);
        QCOMPARE(e->fieldGrid()->currentField(), 6);
        QVERIFY(e->apply()->isEnabled());
    }

    // Walks the window with Tab from the title and compares the controls reached with a list
    // written in reading order.
    void tabReachesEveryControlInReadingOrder()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        e->birthdayBox()->click(); // the date and the reminder take part once a birthday is ticked
        const QList<QWidget *> chain = QList<QWidget *>()
            << e->titleEdit() << e->fieldGrid() << e->browseButton() << e->addFieldButton() << e->removeFieldButton()
            << e->moveUpButton() << e->moveDownButton() << e->emailBox() << e->webBox() << e->birthdayBox()
            << e->birthDate()->editor() << e->remindBox() << e->amountEdit()->edit() << e->unitBox()
            << e->deleteEmptyBox() << e->ok() << e->cancel() << e->apply() << e->generalTab() << e->descriptionTab();
        // Disabled controls can't take the focus, so they are left out of the expected list.
        QList<QWidget *> expected;
        for (QWidget *w : chain) {
            if (w->isEnabled())
                expected << w;
        }
        const QList<QWidget *> walked = tabWalk(e->titleEdit(), 120);
        // Names are compared first because a difference then prints something readable; comparing
        // the pointers afterwards makes sure that they are the very same widgets.
        QCOMPARE(namesOf(walked), namesOf(expected));
        QCOMPARE(walked, expected);
        QCOMPARE(dateTimeFieldsHoldingTab(e), QStringList()); // the birthday takes one Tab
    }

    // Covers moving through the grid with the arrow keys, Tab and Shift+Tab, leaving it with Ctrl,
    // and clicking its cells. The steps build on each other, so values and names set early are
    // still expected near the end.
    void gridKeys()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        FieldGrid *grid = e->fieldGrid();
        grid->setFocus();
        grid->setCurrentField(0);
        QTest::keyClick(grid, Qt::Key_Down);
        // Each field's row is followed by a thin separator row, so one press of Down has to pass
        // over it.
        QCOMPARE(grid->currentIndex().row(), FieldGridModel::rowOf(1)); // never a separator
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::ValueColumn));
        QTest::keyClick(grid, Qt::Key_Tab); // value to the next name
        QCOMPARE(grid->currentField(), 2);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        grid->setCurrentField(6, FieldGridModel::ValueColumn);
        QTest::keyClick(grid, Qt::Key_Tab); // the last value leaves for the photo's Browse, next in reading order
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->browseButton()));

        // Shift+Tab walks back, into the grid at its last value and out of it at the first name.
        const auto focus = [] { return QApplication::focusWidget(); };
        // Qt delivers Shift+Tab as its own key, Backtab, with the Shift modifier still set, so the
        // test sends both.
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(grid));
        QCOMPARE(grid->currentField(), 6);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::ValueColumn));
        grid->setCurrentField(1, FieldGridModel::ValueColumn);
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier); // value to its name
        QCOMPARE(grid->currentField(), 1);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier); // name to the field before's value
        QCOMPARE(grid->currentField(), 0);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::ValueColumn));
        // From an open cell too, committing it: a value typed on, a renamed name, the memo editor.
        const auto typeInCell = [&](const QString &text) {
            // The first letter goes to the grid and opens the cell; the others must go to the
            // editor that has just appeared. The text must therefore have at least one letter, and
            // only Latin-1 ones.
            QTest::keyClick(focus(), text.at(0).toLatin1());
            QVERIFY(grid->cellEditor());
            QTest::keyClicks(grid->cellEditor(), text.mid(1));
        };
        grid->setCurrentField(3, FieldGridModel::NameColumn);
        // F2 opens the name itself; plain typing on a named field's name would go to its value
        // instead.
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(grid->cellEditor(), QStringLiteral("Given"));
        QTest::keyClick(grid->cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!grid->cellEditor());
        QCOMPARE(grid->fields().at(3).name, QStringLiteral("Given"));
        // The name of field 3 leads back to the value of field 2, the mirror image of Tab.
        QCOMPARE(grid->currentField(), 2);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::ValueColumn));
        grid->openMemoEditor();
        QVERIFY(grid->memoEditorOpen());
        QTest::keyClicks(grid->cellEditor(), QStringLiteral("Jo"));
        QTest::keyClick(grid->cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->fields().at(2).value, QStringLiteral("Jo"));
        QCOMPARE(grid->currentField(), 2);
        // From the memo editor one step back leads from the value to its own name, as it does from
        // an ordinary cell.
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        grid->setCurrentField(0, FieldGridModel::ValueColumn);
        typeInCell(QStringLiteral("Smith"));
        QTest::keyClick(grid->cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(grid));
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Smith"));
        QCOMPARE(grid->currentField(), 0);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier); // the first name leaves for Title
        QCOMPARE(focus(), static_cast<QWidget *>(e->titleEdit()));
        // Ctrl+Tab and Ctrl+Shift+Tab leave the grid from any cell, an open one too.
        for (const bool open : {false, true}) {
            grid->setFocus();
            grid->setCurrentField(3, FieldGridModel::ValueColumn);
            QWidget *from = grid;
            if (open) {
                typeInCell(QStringLiteral("x"));
                // The editor exists only after the typing has opened it, so it is fetched here and
                // not before.
                from = grid->cellEditor();
            }
            QTest::keyClick(from, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(focus(), static_cast<QWidget *>(e->browseButton()));
            grid->setFocus();
            grid->setCurrentField(3, FieldGridModel::NameColumn);
            from = grid;
            if (open) {
                QTest::keyClick(grid, Qt::Key_F2);
                from = grid->cellEditor();
                QVERIFY(from);
            }
            // Backward, the control before the grid is the title; forward, it is the photo's
            // Browse button.
            QTest::keyClick(from, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(focus(), static_cast<QWidget *>(e->titleEdit()));
        }
        // The letter typed in the second pass was kept, so leaving with Ctrl+Tab commits the open
        // cell.
        QCOMPARE(grid->fields().at(3).value, QStringLiteral("x"));

        // Clicks on the tick, the separator column and the separator rows never make them current.
        grid->setCurrentField(3, FieldGridModel::ValueColumn);
        // Column 0 holds the tick. Clicking it sets the tick, while the current cell moves to the
        // field's name.
        const QRect tickRect = grid->visualRect(grid->fieldModel()->index(FieldGridModel::rowOf(3), 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tickRect.center());
        QVERIFY(grid->fields().at(3).asTitle);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        // The row after the field's own is its separator; clicking it must leave the current cell
        // where it was.
        const QRect separatorRow = grid->visualRect(grid->fieldModel()->index(FieldGridModel::rowOf(3) + 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, separatorRow.center());
        QCOMPARE(grid->currentField(), 3);
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::NameColumn));
        // Column 4 holds the button: the first click only makes the value current, the second
        // opens the memo editor.
        const QRect button = grid->visualRect(grid->fieldModel()->index(FieldGridModel::rowOf(3), 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(grid->currentIndex().column(), int(FieldGridModel::ValueColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
        QVERIFY(grid->memoEditorOpen());
        QVERIFY(grid->cellEditor());
        QCOMPARE(grid->cellEditor()->height(), 70);
        auto *memo = qobject_cast<QPlainTextEdit *>(grid->cellEditor());
        QVERIFY(memo);
        memo->setPlainText(QStringLiteral("line 1\nline 2"));
        grid->endEditing();
        QCOMPARE(grid->fields().at(3).value, QStringLiteral("line 1\nline 2"));
        // Two lines of text need more height than the empty value in the row above.
        QVERIFY(grid->rowHeight(FieldGridModel::rowOf(3)) > grid->rowHeight(FieldGridModel::rowOf(2)));
        // Separator rows keep their height of one pixel when the row next to them grows.
        QCOMPARE(grid->rowHeight(FieldGridModel::rowOf(3) + 1), 1);
        const int nameWidth = grid->columnWidth(FieldGridModel::NameColumn);
        // The separator column is 1 pixel wide, so dragging it to 31 adds 30 pixels. They go to
        // the name column, and the separator springs back to 1.
        grid->horizontalHeader()->resizeSection(FieldGridModel::SeparatorColumn, 31); // a drag
        QCOMPARE(grid->columnWidth(FieldGridModel::NameColumn), nameWidth + 30);
        QCOMPARE(grid->columnWidth(FieldGridModel::SeparatorColumn), 1);
        QStringList many;
        // Joining 3000 lines takes 2999 line breaks. The row's height stays limited to about the
        // size of the view, while the value itself is kept whole.
        for (int i = 0; i < 3000; ++i)
            many << QString::number(i);
        setCell(e, 4, 2, many.join(QLatin1Char('\n')));
        QVERIFY(grid->rowHeight(FieldGridModel::rowOf(4)) < grid->viewport()->height() + 200);
        QCOMPARE(grid->fields().at(4).value.count(QLatin1Char('\n')), 2999);
    }

    // Field names that begin alike ("Home Address", "Home Country") are shown whole: the name
    // column fits the widest name while the grid has room, at any window size up to half the
    // grid; a name cut in a narrower grid, or by a border the user dragged, shows whole on hover,
    // and the dragged width stays.
    void fieldNamesShownWhole_data()
    {
        // A width of 0 marks the narrow case, whose real width is worked out in the test from the
        // widest name.
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("drag");
        QTest::newRow("wide") << 900 << false;
        QTest::newRow("narrow") << 0 << false;
        QTest::newRow("dragged") << 900 << true;
    }
    void fieldNamesShownWhole()
    {
        QFETCH(int, gridWidth);
        QFETCH(bool, drag);
        FieldGrid grid;
        const QStringList names{"Home Address", "Home Country", "Phone (WORK)", "Phone (HOME)",
                                "Company department and office building"};
        QList<ContactField> fields;
        for (const QString &name : names)
            fields.append({name, QStringLiteral("x"), false});
        // The width a name needs is its text plus a margin on both sides, the focus frame's margin
        // and one pixel. Measuring with the grid's own font and style keeps the test independent
        // of the machine's fonts.
        const auto need = [&grid](const QString &name) {
            return grid.fontMetrics().horizontalAdvance(name) + 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
        };
        int widest = 0;
        for (const QString &name : names)
            widest = std::max(widest, need(name));
        // "Narrow": too little room for the widest name beside a value of the same width.
        grid.resize(gridWidth > 0 ? gridWidth : widest + 60, 300);
        // The grid must be on screen before its column widths and cell rectangles are read.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (drag)
            grid.horizontalHeader()->resizeSection(FieldGridModel::NameColumn, 60);
        grid.setFields(FieldList(fields));
        // The drag happened before the fields were set, so filling the grid must not replace the
        // user's 60 pixels. Without a drag the column fits the widest name, but takes at most half
        // the view; in the narrow case it stops exactly at that half.
        const int nameWidth = grid.columnWidth(FieldGridModel::NameColumn);
        if (drag)
            QCOMPARE(nameWidth, 60);
        else if (gridWidth > 0)
            QVERIFY2(nameWidth >= widest && nameWidth <= grid.viewport()->width() / 2,
                     qPrintable(QStringLiteral("%1 for %2").arg(nameWidth).arg(widest)));
        else
            QCOMPARE(nameWidth, grid.viewport()->width() / 2);

        // A name cut shows whole on hover; one shown whole has no tip.
        for (const QString &name : names) {
            const int field = int(names.indexOf(name));
            const QRect cell = grid.visualRect(grid.fieldModel()->index(FieldGridModel::rowOf(field), FieldGridModel::NameColumn));
            // The tooltip event is sent straight to the viewport, so the test needs neither a real
            // mouse nor the usual delay before a tip shows.
            QHelpEvent hover(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(grid.viewport(), &hover);
            // Judged for each name against the cell's real width, so one grid can hold both names
            // that are cut and names that are whole.
            const bool cut = need(name) > cell.width();
            QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), cut ? name : QString());
            QToolTip::hideText();
        }
        // Wider again: the fitted column grows back to the widest name.
        if (!drag && gridWidth == 0) {
            // Half of this width is the widest name plus 50 pixels, which leaves room for the
            // grid's frame.
            grid.resize(2 * widest + 100, 300);
            // Retried for a while, in case the new width is taken over only once the event loop
            // has run.
            QTRY_VERIFY(grid.columnWidth(FieldGridModel::NameColumn) >= widest);
        }
    }

    // Tab in an open cell editor commits and steps like Tab on the grid (Shift+Tab, which steps
    // back: gridKeys); typing on a current value replaces its text, and typing on a named field's
    // name goes to its value.
    void gridTypingAndTab()
    {
        const int key = Qt::Key_Tab;
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        FieldGrid *grid = e->fieldGrid();
        // The focus is looked up for each letter: the first one goes to the grid and opens a cell
        // editor, and the rest have to follow the focus into it.
        auto type = [](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        auto press = [key] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        };
        // Checks the field and the column together, as a step may get one right and the other
        // wrong.
        auto cellIs = [grid](int field, int column) {
            return grid->currentField() == field && grid->currentIndex().column() == column;
        };
        clickLastName(grid);
        QVERIFY(cellIs(0, FieldGridModel::ValueColumn));
        type(QStringLiteral("Lee"));
        QVERIFY(grid->cellEditor());
        press();
        QVERIFY(!grid->cellEditor());
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Lee"));
        QVERIFY(cellIs(1, FieldGridModel::NameColumn));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        // Typed on the name that Tab reached, the keys fill the value; the label stays.
        type(QStringLiteral("Ann"));
        QVERIFY(cellIs(1, FieldGridModel::ValueColumn));
        press(); // the value to the next field's name
        QCOMPARE(nameOf(e, 1), QStringLiteral("First name"));
        QCOMPARE(grid->fields().at(1).value, QStringLiteral("Ann"));
        QVERIFY(cellIs(2, FieldGridModel::NameColumn));
        // A name changes when asked for.
        QTest::keyClick(grid, Qt::Key_F2);
        type(QStringLiteral("Given"));
        press(); // name to the value of the same field
        QCOMPARE(nameOf(e, 2), QStringLiteral("Given"));
        QVERIFY(cellIs(2, FieldGridModel::ValueColumn));

        // The old text is replaced, never prepended to.
        grid->setCurrentField(0, FieldGridModel::ValueColumn);
        type(QStringLiteral("Ann"));
        press();
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Ann"));
        QVERIFY(cellIs(1, FieldGridModel::NameColumn));

        // The memo editor keeps the old text; Tab leaves it the same way.
        grid->setCurrentField(2, FieldGridModel::ValueColumn);
        // Set on the model directly, so no cell editor opens and the memo editor below starts with
        // "Jo" in it.
        grid->fieldModel()->setData(grid->currentIndex(), QStringLiteral("Jo"), Qt::EditRole);
        grid->openMemoEditor();
        QVERIFY(grid->memoEditorOpen());
        // Selected text would be replaced by the first letter typed. With no selection and the
        // cursor moved to the end, "hn" makes "John".
        QVERIFY(!qobject_cast<QPlainTextEdit *>(grid->cellEditor())->textCursor().hasSelection());
        qobject_cast<QPlainTextEdit *>(grid->cellEditor())->moveCursor(QTextCursor::End);
        type(QStringLiteral("hn"));
        press();
        QCOMPARE(grid->fields().at(2).value, QStringLiteral("John"));
        QVERIFY(cellIs(3, FieldGridModel::NameColumn));

        grid->setCurrentField(6, FieldGridModel::ValueColumn);
        type(QStringLiteral("Main St"));
        press(); // the last value leaves for the photo's Browse, next in reading order
        QCOMPARE(grid->fields().at(6).value, QStringLiteral("Main St"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->browseButton()));

        // A new field has no name to lose: typing names it.
        e->addFieldButton()->click();
        // Adding a field puts the cursor on its empty name, so typing can begin at once.
        QVERIFY(cellIs(7, FieldGridModel::NameColumn));
        type(QStringLiteral("Mobile"));
        press();
        QCOMPARE(nameOf(e, 7), QStringLiteral("Mobile"));
        // The letters went to the name, so the value must still be empty.
        QCOMPARE(grid->fields().at(7).value, QString());
    }

    // A click from an open cell into another box ends the cell with its text kept, and the keys
    // typed next go into the box clicked, not into a new edit of the cell.
    void clickElsewhereTakesTheTyping_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("E-mail") << 0;
        QTest::newRow("Internet") << 1;
        QTest::newRow("Title") << 2;
    }
    void clickElsewhereTakesTheTyping()
    {
        QFETCH(int, target);
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        FieldGrid *grid = e->fieldGrid();
        clickLastName(grid);
        // The first letter opens the cell; the rest of the name is sent to its editor below.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("F"));
        QVERIFY(grid->cellEditor());
        QTest::keyClicks(grid->cellEditor(), QStringLiteral("ischer"));

        QWidget *box = target == 0 ? static_cast<QWidget *>(e->emailBox())
                       : target == 1 ? static_cast<QWidget *>(e->webBox())
                                     : static_cast<QWidget *>(e->titleEdit());
        // The two multi-line boxes take mouse events in their viewport, while the title is a plain
        // line edit that takes them itself.
        QWidget *clicked = target == 2 ? box : static_cast<QPlainTextEdit *>(box)->viewport();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(!grid->cellEditor());
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Fischer"));

        // The keys go to whatever holds the focus, not to the box by name, so a focus that jumped
        // back to the grid would show up here.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("anna@example.org"));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(!grid->cellEditor());
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Fischer"));
        const QString typed = target == 0   ? e->emailBox()->toPlainText()
                              : target == 1 ? e->webBox()->toPlainText()
                                            : e->titleEdit()->text();
        QVERIFY2(typed.contains(QStringLiteral("anna@example.org")), qPrintable(typed));

        // Tab out of a cell still walks on from the grid.
        grid->setFocus();
        grid->setCurrentField(0, FieldGridModel::ValueColumn);
        // Without Shift the K key types a small k, which replaces "Fischer".
        QTest::keyClick(grid, Qt::Key_K);
        QVERIFY(grid->cellEditor());
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("k"));
    }

    // Another window taking the keyboard (a click on it, Alt+Tab, a reminder's button) leaves
    // the cell being typed in as it was: back in the window, the keys go on where they were.
    void aWindowSwitchKeepsTheCellOpen_data()
    {
        // The test runs once with the editor that typing opens in the cell and once with the
        // larger memo editor.
        QTest::addColumn<bool>("memo");
        QTest::newRow("in-place") << false;
        QTest::newRow("memo") << true;
    }
    void aWindowSwitchKeepsTheCellOpen()
    {
        QFETCH(bool, memo);
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        FieldGrid *grid = e->fieldGrid();
        clickLastName(grid);
        if (memo)
            grid->openMemoEditor();
        else
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("M"));
        QVERIFY(grid->cellEditor());
        // Either way the cell now reads "Muster": the in-place case already has its M from the key
        // that opened it.
        QTest::keyClicks(grid->cellEditor(), memo ? QStringLiteral("Muster") : QStringLiteral("uster"));
        // The pointer turns null if the editor is deleted, so one that was closed and opened again
        // can't pass for the same.
        const QPointer<QWidget> cell = grid->cellEditor();

        QLineEdit other;
        other.resize(200, 50);
        QVERIFY(showActive(&other));
        QVERIFY(cell && grid->cellEditor() == cell);
        // The value is still empty in the model: the switch must not commit the half-typed text.
        QCOMPARE(grid->fields().at(0).value, QString());

        QVERIFY(showActive(e));
        QVERIFY(cell && grid->cellEditor() == cell);
        QCOMPARE(QApplication::focusWidget(), cell.data());
        // "mann" has to continue the text after "Muster". Had the cell been opened anew or its
        // text selected, the result would not be "Mustermann".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mann"));
        // A click inside the same window does end the cell, unlike the switch to another window.
        QTest::mouseClick(e->emailBox()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!grid->cellEditor());
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Mustermann"));
    }

    // Ctrl+V on a cell not being edited opens it as a typed letter does: the paste replaces the
    // value, and on a named field's name goes to its value.
    void pasteOnASelectedCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("value") << int(FieldGridModel::ValueColumn);
        QTest::newRow("name") << int(FieldGridModel::NameColumn);
    }
    void pasteOnASelectedCell()
    {
        QFETCH(int, column);
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        // An old value is needed to show that the paste replaces it and is not added to it.
        setCell(e, 0, 2, QStringLiteral("Old"));
        FieldGrid *grid = e->fieldGrid();
        const QString name = nameOf(e, 0);
        grid->setFocus();
        grid->setCurrentField(0, column);
        QApplication::clipboard()->setText(QStringLiteral("Mekong Trading Co."));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(grid->cellEditor());
        // The paste leaves the cell open, so it is ended here to bring the text into the model.
        grid->endEditing();
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Mekong Trading Co."));
        // Starting on the name must leave the label alone, because the pasted text goes to the
        // value.
        QCOMPARE(nameOf(e, 0), name);
    }

    // Escape works in two steps: it first ends an open cell, and only the next press tries to
    // close the window.
    void escapeEndsTheCellFirst()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        FieldGrid *grid = e->fieldGrid();
        clickLastName(grid);
        for (const char c : {'K', 'e', 'y'})
            QTest::keyClick(QApplication::focusWidget(), c);
        QVERIFY(grid->cellEditor());
        // Esc ends the cell: the typed text is a change of the record, and the window stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(e->isVisible());
        QVERIFY(!grid->cellEditor());
        // The typed text is kept, not thrown away as Escape does in many other editors.
        QCOMPARE(grid->fields().at(0).value, QStringLiteral("Key"));
        QVERIFY(e->apply()->isEnabled());
        QVERIFY(f.messages.isEmpty());
        // The next Esc asks as for any change.
        f.answers = {QMessageBox::Cancel};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.messages, QStringList{QStringLiteral("Record was modified. Save changes?")});
        QVERIFY(e->isVisible());

        // Closing with a cell still being typed in asks too.
        grid->setCurrentField(1, FieldGridModel::ValueColumn);
        // Opens the cell without typing, so the close below has to deal with an editor that is
        // still open.
        grid->edit(grid->currentIndex());
        QVERIFY(grid->cellEditor());
        f.answers = {QMessageBox::Yes};
        QVERIFY(e->close());
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);
    }

    void snoozeAndFilled()
    {
        EditorFixture f;
        // A record made from a card has four fields, with the last name third, unlike the seven of
        // an ordinary new one.
        ContactRecord card = ContactRecord::cardRecord(&f.options, QDate(2027, 2, 20));
        QCOMPARE(card.fields.count(), 4);
        QCOMPARE(card.fields.at(2).name, QStringLiteral("Last name"));
        QCOMPARE(card.fields.buildTitle(), QString());
        // A fifth field is added without a title tick, so the title set by hand below does not
        // depend on it.
        card.fields.append({QStringLiteral("Phone"), QStringLiteral("555"), false});
        card.remindTicked = false;
        card.title = QStringLiteral("From a card");
        AddressEditor *e = f.opener.openFilled(card);
        // A record opened already filled in has never been stored, so it counts as changed from
        // the start.
        QVERIFY(e->apply()->isEnabled());
        QCOMPARE(fieldCount(e), 5);
        QVERIFY(e->save(true));
        const qint64 id = e->recordId();
        QVERIFY(!e->remindBox()->isChecked());
        // The snooze reaches the editor that is already open for this id: it ticks the birthday
        // and the reminder there and leaves the change unsaved.
        f.opener.applySnooze(id);
        QVERIFY(e->birthdayBox()->isChecked());
        QVERIFY(e->remindBox()->isChecked());
        QVERIFY(e->amountEdit()->isEnabled());
        QVERIFY(e->apply()->isEnabled());
        QVERIFY(e->currentRecord().snoozed);
    }

    void photo()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        // The fixture's picture path is still empty, which stands for a cancelled dialog.
        e->browseButton()->click(); // cancelled: still a change
        QVERIFY(e->apply()->isEnabled());
        QVERIFY(e->photoBox()->isEmpty());

        const QString picture = f.dir.filePath(QStringLiteral("p.png"));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(picture));
        f.pictureToChoose = picture;
        e->browseButton()->click();
        QVERIFY(!e->photoBox()->isEmpty());
        QVERIFY(e->save(true));
        QImage stored;
        QVERIFY(stored.loadFromData(f.contacts.row(e->recordId()).blob(QStringLiteral("Photo")), "PNG"));
        // The 300 x 200 picture is stored as a PNG of exactly 79 x 93 pixels, whatever its own
        // shape.
        QCOMPARE(stored.size(), QSize(79, 93));

        const QString damaged = f.dir.filePath(QStringLiteral("bad.png"));
        QFile bad(damaged);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no picture");
        // Closed before the editor reads the file, so that the bytes are really on disk.
        bad.close();
        f.pictureToChoose = damaged;
        e->browseButton()->click();
        QCOMPARE(f.messages.last(), QStringLiteral("The picture %1 could not be loaded.").arg(damaged));
        // A picture that fails to load must not take away the one already shown.
        QVERIFY(e->photoBox()->showsPicture());

        e->photoBox()->deleteButton()->click();
        QVERIFY(e->photoBox()->isEmpty());
        QVERIFY(e->save(true));
        // A deleted photo is stored as NULL, not as an empty value.
        QVERIFY(f.contacts.row(e->recordId()).isNull(QStringLiteral("Photo")));

        // A stored value that is no picture shows empty and goes back unchanged.
        QVERIFY(f.contacts.db.exec(QStringLiteral("UPDATE AddressBook SET Photo = ?"), {QByteArray("junk")}));
        const qint64 id = e->recordId();
        QVERIFY(e->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.opener.openById(id));
        AddressEditor *again = f.opener.editorOf(id);
        QVERIFY(!again->photoBox()->showsPicture());
        // The title is changed only to give the save something to do; the photo itself is not
        // touched.
        again->titleEdit()->setText(QStringLiteral("t"));
        QVERIFY(again->save(true));
        QCOMPARE(f.contacts.row(id).blob(QStringLiteral("Photo")), QByteArray("junk"));

        // A stored 16,000 x 16,000 picture of a few hundred KB is not decoded at all.
        const QByteArray bomb = PngFixture::zeroRows(16000, 16000, 16000);
        QVERIFY(f.contacts.db.exec(QStringLiteral("UPDATE AddressBook SET Photo = ?"), {bomb}));
        QVERIFY(again->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.opener.openById(id));
        QVERIFY(!f.opener.editorOf(id)->photoBox()->showsPicture());
    }

    void birthdayTicks()
    {
        EditorFixture f;
        // Set before the editor is created, because the option decides how a new record's reminder
        // starts out.
        f.options.addressBookView.defaultReminder = false;
        AddressEditor *e = f.newEditor();
        QVERIFY(!e->birthDate()->isEnabled());
        QVERIFY(!e->remindBox()->isEnabled());
        QVERIFY(!e->remindBox()->isChecked());
        e->birthdayBox()->click();
        // Ticking the birthday switches the reminder on even though the option has it off by
        // default.
        QVERIFY(e->remindBox()->isChecked() && e->remindBox()->isEnabled());
        QVERIFY(e->amountEdit()->isEnabled() && e->unitBox()->isEnabled() && e->alarmButton()->isEnabled());
        e->birthdayBox()->click();
        // Taking the birthday away only disables the reminder; its tick is kept for when the
        // birthday comes back.
        QVERIFY(e->remindBox()->isChecked());
        QVERIFY(!e->remindBox()->isEnabled());
        QVERIFY(!e->amountEdit()->isEnabled() && !e->alarmButton()->isEnabled());
        e->birthdayBox()->click();
        QVERIFY(e->save(true));
        e->alarmButton()->click(); // no dialog answers: still a change
        QVERIFY(e->apply()->isEnabled());
    }

    void typedBirthDate_data()
    {
        // An invalid stored date in a row means that the typed text has to be refused.
        QTest::addColumn<QString>("keys");
        // "return": Return in the field, twice when refused; "description ok": the Description
        // page shown, then OK.
        QTest::addColumn<QString>("save");
        // Invalid: refused, nothing saved.
        QTest::addColumn<QDate>("stored");
        QTest::newRow("two-digit year") << "05/17/87" << "return" << QDate(1987, 5, 17);
        QTest::newRow("four-digit year") << "05/17/1987" << "return" << QDate(1987, 5, 17);
        QTest::newRow("three digits of a year") << "05/17/198" << "return" << QDate();
        QTest::newRow("three digits, Description page, OK") << "05/17/198" << "description ok" << QDate();
    }

    // A birth date typed with the keyboard (en_US): saved as typed, or refused every time with
    // nothing saved, the text typed still shown on its page.
    void typedBirthDate()
    {
        QFETCH(QString, keys);
        QFETCH(QString, save);
        QFETCH(QDate, stored);
        // A default-constructed QLocale is a copy of the current default, kept so that it can be
        // put back.
        const QLocale before;
        // Set before the editor is created, so its date field takes month, day and year in that
        // order. The guard below restores the old locale even when a check ends the test early.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(showActive(e));
        setCell(e, 0, 2, QStringLiteral("Lee"));
        e->birthdayBox()->click();
        QDateTimeEdit *edit = e->birthDate()->editor();
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, keys);
        // Remembered as the field shows it after the typing, so the end of the test can tell
        // whether a refusal altered it.
        const QString typed = edit->text();
        if (save == QLatin1String("return")) {
            QTest::keyClick(edit, Qt::Key_Return);
            // The second Return shows that the refusal holds, and that an incomplete date is not
            // quietly accepted the next time.
            if (!stored.isValid())
                QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // Changing to the other page hides the date field, so the refusal has to come from OK
            // and not from leaving the field by Return.
            QTest::mouseClick(e->descriptionTab(), Qt::LeftButton);
            QVERIFY(!edit->isVisible());
            QTest::mouseClick(e->ok(), Qt::LeftButton);
            QTest::mouseClick(e->ok(), Qt::LeftButton);
        }
        if (stored.isValid()) {
            QCOMPARE(f.changed.size(), 1);
            QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);
            const qint64 id = e->recordId();
            QCOMPARE(f.contacts.row(id).moment(QStringLiteral("Birthday")).date(), stored);
            return;
        }
        QCOMPARE(f.changed.size(), 0);
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 0);
        QVERIFY(e->isVisible());
        // The refusal brings back the page with the date, puts the focus in it and leaves the
        // typed text there in red for correcting.
        QVERIFY(edit->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->findChild<QLineEdit *>()->palette().color(QPalette::Text), QColor(Qt::red));
    }

    // Each line of a box becomes an entry in its menu, and choosing an entry hands an address to
    // the shell, which records it here.
    void addressMenus()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->emailButton()->click(); // an empty box: no menu
        QVERIFY(!e->addressMenu());
        QCOMPARE(e->emailButton()->cursor().shape(), Qt::ArrowCursor);
        e->emailBox()->setPlainText(QStringLiteral("x@y.z?attach=f\nann@example.org"));
        e->webBox()->setPlainText(QStringLiteral("HTTP://a\nfile:///etc/passwd\na.org"));
        // The pointing hand shows that the button has something to open; with an empty box it
        // stays an arrow.
        QCOMPARE(e->emailButton()->cursor().shape(), Qt::PointingHandCursor);
        e->emailButton()->click();
        QVERIFY(e->addressMenu());
        QList<QAction *> items = e->addressMenu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->text(), QStringLiteral("x@y.z?attach=f"));
        for (QAction *a : items)
            a->trigger();
        e->addressMenu()->close();
        e->webButton()->click();
        items = e->addressMenu()->actions();
        QCOMPARE(items.size(), 3);
        for (QAction *a : items)
            a->trigger();
        e->addressMenu()->close();
        QStringList opened;
        for (const QUrl &u : f.shell.urls)
            opened << u.toString(QUrl::FullyEncoded);
        // The mail query cannot add headers; a file link is not opened.
        QCOMPARE(opened, (QStringList{"mailto:x@y.z%3Fattach=f", "mailto:ann@example.org", "http://a",
                                      "http://a.org"}));
    }

    void amountCheck()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->birthdayBox()->click();
        e->amountEdit()->edit()->setText(QStringLiteral("7"));
        QCOMPARE(e->amountEdit()->position(), 7);
        // Clearing the box is refused with a message, and the last valid amount, 7, is put back.
        e->amountEdit()->edit()->setText(QString());
        QCOMPARE(f.messages.last(), QStringLiteral("Invalid input value. Please enter a value between 0 and 100."));
        QCOMPARE(e->amountEdit()->edit()->text(), QStringLiteral("7"));
        QVERIFY(e->apply()->isEnabled());
    }
};

// Supplies the main function, which creates the application and runs the test class. The generated
// moc file is included at the end because it needs the complete class, which is defined in this
// source file and not in a header.
QTEST_MAIN(TestAddressEditor)
#include "shell/databasemessages.h"
#include "tst_addresseditor.moc"
