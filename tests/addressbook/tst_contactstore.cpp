/*
 * Checks how a contact is written to and read back from the AddressBook and AddressBookFields
 * tables, and how custom titles are rebuilt over many rows. Each test gets a fresh database from
 * init(), saves a variation of the sample record through ContactStore::save(), then looks at the
 * raw rows through ContactsDb, so a mistake shared by save and read would still show. Time comes
 * in through SaveOptions::now, which keeps the reminder dates fixed. Some tests change rows or add
 * a trigger by SQL between two saves to reach states that a plain save does not produce.
 */
#include "addressbook/contactrecord.h"
#include "addressbook/customtitlerule.h"

#include "contactsdb.h"

#include <QTest>

namespace {

Moment at(int y, int m, int d, int h = 0)
{
    return Moment::fromDateTime(QDate(y, m, d), QTime(h, 0)).value();
}

// The example of a new record: Lee Ann, born 29 Feb 2000, reminded a week before.
ContactRecord leeAnn()
{
    // The new record brings its own list of seven named fields, and the values are set by
    // position: 0 is the last name, 1 the first name, 2 the middle name and 4 the phone. Tests
    // that call setValue() or append() depend on this order.
    ContactRecord r = ContactRecord::newRecord(nullptr, QDate(2027, 2, 20));
    r.fields.setValue(0, QStringLiteral("Lee"));
    r.fields.setValue(1, QStringLiteral("Ann"));
    r.fields.setValue(4, QStringLiteral("555"));
    // The title is built from the fields, so it has to come after the setValue() calls. A later
    // change to a field does not change r.title by itself.
    r.title = r.fields.buildTitle();
    r.description = QByteArray("doc");
    r.birthdayTicked = true;
    r.birthDate = QDate(2000, 2, 29);
    r.remindTicked = true;
    r.amount = 1;
    r.weeks = true;
    return r;
}

// Save options with the clock held at 20 February 2027, 10:00. That is two days before the
// reminder of the sample record, so the reminder still lies ahead.
ContactStore::SaveOptions at20Feb()
{
    ContactStore::SaveOptions o;
    o.now = at(2027, 2, 20, 10);
    return o;
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function, and for each data row too,
// so no test sees rows, triggers or settings left by another.
class TestContactStore : public QObject
{
    Q_OBJECT

private:
    ContactsDb *m_db = nullptr;
    // Usable only between init() and cleanup(), as m_db is null outside them.
    Database &db() { return m_db->db; }

private slots:
    void init()
    {
        m_db = new ContactsDb;
        // When this fails in init(), Qt Test skips the test function, so no test runs on a
        // database that did not open.
        QVERIFY(m_db->open());
    }
    void cleanup()
    {
        // cleanup() also runs after a failed check has left a test early, so the database is freed
        // in that case too.
        delete m_db;
        m_db = nullptr;
    }

    void newRecordRoundTrip()
    {
        const ContactRecord r = leeAnn();
        QCOMPARE(r.title, QStringLiteral("Lee Ann"));
        const ContactSaveResult saved = ContactStore::save(db(), r, at20Feb());
        QCOMPARE(saved.outcome, ContactSaveResult::Saved);
        QCOMPARE(m_db->count(QStringLiteral("AddressBook")), 1);
        // The row is read column by column here, apart from ContactStore::read(), to pin down the
        // stored form itself.
        const Row row = m_db->row(saved.id);
        QCOMPARE(row.text(QStringLiteral("Type")), QStringLiteral("1"));
        QVERIFY(row.isNull(QStringLiteral("OwnerID")));
        QCOMPARE(row.text(QStringLiteral("Title")), QStringLiteral("Lee Ann"));
        // 2027 has no 29 February, so the birthday counts as 1 March. One week before that is 22
        // February, at 08:00.
        QCOMPARE(row.moment(QStringLiteral("Remind")).toString(), QStringLiteral("2027-02-22 08:00:00.546"));
        QCOMPARE(row.moment(QStringLiteral("Birthday")), at(2000, 2, 29));
        QCOMPARE(row.text(QStringLiteral("Remind_Check")), QStringLiteral("Y"));
        QCOMPARE(row.text(QStringLiteral("Remind_Again")), QStringLiteral("N"));
        QCOMPARE(row.text(QStringLiteral("Remind_Before_Val")), QStringLiteral("1"));
        QVERIFY(row.isNull(QStringLiteral("Photo")));
        QVERIFY(row.isNull(QStringLiteral("CustomTitle"))); // no custom-title fields chosen
        // Each text is name=value|title mark@position. A value with text ends in CR LF. The four
        // empty fields are left out and the rest numbered without gaps, so Phone moves from index
        // 4 in the record to position 3.
        QCOMPARE(m_db->fields(saved.id), (QStringList{"Last name=Lee\r\n|1@1", "First name=Ann\r\n|1@2",
                                                      "Phone=555\r\n|0@3"}));

        auto reread = ContactStore::read(db(), saved.id, QDate(2027, 2, 20), QString(), false);
        // Two things can go wrong and are told apart: the query failed, or it worked and found no
        // such row.
        QVERIFY(!reread.failed() && reread->has_value());
        ContactRecord expected = r;
        expected.id = saved.id;
        // The reread record has only the three stored fields, without the line ends that storage
        // adds. The last member of each entry is the title mark. Apart from the id and this list,
        // the record must equal the one saved.
        expected.fields = FieldList({{"Last name", "Lee", true}, {"First name", "Ann", true}, {"Phone", "555", false}});
        QCOMPARE(**reread, expected);
    }

    void emptyFieldsKeptWhenAsked()
    {
        ContactRecord r = leeAnn();
        ContactStore::SaveOptions o = at20Feb();
        o.deleteEmptyFields = false;
        const ContactSaveResult saved = ContactStore::save(db(), r, o);
        // Three filled and four empty fields make seven rows.
        QCOMPARE(m_db->fields(saved.id).size(), 7);
        // An empty value gets no CR LF, unlike a filled one, and the field keeps its title mark
        // and its place in the list.
        QCOMPARE(m_db->fields(saved.id).at(2), QStringLiteral("Middle name=|1@3"));
    }

    void unnamedValueRefused()
    {
        ContactRecord r = leeAnn();
        r.fields.append({QString(), QStringLiteral("orphan"), false});
        r.fields.append({QString(), QString(), false}); // neither: dropped silently
        const ContactSaveResult refused = ContactStore::save(db(), r, at20Feb());
        QCOMPARE(refused.outcome, ContactSaveResult::UnnamedValue);
        // The row is a zero-based index: the record starts with fields 0 to 6, so the first
        // appended one is 7. A caller can use it to point at the offending line.
        QCOMPARE(refused.row, 7);
        // The refusal must come before anything is written, so neither table has a row.
        QCOMPARE(m_db->count(QStringLiteral("AddressBook")), 0);
        QCOMPARE(m_db->count(QStringLiteral("AddressBookFields")), 0);
    }

    // A save is all or nothing over both tables. SQLite's RAISE(ABORT) undoes only the statement
    // that set it off, so what the save changed earlier has to be rolled back by the save itself.
    void failedFieldWriteLeavesBothTables()
    {
        ContactRecord r = leeAnn();
        const ContactSaveResult first = ContactStore::save(db(), r, at20Feb());
        // Added after the first save, which must succeed. Phone is the last of the three fields,
        // so the failure comes when other parts of the record may already be written.
        QVERIFY(db().exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON AddressBookFields "
                                         "WHEN NEW.FieldName = 'Phone' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // With an id set, the next save edits that row instead of adding one.
        r.id = first.id;
        r.title = QStringLiteral("Changed");
        r.fields.setValue(0, QStringLiteral("Changed"));
        const ContactSaveResult failed = ContactStore::save(db(), r, at20Feb());
        QCOMPARE(failed.outcome, ContactSaveResult::Failed);
        // The database's own message has to reach the caller in the result.
        QVERIFY(failed.error.contains(QStringLiteral("refused")));
        // The title and all three fields must still be those of the first save.
        QCOMPARE(m_db->row(first.id).text(QStringLiteral("Title")), QStringLiteral("Lee Ann"));
        QCOMPARE(m_db->fields(first.id).size(), 3);
        QCOMPARE(m_db->fields(first.id).first(), QStringLiteral("Last name=Lee\r\n|1@1"));
    }

    void secondSaveEditsTheSameRow()
    {
        ContactRecord r = leeAnn();
        // save() takes the record as it is and returns the id. The caller must copy it into the
        // record, or the next save would add a second row.
        r.id = ContactStore::save(db(), r, at20Feb()).id;
        r.fields.setValue(2, QStringLiteral("M"));
        QCOMPARE(ContactStore::save(db(), r, at20Feb()).outcome, ContactSaveResult::Saved);
        QCOMPARE(m_db->count(QStringLiteral("AddressBook")), 1);
        // The field rows are replaced, not added to: three old and four new ones would give seven.
        QCOMPARE(m_db->fields(*r.id).size(), 4);
        // The filled middle name takes position 3, its place in the record, ahead of Phone.
        QCOMPARE(m_db->fields(*r.id).at(2), QStringLiteral("Middle name=M\r\n|1@3"));
    }

    // A reminder needs a birthday. Without the birthday tick the save stores no reminder, whatever
    // the reminder tick says.
    void reminderColumnsFollowTheTicks()
    {
        ContactRecord r = leeAnn();
        r.id = ContactStore::save(db(), r, at20Feb()).id;
        r.birthdayTicked = false; // "Remind before:" stays ticked
        QCOMPARE(ContactStore::save(db(), r, at20Feb()).outcome, ContactSaveResult::Saved);
        const Row row = m_db->row(*r.id);
        QVERIFY(row.isNull(QStringLiteral("Remind")));
        QVERIFY(row.isNull(QStringLiteral("Birthday")));
        QCOMPARE(row.text(QStringLiteral("Remind_Check")), QStringLiteral("N"));
        QCOMPARE(row.integer(QStringLiteral("Remind_Before")), 0);
        // The dates become NULL but these columns become empty strings. The first check rules out
        // NULL and the second a left-over value; the column name is passed on so that a failure
        // says which one it was.
        for (const char *c : {"Remind_Before_Val", "Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File"}) {
            QVERIFY2(!row.isNull(QLatin1String(c)), c);
            QVERIFY2(row.text(QLatin1String(c)).isEmpty(), c);
        }
    }

    // Stored values that cannot be taken as a birthday: a text, a number of days far too large and
    // a hugely negative number. Each runs as a test of its own, on a new database.
    void damagedBirthdayKeptUntilEdited_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << QVariant(QStringLiteral("abc"));
        QTest::newRow("year 99,900") << QVariant(36500000.0);
        QTest::newRow("-1e308") << QVariant(-1e308);
    }

    void damagedBirthdayKeptUntilEdited()
    {
        QFETCH(QVariant, stored);
        ContactRecord r = leeAnn();
        r.id = ContactStore::save(db(), r, at20Feb()).id;
        // Written by SQL, as a record holds a proper date and could not carry such a value into
        // the table.
        QVERIFY(db().exec(QStringLiteral("UPDATE AddressBook SET Birthday = ? WHERE ID = ?"), {stored, *r.id}));
        // Taken after the damage, so the later comparison is with the damaged values.
        const Row before = m_db->row(*r.id);

        ContactRecord read = **ContactStore::read(db(), *r.id, QDate(2027, 2, 20), QString(), false);
        // A damaged birthday reads as unticked. The separate flag lets the save tell it from a
        // birthday the user has switched off, which would be set to NULL.
        QVERIFY(read.birthdayDamaged && !read.birthdayTicked);
        read.title = QStringLiteral("Renamed");
        QCOMPARE(ContactStore::save(db(), read, at20Feb()).outcome, ContactSaveResult::Saved);
        const Row kept = m_db->row(*r.id);
        QCOMPARE(kept.text(QStringLiteral("Title")), QStringLiteral("Renamed"));
        // Compared as raw values, since a damaged one has no meaning as a date. The reminder
        // columns must stay as well, because no new reminder can be worked out from such a
        // birthday.
        for (const char *c : {"Birthday", "Remind", "Remind_Check"})
            QVERIFY2(kept.rawValue(QLatin1String(c)) == before.rawValue(QLatin1String(c)), c);

        // Ticked and given a date, it is written.
        read.birthdayTicked = true;
        read.birthDate = QDate(1990, 5, 1);
        // birthdayDamaged is still true here: the tick alone decides that the new date replaces
        // the damaged value.
        QCOMPARE(ContactStore::save(db(), read, at20Feb()).outcome, ContactSaveResult::Saved);
        QCOMPARE(m_db->row(*r.id).optionalMoment(QStringLiteral("Birthday")), Moment::fromDate(QDate(1990, 5, 1)));
    }

    // A snoozed reminder has been moved by hand from its computed time, so a save must not compute
    // it again while it is in force.
    void snoozedKeepsStoredReminder()
    {
        ContactRecord r = leeAnn();
        r.id = ContactStore::save(db(), r, at20Feb()).id;
        const Moment snoozed = at(2027, 2, 21, 15);
        // No WHERE is needed, as the table has just this one row.
        QVERIFY(db().exec(QStringLiteral("UPDATE AddressBook SET Remind = ?, Remind_Again = 'Y'"),
                          {snoozed.toSerial()}));
        r.snoozed = true;
        // Computed anew, the reminder would fall on 25 May 2027, a week before 1 June. Changing
        // the date makes a wrongly recomputed value differ from the snoozed one.
        r.birthDate = QDate(1990, 6, 1);
        ContactStore::save(db(), r, at20Feb());
        QCOMPARE(m_db->row(*r.id).moment(QStringLiteral("Remind")), snoozed);
        QCOMPARE(m_db->row(*r.id).text(QStringLiteral("Remind_Again")), QStringLiteral("Y"));

        // Saved without a reminder, then with one: a reminder is computed again.
        r.remindTicked = false;
        ContactStore::save(db(), r, at20Feb());
        r.remindTicked = true;
        ContactStore::save(db(), r, at20Feb());
        // r.snoozed is still true, yet the save in between has ended the snooze in the row, so the
        // time is computed: 1 June less a week.
        QCOMPARE(m_db->row(*r.id).moment(QStringLiteral("Remind")).date(), QDate(2027, 5, 25));
    }

    // The record can be deleted elsewhere while it is being edited. Its save must then report
    // RowGone and neither bring the row back nor touch another.
    void deletedRowIsNeverWritten()
    {
        ContactRecord r = leeAnn();
        r.id = ContactStore::save(db(), r, at20Feb()).id;
        const qint64 other = m_db->addRow(QStringLiteral("1"), QStringLiteral("Other"));
        // Deletes only the main row, which leaves its three field rows behind.
        QVERIFY(db().exec(QStringLiteral("DELETE FROM AddressBook WHERE ID = ?"), {*r.id}));
        QCOMPARE(ContactStore::save(db(), r, at20Feb()).outcome, ContactSaveResult::RowGone);
        QCOMPARE(m_db->count(QStringLiteral("AddressBook")), 1);
        QCOMPARE(m_db->count(QStringLiteral("AddressBookFields")), 3); // the orphans, untouched
        ContactStore::SaveOptions asNew = at20Feb();
        // asNew makes the save ignore the id in the record and add a row under a fresh one. This
        // is how the edited data can still be kept.
        asNew.asNew = true;
        const ContactSaveResult saved = ContactStore::save(db(), r, asNew);
        QCOMPARE(saved.outcome, ContactSaveResult::Saved);
        QVERIFY(saved.id != *r.id && saved.id != other);
        QCOMPARE(m_db->row(other).text(QStringLiteral("Title")), QStringLiteral("Other"));
    }

    void customTitleWrittenUnlessNoFields()
    {
        m_db->setTitleFields(QStringLiteral("First name\r\n\r\nLast name\r\n"), QStringLiteral("1"));
        // The names are separated by line ends and the empty line between them adds nothing to the
        // title. Separator 1 gives a comma and a space, and the order is that of the list, hence
        // "Ann, Lee".
        const ContactSaveResult saved = ContactStore::save(db(), leeAnn(), at20Feb());
        QCOMPARE(m_db->row(saved.id).text(QStringLiteral("CustomTitle")), QStringLiteral("Ann, Lee"));

        m_db->setTitleFields(QString());
        ContactRecord r = leeAnn();
        r.id = saved.id;
        r.fields.setValue(1, QStringLiteral("Bea"));
        ContactStore::save(db(), r, at20Feb());
        // With no title fields chosen a save leaves the column alone. The first name is now Bea,
        // but the old custom title stays and is not cleared.
        QCOMPARE(m_db->row(saved.id).text(QStringLiteral("CustomTitle")), QStringLiteral("Ann, Lee"));
    }

    // With openAncestors set, a save opens every folder above the record, so that it can be seen
    // in the tree. State is 0 for a closed folder and 1 for an open one.
    void ancestorsOpened()
    {
        const qint64 top = m_db->addRow(QStringLiteral("0"), QStringLiteral("Top"), QString(), QStringLiteral("0"));
        const qint64 mid = m_db->addRow(QStringLiteral("0"), QStringLiteral("Mid"), QString::number(top),
                                        QStringLiteral("0"));
        ContactRecord r = leeAnn();
        r.ownerId = QString::number(mid);
        ContactStore::SaveOptions o = at20Feb();
        const ContactSaveResult closed = ContactStore::save(db(), r, o);
        QCOMPARE(m_db->row(closed.id).text(QStringLiteral("OwnerID")), QString::number(mid));
        // The option is off by default, and then the folders stay as they are.
        QCOMPARE(m_db->row(mid).text(QStringLiteral("State")), QStringLiteral("0"));
        o.openAncestors = true;
        // r has no id, so this adds a second record in the same folder. Mid is opened first as its
        // owner, then Top as the owner of Mid.
        ContactStore::save(db(), r, o);
        QCOMPARE(m_db->row(mid).text(QStringLiteral("State")), QStringLiteral("1"));
        QCOMPARE(m_db->row(top).text(QStringLiteral("State")), QStringLiteral("1"));

        // A cycle of folders ends the walk.
        QVERIFY(db().exec(QStringLiteral("UPDATE AddressBook SET OwnerID = ?, State = '0' WHERE ID = ?"),
                          {QString::number(mid), top}));
        // Top now lies in Mid and Mid in Top. A walk that followed owners until there were none
        // would never return.
        QCOMPARE(ContactStore::save(db(), r, o).outcome, ContactSaveResult::Saved);
    }

    // A rebuild takes in every record but no folder, even one that has a matching field. It works
    // from settings changed in memory and stores them as part of the same run.
    void buildCustomTitles()
    {
        const qint64 folder = m_db->addRow(QStringLiteral("0"), QStringLiteral("Folder"));
        const qint64 both = m_db->addRow(QStringLiteral("1"), QStringLiteral("Both"));
        const qint64 none = m_db->addRow(QString(), QStringLiteral("None")); // no Type: a record
        m_db->addField(folder, 1, QStringLiteral("Last name"), QStringLiteral("F\r\n"));
        m_db->addField(both, 1, QStringLiteral("Last name"), QStringLiteral("Lee\r\n"), true);
        m_db->addField(both, 2, QStringLiteral("First name"), QStringLiteral("Ann\r\n"), true);
        m_db->addField(none, 1, QStringLiteral("Phone"), QStringLiteral("555\r\n"), true);

        auto settings = CustomTitleSettings::read(db());
        QVERIFY(!settings.failed() && settings->has_value());
        CustomTitleSettings s = **settings;
        s.names = {QStringLiteral("First name"), QStringLiteral("Last name")};
        // Without the fallback, a record that has none of the chosen fields gets an empty custom
        // title.
        s.fallBack = false;
        // Starting from -1 makes the checks fail if the progress function is never called.
        int lastDone = -1, lastTotal = -1;
        const CustomTitleBuild::Outcome out = CustomTitleBuild::run(db(), s, true, [&](int done, int total) {
            lastDone = done;
            lastTotal = total;
        });
        QVERIFY2(out.ok, qPrintable(out.error));
        // The folder is counted in the progress, though it gets no title.
        QCOMPARE(lastDone, 3);
        QCOMPARE(lastTotal, 3);
        QVERIFY(m_db->row(folder).isNull(QStringLiteral("CustomTitle")));
        // The order follows s.names and not the field positions, where the last name comes first.
        QCOMPARE(m_db->row(both).text(QStringLiteral("CustomTitle")), QStringLiteral("Ann Lee"));
        QCOMPARE(m_db->row(both).text(QStringLiteral("Title")), QStringLiteral("Ann Lee"));
        // As the title itself was replaced in this run, the marks that said which fields made up
        // the old one go from 1 to 0.
        QCOMPARE(m_db->fields(both), (QStringList{"Last name=Lee\r\n|0@1", "First name=Ann\r\n|0@2"}));
        // An empty result keeps the title and its marks.
        QCOMPARE(m_db->row(none).text(QStringLiteral("CustomTitle")), QString());
        QCOMPARE(m_db->row(none).text(QStringLiteral("Title")), QStringLiteral("None"));
        QCOMPARE(m_db->fields(none), (QStringList{"Phone=555\r\n|1@1"}));

        // Read again from the database to show that the run stored its settings.
        auto stored = CustomTitleSettings::read(db());
        QCOMPARE((*stored)->names, s.names);
        QVERIFY(!(*stored)->fallBack);
    }

    // The settings and the titles belong to one transaction. If a title cannot be written, the
    // chosen names must not stay stored either.
    void buildRollsBackOnFailure()
    {
        const qint64 a = m_db->addRow(QStringLiteral("1"), QStringLiteral("A"));
        m_db->addField(a, 1, QStringLiteral("N"), QStringLiteral("x\r\n"));
        QVERIFY(db().exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE OF CustomTitle ON AddressBook "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        CustomTitleSettings s = **CustomTitleSettings::read(db());
        s.names = {QStringLiteral("N")};
        QVERIFY(!CustomTitleBuild::run(db(), s, false).ok);
        QVERIFY((*CustomTitleSettings::read(db()))->names.isEmpty());
    }
};

// No test here needs a window, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestContactStore)
#include "tst_contactstore.moc"
