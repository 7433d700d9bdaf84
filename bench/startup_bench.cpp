// From process start to the first presented frame, with the offscreen video driver: what a
// player waits before the game shows anything.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The game reports the time itself when asked, so process teardown is not counted.
double startupMs() {
    std::string cmd = std::string("HALVO_TIME_STARTUP=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
                      HALVO_GAME_PATH + " --frames 2 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char line[256];
    double ms = -1;
    while (fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "halvo: first frame presented %lf ms", &ms) == 1) break;
    }
    pclose(f);
    return ms;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        double ms = startupMs();
        if (ms < 0) {
            state.SkipWithError("the game did not report its first frame");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
