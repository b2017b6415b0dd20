// WriteRegister8 round trips through the real library binding against the emulated kit: the host's
// own cost per command with the wire model off, and measured time over the modelled minimum with it on.
#include <benchmark/benchmark.h>

#include "kit/kit_interface.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"

namespace {

// The emulated kit from its defaults, its firmware running at the run speed.
bool OpenRunningKit(ts8840::kit::CKitInterface& kit) {
    kitsim_reset();
    return ts8840::testing::EmulatedKitSession::OpenRunning(kit);
}

void BM_WriteRegister8_WireModelOff(benchmark::State& state) {
    ts8840::kit::CKitInterface kit;
    if (!OpenRunningKit(kit)) {
        state.SkipWithError("emulated kit did not open");
        return;
    }
    std::uint8_t data = 0;
    for (auto _ : state) {
        if (!kit.WriteRegister8(0x1F, data++, 1)) {
            state.SkipWithError("command failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRegister8_WireModelOff)->Unit(benchmark::kMicrosecond);

void BM_WriteRegister8_WireModelOn(benchmark::State& state) {
    ts8840::kit::CKitInterface kit;
    if (!OpenRunningKit(kit)) {
        state.SkipWithError("emulated kit did not open");
        return;
    }
    kitsim_set_wire_model(1, 1000);
    // 7E 02 address data header out, the single acknowledgement back
    const double minimumUs = kitsim_exchange_minimum_us(5, 1);
    std::uint8_t data = 0;
    for (auto _ : state) {
        if (!kit.WriteRegister8(0x1F, data++, 1)) {
            state.SkipWithError("command failed");
            break;
        }
    }
    state.counters["modelled_min_us"] = minimumUs;
    state.counters["ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * minimumUs * 1e-6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    kitsim_set_wire_model(0, 0);
}
// Other work on the machine shows as outliers in a mean, so the median of repetitions is the figure.
BENCHMARK(BM_WriteRegister8_WireModelOn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
