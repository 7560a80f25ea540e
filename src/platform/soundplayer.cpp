#include "platform/soundplayer.h"

#include "platform/loadedmodule.h"

#include <QFileInfo>

namespace {

// Loads the audio module at the first sound. A module that is missing or does not load leaves
// every sound silent, as a missing audio device does.
class ModuleSoundPlayer final : public SoundPlayer
{
public:
    explicit ModuleSoundPlayer(QStringList folders) : m_folders(std::move(folders)) {}

    bool play(const QString &file) override
    {
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        if (SoundPlayer *player = loaded())
            player->play(file);
        return true;
    }

    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    SoundPlayer *loaded()
    {
        if (m_tried)
            return m_player.get();
        m_tried = true;
        using Create = SoundPlayer *(*)();
        if (const auto create = reinterpret_cast<Create>(
                moduleFunctionIn(m_folders, QStringLiteral("ambrell-sound"), "ambrellCreateSoundPlayer")))
            m_player.reset(create());
        return m_player.get();
    }

    QStringList m_folders;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_tried = false;
};

} // namespace

std::unique_ptr<SoundPlayer> createSoundPlayer(const QStringList &moduleFolders)
{
    return std::make_unique<ModuleSoundPlayer>(moduleFolders);
}
