#pragma once

#include <string>
#include <utility>
#include <vector>

// One loaded thesaurus's look-up, in the thesaurus's own encoding. The engine (MyThes) lives in
// the module "ambrell-spelling" with the spelling engine, loaded when the first thesaurus is.
class ThesaurusEngine
{
public:
    struct Meaning
    {
        std::string definition; // the part of speech, a space and the naming synonym
        std::vector<std::string> synonyms;
    };

    virtual ~ThesaurusEngine() = default;
    // The encoding the thesaurus's first line names; empty when the files could not be read.
    virtual std::string encoding() const = 0;
    virtual std::vector<Meaning> lookup(const std::string &word) = 0;
};
