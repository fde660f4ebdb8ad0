// The engine against its model (tests/db/EngineModel.h) for as long as it is given: one seed after
// another from a random one, each a sequence of random saves ended at random steps. A failure
// prints its seed and what led to it and exits 1; ZEST_MODEL_SEED=<seed> runs it again in the
// test program.
//     fuzz_model <seconds> [first seed]
#include "../db/EngineModel.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int runs = 0;
    do {
        const QString failure = enginemodel::runSeed(seed, 30);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "fuzz_model: %s\n", qPrintable(failure));
            return 1;
        }
        ++runs;
        ++seed;
    } while (std::chrono::steady_clock::now() < end);
    std::printf("fuzz_model: %d sequences agreed with the model, the last seed %llu\n", runs,
                static_cast<unsigned long long>(seed - 1));
    return 0;
}
