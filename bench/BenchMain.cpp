// The benchmarks' main: the types they load are registered once, as the game's start-up does,
// before any benchmark runs (each runs many times).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/GameTypes.h"

namespace furrow {
void RegisterBenchTypes();  // RuntimeBench.cpp
}

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);  // the game's systems headless: no sound card
    furrow::RegisterAllTypes();
    furrow::RegisterBenchTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
