#pragma once

// Pieces shared by the spelling benchmarks.
#include "platform/spellchecker.h"

#include <QStringList>
#include <QtGlobal>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

// The processor time of this thread, in ms: the machine may be shared, so wall time alone misleads.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The installed English dictionary, else the small one of the tests.
inline SpellChecker &checker()
{
    static QTemporaryDir user;
    static std::unique_ptr<SpellChecker> instance;
    if (!instance) {
        instance = std::make_unique<SpellChecker>(
            QStringList{QStringLiteral("/usr/share/hunspell"), QStringLiteral(AMBRELL_SOURCE_DIR "/tests/richtext/spelling")},
            user.filePath(QStringLiteral("user.dic")));
        // Without the spelling module nothing loads and every word would pass unmeasured.
        if (!instance->load(QStringLiteral("en_US")) && !instance->load(QStringLiteral("test")))
            qFatal("no dictionary loaded: is the spelling module beside the benchmark?");
    }
    return *instance;
}
