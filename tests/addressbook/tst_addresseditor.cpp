#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/numericedit.h"
#include "editorfixture.h"
#include "richtext/ui/richtextview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

void setCell(AddressEditor *e, int row, int column, const QString &text)
{
    e->fieldGrid()->item(row, column)->setText(text);
}

void tick(AddressEditor *e, int row, bool on)
{
    e->fieldGrid()->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Lee Ann, born 29 Feb 2000, reminded a week before, with a description.
void fillLeeAnn(AddressEditor *e)
{
    setCell(e, 0, 2, QStringLiteral("Lee"));
    setCell(e, 1, 2, QStringLiteral("Ann"));
    setCell(e, 4, 2, QStringLiteral("555"));
    e->birthdayBox()->click();
    e->birthDate()->setMoment(Moment::fromDate(QDate(2000, 2, 29)).value());
    e->amountEdit()->edit()->setText(QStringLiteral("1"));
    e->unitBox()->setCurrentIndex(1);
    QTextCursor(e->richText()->document()).insertText(QStringLiteral("Met at the fair"));
}

} // namespace

class TestAddressEditor : public QObject
{
    Q_OBJECT

private slots:
    void newRecordSavedAndReopened()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Address Book - add new record"));
        QVERIFY(!e->apply()->isEnabled());
        QCOMPARE(e->fieldGrid()->rowCount(), 7);
        QVERIFY(e->minimumSize().width() >= 528 && e->minimumSize().height() >= 392);
        fillLeeAnn(e);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        QVERIFY(e->remindBox()->isChecked()); // ticking the birthday ticks the reminder
        QVERIFY(e->apply()->isEnabled());

        QVERIFY(e->save(true));
        QCOMPARE(e->windowTitle(), QStringLiteral("Address Book - edit record"));
        QVERIFY(!e->apply()->isEnabled());
        const qint64 id = e->recordId();
        QVERIFY(id > 0);
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(f.reminders.size(), 1);
        const Row row = f.contacts.row(id);
        QCOMPARE(row.text(QStringLiteral("Title")), QStringLiteral("Lee Ann"));
        QCOMPARE(row.moment(QStringLiteral("Remind")).toString(), QStringLiteral("2027-02-22 08:00:00.546"));
        QVERIFY(!row.blob(QStringLiteral("Description")).isEmpty());
        QCOMPARE(f.contacts.fields(id), (QStringList{"Last name=Lee\r\n|1@1", "First name=Ann\r\n|1@2",
                                                     "Phone=555\r\n|0@3"}));

        // Apply then OK: still one row.
        setCell(e, 2, 2, QStringLiteral("M"));
        QPointer<AddressEditor> guard(e);
        QVERIFY(e->save(false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);

        QVERIFY(f.opener.openById(id));
        AddressEditor *again = f.opener.editorOf(id);
        QVERIFY(again);
        QCOMPARE(again->windowTitle(), QStringLiteral("Address Book - edit record"));
        QCOMPARE(again->titleEdit()->text(), QStringLiteral("Lee Ann M"));
        QCOMPARE(again->fieldGrid()->rowCount(), 4);
        QVERIFY(again->birthdayBox()->isChecked());
        QCOMPARE(again->birthDate()->moment().date(), QDate(2000, 2, 29));
        QCOMPARE(again->amountEdit()->position(), 1);
        QCOMPARE(again->unitBox()->currentIndex(), 1);
        QVERIFY(again->richText()->document()->toPlainText().contains(QStringLiteral("fair")));
        QVERIFY(!again->apply()->isEnabled());

        // A second opening raises the open editor.
        QVERIFY(f.opener.openById(id));
        QCOMPARE(f.context.windows().openAddressEditors().size(), 1);
        QVERIFY(!f.opener.openById(id + 100));
    }

