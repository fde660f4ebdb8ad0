// The engine against a model of its tables (EngineModel.h): random sequences of saves over a table
// of several blocks and a small one with memo notes, committed, rolled back, failing or ended at
// a random write step, tables opened again, every read and in the end the files (python3-dbfread)
// compared with the model. A fixed seed here; ZEST_MODEL_SEED and ZEST_MODEL_RUNS run others (the
// fuzz stage runs many more).
#include "EngineModel.h"

#include <gtest/gtest.h>

TEST(EngineModel, RandomSavesAgreeWithTheModelAndWithPython)
{
    const uint64_t first =
        qEnvironmentVariableIsSet("ZEST_MODEL_SEED") ? qgetenv("ZEST_MODEL_SEED").toULongLong() : 20261216;
    const int runs = qEnvironmentVariableIsSet("ZEST_MODEL_RUNS") ? qEnvironmentVariableIntValue("ZEST_MODEL_RUNS") : 3;
    for (int i = 0; i < runs; ++i) {
        const QString failure = enginemodel::runSeed(first + uint64_t(i), 24);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
}
