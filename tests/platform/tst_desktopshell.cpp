#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Stands in for the desktop's opener, which says "opened" for whatever it is given.
class Opener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> given;
public slots:
    void open(const QUrl &url) { given.append(url); }
};

class TestDesktopShell : public QObject
{
    Q_OBJECT
private slots:
    void aMissingLocalTargetIsNotHandedOver_data();
    void aMissingLocalTargetIsNotHandedOver();
};

void TestDesktopShell::aMissingLocalTargetIsNotHandedOver_data()
{
    QTest::addColumn<QString>("location"); // relative to a temporary folder holding "here.txt"
    QTest::addColumn<bool>("opened");
    QTest::newRow("a file there") << "here.txt" << true;
    QTest::newRow("the folder") << "" << true;
    QTest::newRow("a file not there") << "gone.txt" << false;
    QTest::newRow("in a folder not there") << "gone/here.txt" << false;
    QTest::newRow("file URL not there") << "file://%1/gone.txt" << false;
    QTest::newRow("file URL there") << "file://%1/here.txt" << true;
}

// The desktop's opener reports success as soon as it starts, so a file that is not there would go
// untold: it is never handed over.
void TestDesktopShell::aMissingLocalTargetIsNotHandedOver()
{
    QFETCH(QString, location);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("here.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString line = location.contains(QLatin1String("%1")) ? location.arg(dir.path())
                                                                   : QDir(dir.path()).filePath(location);
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    DesktopShell shell;
    const bool result = shell.openUrl(urlOfLocation(line));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(result, opened);
    QCOMPARE(opener.given.size(), opened ? 1 : 0);
}

QTEST_MAIN(TestDesktopShell)
#include "tst_desktopshell.moc"
