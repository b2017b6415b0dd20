// Streaming the large example image into the emulated target: the host's own cost per load with the wire
// model off, and with it on (1,250,000 baud, 1 ms latency) measured time over the modelled minimum of its
// start command and paced blocks.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "image/image_file_parser.h"
#include "image/stream_function_image.h"
#include "kit/kit_interface.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"

namespace {

using ts8840::image::ImageFileParser;
using ts8840::image::ImageResult;
using ts8840::image::ImageVariant;

class SilentReport : public ts8840::link::IReport {
public:
    void ShowMessage(const std::string&, const std::string&, ts8840::link::MessageIcon) override {}
    void RequestQuit() override {}
};

// Collects the length of every paced block the file yields.
class LengthSink : public ts8840::image::IImageBlockSink {
public:
    bool Block(const std::uint8_t*, std::size_t length) override {
        lengths.push_back(length);
        return true;
    }
    void Checksum(ts8840::image::ChecksumPair) override {}
    std::vector<std::size_t> lengths;
};

// The emulated kit from its defaults, its firmware running at the run speed.
bool OpenRunningKit(ts8840::kit::CKitInterface& kit) {
    kitsim_reset();
    return ts8840::testing::EmulatedKitSession::OpenRunning(kit);
}

// The wire model's least time for one load: the start command (3 bytes out, the acknowledgement and the first
// pacing byte back), then per paced block its length byte and data out and one pacing (or completion) byte
// back, each exchange waiting for the bridge's latency once.
double ModelledMinimumUs(const std::vector<std::size_t>& blocks) {
    double total = kitsim_exchange_minimum_us(3, 2);
    for (const std::size_t length : blocks) {
        total += kitsim_exchange_minimum_us(static_cast<std::uint32_t>(1 + length), 1);
    }
    return total;
}

std::vector<std::size_t> BlockLengths() {
    LengthSink sink;
    ImageFileParser parser(ImageVariant::kPcLoad, sink);
    std::ifstream file(TS8840_LARGE_IMAGE, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        (void)parser.Line(line);
    }
    return sink.lengths;
}

void BM_StreamLargeImage_WireModelOff(benchmark::State& state) {
    ts8840::kit::CKitInterface kit;
    if (!OpenRunningKit(kit)) {
        state.SkipWithError("emulated kit did not open");
        return;
    }
    SilentReport report;
    ts8840::image::ImageProgress progress({});
    ts8840::image::StreamFunctionImage streamer(kit, report, progress);
    for (auto _ : state) {
        if (streamer.Run(ImageVariant::kPcLoad, 1, TS8840_LARGE_IMAGE) != ImageResult::kDone) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.counters["paced_blocks"] = static_cast<double>(BlockLengths().size());
}
BENCHMARK(BM_StreamLargeImage_WireModelOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamLargeImage_WireModelOn(benchmark::State& state) {
    ts8840::kit::CKitInterface kit;
    if (!OpenRunningKit(kit)) {
        state.SkipWithError("emulated kit did not open");
        return;
    }
    const std::vector<std::size_t> blocks = BlockLengths();
    kitsim_set_wire_model(1, 1000);
    const double minimumUs = ModelledMinimumUs(blocks);
    SilentReport report;
    ts8840::image::ImageProgress progress({});
    ts8840::image::StreamFunctionImage streamer(kit, report, progress);
    for (auto _ : state) {
        if (streamer.Run(ImageVariant::kPcLoad, 1, TS8840_LARGE_IMAGE) != ImageResult::kDone) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.counters["paced_blocks"] = static_cast<double>(blocks.size());
    state.counters["modelled_min_ms"] = minimumUs / 1000.0;
    state.counters["ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * minimumUs * 1e-6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    kitsim_set_wire_model(0, 0);
}
// Other work on the machine shows as outliers in a mean, so the median of repetitions is the figure.
BENCHMARK(BM_StreamLargeImage_WireModelOn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
