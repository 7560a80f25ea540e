/*
 * Drives the dialog that picks the fields of a custom title, through its own lists and buttons,
 * and checks the result in the database. The available list comes from the field names of stored
 * records and the chosen list from the saved settings; names move between the two until Build
 * stores the choice and rebuilds the titles, or Cancel drops it. Message texts are gathered by a
 * MessageRecorder.
 */
#include "addressbook/ui/customtitlesdialog.h"

#include "../support/messagerecorder.h"
#include "contactsdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The texts in the order shown, so a comparison checks the order as well as the contents.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestCustomTitlesDialog : public QObject
{
    Q_OBJECT

private:
    ContactsDb *m_db = nullptr;
    qint64 m_lee = 0;

private slots:
    void init()
    {
        m_db = new ContactsDb;
        QVERIFY(m_db->open());
        m_lee = m_db->addRow(QStringLiteral("1"), QStringLiteral("Lee"));
        // "last name" and "Last name" differ only in case, so the dialog must offer them as one,
        // in the spelling found first.
        m_db->addField(m_lee, 1, QStringLiteral("last name"), QStringLiteral("Lee\r\n"));
        m_db->addField(m_lee, 2, QStringLiteral("First name"), QStringLiteral("Ann\r\n"));
        m_db->addField(m_lee, 3, QStringLiteral("Last name"), QStringLiteral("Lee\r\n"));
        m_db->addField(m_lee, 4, QStringLiteral("phone"), QStringLiteral("555\r\n"));
        // A field that belongs to no record, with -1 as its owner. Its name must not be offered.
        m_db->addField(-1, 1, QStringLiteral("Template only"), QString());
    }
    void cleanup()
    {
        delete m_db;
        m_db = nullptr;
    }

    void listsAndButtons()
    {
        CustomTitlesDialog dialog(m_db->db, nullptr);
        dialog.show();
        QCOMPARE(items(dialog.availableList()), (QStringList{"First name", "last name", "phone"}));
        QVERIFY(items(dialog.chosenList()).isEmpty());
        QVERIFY(dialog.addButton()->isEnabled());
        QVERIFY(!dialog.removeButton()->isEnabled());
        QVERIFY(dialog.fallBackBox()->isChecked());
        QCOMPARE(dialog.separatorBox()->currentIndex(), 0);

        dialog.availableList()->setCurrentRow(2);
        dialog.addButton()->click(); // the last one: the new last item is selected
        // Phone, at row 2, has left a list of three, so the selection falls back to row 1 and the
        // next click moves "last name".
        QCOMPARE(dialog.availableList()->currentRow(), 1);
        dialog.addButton()->click();
        QCOMPARE(items(dialog.chosenList()), (QStringList{"phone", "last name"}));
        // The name just added is selected. Being the last of two it can move up but not down.
        QCOMPARE(dialog.chosenList()->currentRow(), 1);
        QVERIFY(dialog.upButton()->isEnabled());
        QVERIFY(!dialog.downButton()->isEnabled());
        dialog.upButton()->click();
        QCOMPARE(items(dialog.chosenList()), (QStringList{"last name", "phone"}));
        QVERIFY(!dialog.upButton()->isEnabled());
        dialog.removeButton()->click(); // back at the end, not at its sorted place
        QCOMPARE(items(dialog.availableList()), (QStringList{"First name", "last name"}));
        QCOMPARE(dialog.availableList()->currentRow(), 1);
        dialog.cancelButton()->click();
        // Phone is still in the chosen list at this point, so the check shows that only Build
        // stores a choice.
        QVERIFY((*CustomTitleSettings::read(m_db->db))->names.isEmpty());
    }

    void buildNeedsNames()
    {
        MessageRecorder recorder;
        CustomTitlesDialog dialog(m_db->db, nullptr);
        // Called directly instead of through the button, to see the return value.
        QVERIFY(!dialog.build());
        QCOMPARE(recorder.texts(), QStringList{"There are no selected fields to build new title."});
    }

    void buildStoresAndRebuilds()
    {
        // Stored as "Last name", while the list would offer "last name". The stored spelling is
        // shown as chosen, and the name is taken out of the available ones whatever its case.
        m_db->setTitleFields(QStringLiteral("Last name\r\n"), QStringLiteral("1"), QStringLiteral("N"));
        MessageRecorder recorder;
        CustomTitlesDialog dialog(m_db->db, nullptr);
        dialog.show();
        QCOMPARE(items(dialog.chosenList()), QStringList{"Last name"});
        QCOMPARE(items(dialog.availableList()), (QStringList{"First name", "phone"}));
        QCOMPARE(dialog.separatorBox()->currentIndex(), 1);
        QVERIFY(!dialog.fallBackBox()->isChecked());
        dialog.availableList()->setCurrentRow(0);
        dialog.addButton()->click();
        dialog.buildButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(recorder.texts(), QStringList{"Operation completed successfully."});
        // Both spellings of the last name hold "Lee", and it must appear in the title just once.
        QCOMPARE(m_db->row(m_lee).text(QStringLiteral("CustomTitle")), QStringLiteral("Lee, Ann"));
        const auto stored = CustomTitleSettings::read(m_db->db);
        // Each name is followed by a line end, the last one too.
        QCOMPARE((*stored)->fieldsText(), QStringLiteral("Last name\r\nFirst name\r\n"));
    }
};

QTEST_MAIN(TestCustomTitlesDialog)
#include "tst_customtitlesdialog.moc"
