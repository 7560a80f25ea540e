/*
 * Accepts a sound only if its path names an existing file, noting it in `played`; stop() calls are
 * merely counted.
 */
#pragma once

#include "platform/soundplayer.h"

#include <QFileInfo>
#include <QStringList>

// Records what would have been played.
class FakeSoundPlayer final : public SoundPlayer
{
public:
    bool play(const QString &file) override
    {
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        played.append(file);
        return true;
    }

    void stop() override { ++stops; }

    QStringList played;
    int stops = 0;
};
