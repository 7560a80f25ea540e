#include "shell/databasemessages.h"

#include <QTest>

class TestDatabaseMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messages_data();
    void messages();
};

void TestDatabaseMessages::messages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raisesFlag");
    QTest::newRow("opened") << int(OpenStatus::Opened) << QString() << true;
    QTest::newRow("not found") << int(OpenStatus::NotFound) << "Database was not found." << true;
    QTest::newRow("in use") << int(OpenStatus::InUse) << "Error. The database already opened by other user." << false;
    QTest::newRow("protected") << int(OpenStatus::PasswordProtected) << "Database is password protected." << true;
    QTest::newRow("other error") << int(OpenStatus::Failed) << "file is not a database" << true;
}

void TestDatabaseMessages::messages()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, raisesFlag);
    OpenResult r;
    r.status = OpenStatus(status);
    r.error = QStringLiteral("file is not a database");
    QCOMPARE(databaseOpenMessage(r), text);
    QCOMPARE(databaseOpenMessageRaisesFlag(r.status), raisesFlag);
}

QTEST_GUILESS_MAIN(TestDatabaseMessages)
#include "tst_databasemessages.moc"
