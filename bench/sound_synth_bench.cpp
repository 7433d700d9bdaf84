// Time to make each sound the game asks for: cues are made on the main thread the first
// time they play, so each should take a few milliseconds at most; music may take longer
// on a worker thread.

#include <benchmark/benchmark.h>

#include <string>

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

void encode(benchmark::State& state) {
    halvo::Pcm pcm;
    halvo::synthesizeSound("ambient", pcm);
    for (auto _ : state) {
        auto bytes = halvo::encodeWav(pcm);
        benchmark::DoNotOptimize(bytes.data());
    }
}

const bool kRegistered = [] {
    for (const std::string& id : halvo::cueSoundIds()) {
        benchmark::RegisterBenchmark(("cue/" + id).c_str(), makeSound, id)->Unit(benchmark::kMillisecond);
    }
    for (const std::string& id : halvo::musicIds()) {
        benchmark::RegisterBenchmark(("music/" + id).c_str(), makeSound, id)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("encodeWav/ambient", encode)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
