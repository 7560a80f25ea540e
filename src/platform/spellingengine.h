#pragma once

#include <string>
#include <vector>

// One loaded dictionary's word test, in the dictionary's own encoding. The engine (Hunspell) lives
// in the module "ambrell-spelling", loaded when the first dictionary is.
class SpellingEngine
{
public:
    virtual ~SpellingEngine() = default;
    // The dictionary's encoding as its .aff file names it ("UTF-8", "ISO8859-1").
    virtual std::string encoding() const = 0;
    virtual bool spell(const std::string &word) = 0;
    virtual std::vector<std::string> suggest(const std::string &word) = 0;
    // Accepts the word for the rest of the run.
    virtual void add(const std::string &word) = 0;
};
