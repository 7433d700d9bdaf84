// Time to make each sound the game asks for. Cues are made on the main thread the first
// time they play, so each should take a few milliseconds at most; the music pieces may take
// longer, on a worker thread. Each figure is repeated and its minimum reported too, which
// is the steadiest number on a busy machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/sound_synth.h"

namespace {

void makeSound(benchmark::State& state, const std::string& id) {
    halvo::Pcm pcm;
    for (auto _ : state) {
        halvo::synthesizeSound(id, pcm);
        benchmark::DoNotOptimize(pcm.samples.data());
        benchmark::ClobberMemory();
    }
    state.counters["audio_s"] = pcm.seconds();
}

void encodeAmbient(benchmark::State& state) {
    halvo::Pcm pcm;
    halvo::synthesizeSound("ambient", pcm);
    for (auto _ : state) {
        std::vector<uint8_t> bytes = halvo::encodeWav(pcm);
        benchmark::DoNotOptimize(bytes.data());
    }
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

const bool kRegistered = [] {
    for (const std::string& id : halvo::cueSoundIds()) {
        benchmark::RegisterBenchmark(("sound_synth/cue/" + id).c_str(), makeSound, id)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05)
            ->Repetitions(5)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
    }
    for (const std::string& id : halvo::musicIds()) {
        benchmark::RegisterBenchmark(("sound_synth/music/" + id).c_str(), makeSound, id)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->Repetitions(5)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("sound_synth/encodeWav/ambient", encodeAmbient)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
