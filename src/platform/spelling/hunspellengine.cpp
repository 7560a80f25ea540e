// The word test through Hunspell, a module of its own: the program loads it with the first
// dictionary, so Hunspell stays out of the start.
#include "platform/spellingengine.h"

#include <QtGlobal>

#include <hunspell.hxx>

namespace {

class HunspellEngine final : public SpellingEngine
{
public:
    HunspellEngine(const char *aff, const char *dic) : m_hunspell(aff, dic) {}

    std::string encoding() const override { return m_hunspell.get_dict_encoding(); }
    bool spell(const std::string &word) override { return m_hunspell.spell(word); }
    std::vector<std::string> suggest(const std::string &word) override { return m_hunspell.suggest(word); }
    void add(const std::string &word) override { m_hunspell.add(word); }

private:
    Hunspell m_hunspell;
};

} // namespace

extern "C" Q_DECL_EXPORT SpellingEngine *ambrellCreateSpellingEngine(const char *aff, const char *dic)
{
    return new HunspellEngine(aff, dic);
}
