// The audio output through Qt Multimedia, a module of its own: the program loads it when the
// first sound plays, so Qt Multimedia and the audio libraries it brings stay out of the start.
#include "platform/soundplayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

class MultimediaSoundPlayer final : public SoundPlayer
{
public:
    bool play(const QString &file) override
    {
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        // A new effect per sound: a second Test while the first still plays starts over cleanly.
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        m_effect->play(); // queued until the file has loaded; errors stay inside the effect
        return true;
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundPlayer *ambrellCreateSoundPlayer() { return new MultimediaSoundPlayer; }
