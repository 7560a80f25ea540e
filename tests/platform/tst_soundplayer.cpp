#include "../support/loadedlibraries.h"

#include "platform/modulefolders.h"
#include "platform/soundplayer.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool multimediaLoaded()
{
    return libraryMapped("libQt6Multimedia");
}

} // namespace

class TestSoundPlayer : public QObject
{
    Q_OBJECT
private slots:
    void audioLibrariesLoadAtTheFirstSound();
    void missingModuleLeavesSoundsSilent();
    void moduleFolders();
};

void TestSoundPlayer::audioLibrariesLoadAtTheFirstSound()
{
    // Playing is left out: with no audio device the effect's own threads make the run's end
    // uncertain. Until a sound plays nothing of the audio module is loaded.
    QVERIFY(!multimediaLoaded());
    const std::unique_ptr<SoundPlayer> player = createSoundPlayer({QStringLiteral(AMBRELL_BIN_DIR)});
    player->stop();
    QVERIFY(!player->play(QString()));
    QVERIFY(!player->play(QStringLiteral(AMBRELL_BIN_DIR "/no such sound.wav")));
    QVERIFY(!multimediaLoaded());
    // The module the first sound loads is there and gives a player.
    QLibrary module(QStringLiteral(AMBRELL_BIN_DIR "/ambrell-sound"));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    QVERIFY(module.resolve("ambrellCreateSoundPlayer"));
    QVERIFY(multimediaLoaded());
}

void TestSoundPlayer::missingModuleLeavesSoundsSilent()
{
    QTemporaryDir empty;
    const std::unique_ptr<SoundPlayer> player = createSoundPlayer({empty.path()});
    QVERIFY(player->play(QStringLiteral(AMBRELL_BIN_DIR "/appointments.wav")));
    player->stop();
    QVERIFY(!player->play(QStringLiteral(AMBRELL_BIN_DIR "/no such sound.wav")));
}

void TestSoundPlayer::moduleFolders()
{
    const QStringList folders = ::moduleFolders(QStringLiteral("/opt/x/bin"));
    QCOMPARE(folders.size(), 2);
    QCOMPARE(folders.last(), QStringLiteral("/opt/x/bin"));
    QVERIFY(folders.first().startsWith(QLatin1String("/opt/x/")));
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
