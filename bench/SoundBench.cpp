// Latency from SoundSet::Play to the first mixed non-silent sample, under SDL's dummy audio driver.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "sound/SoundSet.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// Clock ticks at the first loud sample, with 0 meaning none heard yet. The mixer's thread writes
// it while the benchmark's thread polls it, hence the atomic.
std::atomic<int64_t> g_firstLoud{0};

// SDL_mixer calls this with each mixed buffer. len counts bytes, two to a sample. The limit of
// 1000 lies well below the tone's 9000, and once a time is stored later buffers are ignored until
// the benchmark sets it back to 0.
void PostMix(void*, Uint8* stream, int len) {
  if (g_firstLoud.load() != 0) return;
  const int16_t* s = reinterpret_cast<const int16_t*>(stream);
  for (int i = 0; i < len / 2; ++i)
    if (s[i] > 1000 || s[i] < -1000) {
      g_firstLoud = Clock::now().time_since_epoch().count();
      return;
    }
}

std::string HalfSecondWav() {
  const auto path = std::filesystem::temp_directory_path() / "velmora-bench-tone.wav";
  const uint32_t samples = 22050, data = samples * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16), f.write("data", 4), u32(data);
  // A square wave that changes sign every 40 samples. Sample 0 is already -9000, so no quiet
  // lead-in adds to the latency.
  for (uint32_t i = 0; i < samples; ++i) u16((i / 40) % 2 ? 9000 : static_cast<uint16_t>(-9000));
  return path.string();
}

void BM_SoundStartLatency(benchmark::State& state) {
  // The last argument leaves a driver already set in the environment alone. This must come before
  // the audio is created, as SDL reads the variable when it opens the device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string wav = HalfSecondWav();
  auto audio = CreateMixerAudio();
  Mix_SetPostMix(PostMix, nullptr);
  std::vector<double> ms;
  for (auto _ : state) {
    SoundSet set(audio.get());
    g_firstLoud = 0;
    const auto start = Clock::now();
    set.Play(wav.c_str(), 0);
    // The 200 microsecond sleep does not blur the result, because the callback takes the time
    // itself. The wait is limited to two seconds.
    while (g_firstLoud.load() == 0 && Clock::now() - start < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double elapsed =
        std::chrono::duration<double>(Clock::time_point(Clock::duration(g_firstLoud.load())) - start).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
  }
  Mix_SetPostMix(nullptr, nullptr);
  std::sort(ms.begin(), ms.end());
  // With 40 sorted times this takes index 20, the upper of the two middle ones.
  if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
}
BENCHMARK(BM_SoundStartLatency)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
