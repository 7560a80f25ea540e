#pragma once

#include <QString>
#include <QStringList>

// The small dictionaries of the spelling tests: "test" (UTF-8, with "AT&T", "etc." and a word
// "zat" of many neighbours), "latin" (ISO 8859-1, "café") and the thesaurus "test".
inline QString spellingFixtureFolder()
{
    return QStringLiteral(AMBRELL_TEST_SOURCE_DIR "/tests/richtext/spelling");
}

inline QStringList spellingFixtureFolders()
{
    return {spellingFixtureFolder()};
}
