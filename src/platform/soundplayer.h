#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Plays short wave files (reminder sounds, the Options window's Test) once, asynchronously: the
// call returns at once and nothing waits for the sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Starts playing `file`. False when the file is missing; a file that exists but cannot be
    // played (no audio device, a damaged file) fails quietly.
    virtual bool play(const QString &file) = 0;
    // Stops the sound still playing, if any (a reminder window that closes).
    virtual void stop() {}
};

// The desktop's audio output through Qt Multimedia. The module that holds it ("ambrell-sound") is
// looked for in `moduleFolders` (see platform/modulefolders.h), in order, when the first sound plays.
std::unique_ptr<SoundPlayer> createSoundPlayer(const QStringList &moduleFolders);
