// Where the real sample kit is, for every test that reads it.
//
// The shared samples folder is PLANDREL_SAMPLES (the build points it at ../shared/oa-samples beside
// the project). When that folder exists the kit inside it is expected: a test that finds no kit then
// fails instead of skipping, so a moved or half-copied kit cannot pass unnoticed. Without the folder
// the real-file tests skip.
#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace oatest {

// The shared samples folder as the environment names it (empty when unset), whether or not it exists.
QString samplesDir();
// True when the shared samples folder exists, so the kit must be there.
bool samplesRequired();
// The kit folder (aureo-pdk with its cds.lib) of the shared samples, or empty when absent.
QString samplesRoot();
// The file or folder at a path relative to the samples folder, or empty when absent.
QString samplePath(const QString &relative);
// Why the kit is taken as absent, for the skip or failure message.
std::string missingKitMessage(const QString &what = QString());

} // namespace oatest

// In a test body: ends the test when the kit path is empty, failing when the samples are expected.
#define OATEST_REQUIRE_SAMPLES(path)                                                                   \
    do {                                                                                               \
        if ((path).isEmpty()) {                                                                        \
            if (oatest::samplesRequired())                                                             \
                FAIL() << oatest::missingKitMessage();                                                 \
            GTEST_SKIP() << oatest::missingKitMessage();                                               \
        }                                                                                              \
    } while (false)
