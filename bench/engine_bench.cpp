// SPDX-License-Identifier: GPL-3.0-or-later

#include <benchmark/benchmark.h>

#include "engine/sequence_components.h"

namespace {

// Times the engine's calculation on one unbalanced set; the inputs are set afresh in each pass,
// and DoNotOptimize keeps the compiler from dropping the work.
void CalcSequenceComponents(benchmark::State& state) {
    for (auto _ : state) {
        double m1 = 10, a1 = 0, m2 = 10, a2 = -120, m3 = 5, a3 = 120;
        benchmark::DoNotOptimize(Calc_Sequence_Components(m1, a1, m2, a2, m3, a3));
        benchmark::DoNotOptimize(m1);
    }
}
BENCHMARK(CalcSequenceComponents);

}  // namespace