    void unnamedValueRefused()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        f.opener.editorOf(0);
        e->addFieldButton()->click();
        QCOMPARE(e->fieldGrid()->rowCount(), 8);
        setCell(e, 7, 2, QStringLiteral("orphan"));
        QVERIFY(!e->save(true));
        QCOMPARE(f.messages, QStringList{QStringLiteral("Please fill in Field name.")});
        QCOMPARE(e->fieldGrid()->currentRow(), 7);
        QCOMPARE(e->fieldGrid()->currentColumn(), 1);
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 0);
        QVERIFY(e->apply()->isEnabled());
    }

    void typedTitleUnticks()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->show();
        setCell(e, 1, 2, QStringLiteral("Ann"));
        setCell(e, 0, 2, QStringLiteral("Lee"));
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        tick(e, 3, true); // an empty field adds nothing
        tick(e, 1, false);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee"));
        tick(e, 1, true);
        QCOMPARE(e->titleEdit()->text(), QStringLiteral("Lee Ann"));
        QFocusEvent focusIn(QEvent::FocusIn);
        QCoreApplication::sendEvent(e->titleEdit(), &focusIn);
        e->titleEdit()->setText(QStringLiteral("Lee  Ann"));
        QVERIFY(e->save(true));
        QCOMPARE(f.contacts.fields(e->recordId()).first(), QStringLiteral("Last name=Lee\r\n|0@1"));
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("Title")), QStringLiteral("Lee  Ann"));
    }

    void closeAsks()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        QPointer<AddressEditor> guard(e);
        e->titleEdit()->setText(QStringLiteral("x"));
        f.answers = {QMessageBox::Cancel};
        QVERIFY(!e->close());
        QCOMPARE(f.messages.last(), QStringLiteral("Record was modified. Save changes?"));
        f.answers = {QMessageBox::Yes};
        QVERIFY(e->close());
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void deletedRecordSavedAsNewOnYes()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->titleEdit()->setText(QStringLiteral("Gone"));
        QVERIFY(e->save(true));
        const qint64 id = e->recordId();
        QVERIFY(f.contacts.db.exec(QStringLiteral("DELETE FROM AddressBook")));
        e->titleEdit()->setText(QStringLiteral("Back"));
        QVERIFY(!e->save(true)); // No
        QCOMPARE(f.messages.last(), QStringLiteral("This record was deleted. Save it as a new record?"));
        QCOMPARE(f.contacts.count(QStringLiteral("AddressBook")), 0);
        f.answers = {QMessageBox::Yes};
        QVERIFY(e->save(true));
        QVERIFY(e->recordId() != id);
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("Title")), QStringLiteral("Back"));
    }

    void folderAndDeleteEmptyFields()
    {
        EditorFixture f;
        const qint64 folder = f.contacts.addRow(QStringLiteral("0"), QStringLiteral("F"), QString(), QStringLiteral("0"));
        f.addressPage = true;
        AddressEditor *e = f.newEditor(folder);
        QVERIFY(e->deleteEmptyBox()->isChecked());
        e->deleteEmptyBox()->click();
        QVERIFY(e->save(true));
        QCOMPARE(f.contacts.row(e->recordId()).text(QStringLiteral("OwnerID")), QString::number(folder));
        QCOMPARE(f.contacts.row(folder).text(QStringLiteral("State")), QStringLiteral("1"));
        QCOMPARE(f.contacts.fields(e->recordId()).size(), 7);
        QVERIFY(!f.context.startupValues().deleteEmptyFields);
        QVERIFY(!f.settings.readBool(QStringLiteral("Address/DeleteFields"), true));
    }

    void fieldButtons()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->fieldGrid()->setCurrentCell(0, 1);
        e->moveUpButton()->click(); // nothing above
        QCOMPARE(e->fieldGrid()->item(0, 1)->text(), QStringLiteral("Last name"));
        e->moveDownButton()->click();
        QCOMPARE(e->fieldGrid()->item(1, 1)->text(), QStringLiteral("Last name"));
        QCOMPARE(e->fieldGrid()->currentRow(), 1);
        e->fieldGrid()->setCurrentCell(6, 1);
        e->removeFieldButton()->click();
        QCOMPARE(e->fieldGrid()->rowCount(), 6);
        QCOMPARE(e->fieldGrid()->currentRow(), 5);
    }

    void snoozeAndFilled()
    {
        EditorFixture f;
        ContactRecord card = ContactRecord::newRecord(&f.options, QDate(2027, 2, 20));
        card.remindTicked = false;
        card.title = QStringLiteral("From a card");
        AddressEditor *e = f.opener.openFilled(card);
        QVERIFY(e->apply()->isEnabled());
        QVERIFY(e->save(true));
        const qint64 id = e->recordId();
        QVERIFY(!e->remindBox()->isChecked());
        f.opener.applySnooze(id);
        QVERIFY(e->birthdayBox()->isChecked());
        QVERIFY(e->remindBox()->isChecked());
        QVERIFY(e->amountEdit()->isEnabled());
        QVERIFY(e->apply()->isEnabled());
        QVERIFY(e->currentRecord().snoozed);
    }

    void amountCheck()
    {
        EditorFixture f;
        AddressEditor *e = f.newEditor();
        e->birthdayBox()->click();
        e->amountEdit()->edit()->setText(QStringLiteral("7"));
        QCOMPARE(e->amountEdit()->position(), 7);
        e->amountEdit()->edit()->setText(QString());
        QCOMPARE(f.messages.last(), QStringLiteral("Invalid input value. Please enter a value between 0 and 100."));
        QCOMPARE(e->amountEdit()->edit()->text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestAddressEditor)
#include "tst_addresseditor.moc"
