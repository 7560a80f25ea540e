// The thesaurus through MyThes, in the spelling module (see hunspellengine.cpp).
#include "platform/thesaurusengine.h"

#include <QtGlobal>

#include <mythes.hxx>

namespace {

class MyThesEngine final : public ThesaurusEngine
{
public:
    MyThesEngine(const char *idx, const char *dat) : m_thes(idx, dat) {}

    std::string encoding() const override
    {
        // MyThes declares this getter without const, hence the cast. A null name becomes an empty
        // one, which Thesaurus::load takes as a reason to try the next files.
        const char *name = const_cast<MyThes &>(m_thes).get_th_encoding();
        return name ? name : "";
    }

    std::vector<Meaning> lookup(const std::string &word) override
    {
        std::vector<Meaning> out;
        mentry *entries = nullptr;
        const int count = m_thes.Lookup(word.data(), int(word.size()), &entries);
        for (int i = 0; i < count && entries; ++i) {
            Meaning meaning{entries[i].defn ? entries[i].defn : "", {}};
            for (int j = 0; j < entries[i].count; ++j)
                meaning.synonyms.emplace_back(entries[i].psyns[j] ? entries[i].psyns[j] : "");
            out.push_back(std::move(meaning));
        }
        // The entries are allocated by MyThes and freed by it with the count it returned, once the
        // loop has copied them into strings.
        if (entries)
            m_thes.CleanUpAfterLookup(&entries, count);
        return out;
    }

private:
    MyThes m_thes;
};

} // namespace

// Found by name, hence the C linkage; the caller owns and deletes the engine.
extern "C" Q_DECL_EXPORT ThesaurusEngine *ambrellCreateThesaurusEngine(const char *idx, const char *dat)
{
    return new MyThesEngine(idx, dat);
}
