/*
 * Synthesises short sound effects and looping backgrounds in memory and writes each one as a
 * 16-bit mono WAV file. An effect starts as a silent buffer, has tones and filtered noise added on
 * top, and then goes through Save, which scales it to a chosen peak. The loops start from Ambient
 * instead, which fills the whole buffer so that its end meets its beginning. Noise comes from
 * fixed seeds, so a sound keeps its character from run to run.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "puzzles/PuzzleAssets.h"
#include "system/MediaGraph.h"

namespace world {

namespace assets = velmora::assets;
namespace {

constexpr int kRate = velmora::kSoundRate;
constexpr float kTau = 6.2831853f;

// Xorshift generator. A zero state would stay zero for good, so the added 1 gives even seed 0 a
// working start.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
  float Next() {  // -1..1
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    // The low 24 bits span 0 to 16777215, so the division gives 0 to 2 before the shift down.
    return static_cast<float>(s & 0xFFFFFF) / 8388607.5f - 1.0f;
  }
};

using Buffer = std::vector<float>;

Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

// Rises linearly to 1, then falls exponentially: with attack 0.003 and decay 0.05 the level is
// about 0.37 at 0.053 s. A zero attack skips the division.
float Env(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// One-pole low-pass run twice round the loop, so a looped noise has no seam.
void LowPassLoop(Buffer& b, float cutoff) {
  const float a = 1.0f - std::exp(-kTau * cutoff / kRate);
  float y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (float& x : b) {
      y += a * (x - y);
      // The first pass only settles y, leaving the samples alone; the second therefore starts from
      // the filter state at the loop's end.
      if (pass == 1) x = y;
    }
}

// Adds to what the buffer already holds and stops at its end, so a tone that runs over is cut, not
// wrapped. len must be above zero because the glide divides by it.
void Tone(Buffer& b, float start, float len, float f0, float f1, float amp, float attack, float decay,
          int harmonics = 1, bool square = false) {
  float phase = 0;
  const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float f = f0 + (f1 - f0) * (t / len);
    // Phase is accumulated because sin(kTau * f * t) with a moving f would overshoot: a glide from
    // 220 to 520 would end sounding at 820.
    phase += kTau * f / kRate;
    float v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / static_cast<float>(h);
    if (square) v = v > 0 ? 0.7f : -0.7f;
    b[s0 + i] += v * amp * Env(t, attack, decay);
  }
}

// A low cutoff also makes the noise quieter, so amp may exceed 1; Save brings the mix back into
// range.
void Noise(Buffer& b, float start, float len, float amp, float attack, float decay, float cutoff, uint32_t seed) {
  Rng rng(seed);
  const float a = 1.0f - std::exp(-kTau * cutoff / kRate);
  float y = 0;
  const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    y += a * (rng.Next() - y);
    b[s0 + i] += y * amp * Env(static_cast<float>(i) / kRate, attack, decay);
  }
}

// gain is the final peak as a fraction of full scale, so only relative amplitudes within a buffer
// matter. A peak of 2 with gain 0.5 gives scale 0.25 and a loudest sample of 16384.
bool Save(const std::string& path, Buffer b, float gain = 0.8f) {
  // The tiny floor keeps a silent buffer from dividing by zero.
  float peak = 1e-6f;
  for (float v : b) peak = std::max(peak, std::fabs(v));
  const float scale = gain / peak;
  std::vector<int16_t> pcm(b.size());
  for (size_t i = 0; i < b.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i] * scale, -1.0f, 1.0f) * 32767.0f));
  std::ofstream f(path, std::ios::binary);
  // Bytes go out in memory order, which matches WAV's little-endian fields only on a little-endian
  // machine.
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  // 36 counts the header bytes after this size field: 4 for WAVE, 24 for the format chunk and 8
  // for the data chunk's header.
  f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  f.write("data", 4), u32(data);
  f.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(data));
  return static_cast<bool>(f);
}

// A seamless loop: every tone completes whole cycles in the loop's length.
Buffer Ambient(float seconds, float drone, float noiseCutoff, float noiseAmp, uint32_t seed) {
  Buffer b = Silence(seconds);
  Rng rng(seed);
  for (float& v : b) v = rng.Next() * noiseAmp;
  LowPassLoop(b, noiseCutoff);
  // A second run steepens the roll-off. The drone is added afterwards, so the filter does not
  // touch it.
  LowPassLoop(b, noiseCutoff);
  const size_t n = b.size();
  if (drone > 0) {
    for (int h = 1; h <= 3; ++h) {
      // A drone of 55.1 over 8 seconds would make 440.8 cycles and click at the seam; rounding
      // gives 441.
      const float cycles = std::round(drone * h * seconds);  // whole cycles
      const float breathe = std::round(seconds / 4.0f);      // slow swell, also whole
      for (size_t i = 0; i < n; ++i) {
        // Here t is the fraction of the loop, not seconds, so whole cycle counts close exactly.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        b[i] += std::sin(kTau * cycles * t) * (0.08f / h) * (0.7f + 0.3f * std::sin(kTau * breathe * t));
      }
    }
  }
  return b;
}

}  // namespace

// Each save runs even after an earlier one fails, since &= does not short-circuit; the result is
// true only if all succeed.
bool WriteSounds(const std::string& dir) {
  auto at = [&dir](const char* name) { return dir + "/" + name; };
  bool ok = true;
  {  // a keypad key: a short electric buzz
    Buffer b = Silence(0.14f);
    Tone(b, 0, 0.14f, 170, 165, 0.6f, 0.003f, 0.05f, 1, true);
    Tone(b, 0, 0.14f, 340, 340, 0.2f, 0.003f, 0.04f);
    ok &= Save(at(assets::kKeySound), b, 0.5f);
  }
  {  // a heavy door sliding open: rising servo whine over a rumble
    Buffer b = Silence(1.6f);
    Tone(b, 0, 1.3f, 220, 520, 0.35f, 0.05f, 0.9f, 3);
    Noise(b, 0, 1.6f, 1.2f, 0.1f, 0.8f, 180, 11);
    Tone(b, 1.3f, 0.3f, 90, 60, 0.8f, 0.002f, 0.08f);
    ok &= Save(at(assets::kDoorSound), b);
  }
  {  // a peg picked up or set down
    Buffer b = Silence(0.06f);
    Noise(b, 0, 0.06f, 1.0f, 0.0005f, 0.006f, 5000, 21);
    Tone(b, 0, 0.06f, 1800, 1500, 0.4f, 0.0005f, 0.01f);
    ok &= Save(at(assets::kPegSound), b, 0.6f);
  }
  {  // a board sweeping itself clear
    Buffer b = Silence(1.0f);
    Tone(b, 0, 1.0f, 900, 120, 0.5f, 0.02f, 0.5f, 4);
    // Starting 0.02 s late on a falling glide puts this tone about 20.6 Hz above the first, not 5,
    // which roughens the sweep. Its last 0.02 s falls outside the buffer.
    Tone(b, 0.02f, 1.0f, 905, 125, 0.4f, 0.02f, 0.5f, 2);
    Noise(b, 0, 1.0f, 0.3f, 0.1f, 0.4f, 3000, 31);
    ok &= Save(at(assets::kStartOverSound), b);
  }
  {  // a stone rune turned: a hollow knock
    Buffer b = Silence(0.3f);
    Tone(b, 0, 0.3f, 420, 380, 0.7f, 0.002f, 0.07f, 2);
    Noise(b, 0, 0.3f, 0.6f, 0.001f, 0.03f, 900, 41);
    ok &= Save(at(assets::kCycleSound), b, 0.6f);
  }
  {  // a row scored: a heavy thud
    Buffer b = Silence(0.7f);
    Tone(b, 0, 0.7f, 70, 45, 1.0f, 0.002f, 0.18f);
    Noise(b, 0, 0.5f, 1.0f, 0.001f, 0.06f, 400, 51);
    ok &= Save(at(assets::kSubmitSound), b);
  }
  {  // a counter set on the board
    Buffer b = Silence(0.15f);
    Tone(b, 0, 0.15f, 900, 500, 0.8f, 0.001f, 0.04f);
    ok &= Save(at(assets::kPlaceSound), b, 0.6f);
  }
  {  // counters attacking each other: a descending zap
    Buffer b = Silence(0.45f);
    Tone(b, 0, 0.45f, 1400, 200, 0.5f, 0.002f, 0.2f, 1, true);
    ok &= Save(at(assets::kAttackSound), b, 0.5f);
  }
  {  // a memory square lighting: a soft bell
    Buffer b = Silence(0.6f);
    Tone(b, 0, 0.6f, 660, 660, 0.6f, 0.003f, 0.25f);
    Tone(b, 0, 0.6f, 1320, 1320, 0.2f, 0.003f, 0.12f);
    Tone(b, 0, 0.6f, 1990, 1990, 0.1f, 0.003f, 0.08f);
    ok &= Save(at(assets::kLightSound), b, 0.6f);
  }
  {  // two footsteps on stone
    Buffer b = Silence(0.9f);
    for (float s : {0.05f, 0.5f}) {
      Tone(b, s, 0.25f, 85, 60, 0.7f, 0.002f, 0.05f);
      // The seed follows the start time, so the two steps do not share identical noise.
      Noise(b, s, 0.2f, 0.7f, 0.001f, 0.04f, 1500, static_cast<uint32_t>(s * 100));
    }
    ok &= Save(at("footsteps.wav"), b, 0.5f);
  }
  {  // a locked door: the handle rattles
    Buffer b = Silence(0.6f);
    for (float s : {0.02f, 0.17f, 0.3f}) {
      Noise(b, s, 0.08f, 0.8f, 0.0005f, 0.015f, 4000, static_cast<uint32_t>(s * 1000));
      Tone(b, s, 0.1f, 2300, 2200, 0.3f, 0.0005f, 0.02f, 2);
    }
    Tone(b, 0.3f, 0.3f, 110, 90, 0.5f, 0.002f, 0.08f);
    ok &= Save(at("lockeddoor.wav"), b, 0.6f);
  }
  {  // an old door creaking open
    Buffer b = Silence(1.4f);
    Tone(b, 0, 1.3f, 160, 240, 0.5f, 0.2f, 0.8f, 6);
    Noise(b, 0, 1.4f, 0.3f, 0.2f, 0.8f, 2500, 61);
    ok &= Save(at("creak.wav"), b, 0.6f);
  }
  {  // a brazier catching fire
    Buffer b = Silence(1.5f);
    Noise(b, 0, 1.5f, 1.0f, 0.25f, 0.9f, 700, 71);
    Noise(b, 0.1f, 1.3f, 0.4f, 0.05f, 0.3f, 5000, 72);
    ok &= Save(at("kindle.wav"), b, 0.6f);
  }
  // Ambient loops, eight seconds each.
  {
    Buffer b = Ambient(8.0f, 55.0f, 300, 0.6f, 81);
    // Drips must finish inside the eight seconds, because Tone does not wrap; the last ends at
    // 6.3.
    for (float s : {0.7f, 3.1f, 5.9f}) Tone(b, s, 0.4f, 1400, 900, 0.25f, 0.001f, 0.05f);  // water drips
    ok &= Save(at("chamber.wav"), b, 0.35f);
  }
  ok &= Save(at("hall.wav"), Ambient(8.0f, 41.25f, 500, 0.8f, 91), 0.35f);
  {
    Buffer b = Ambient(8.0f, 0.0f, 900, 1.0f, 101);
    for (float s : {1.0f, 1.25f, 4.4f, 4.6f, 6.8f}) Tone(b, s, 0.18f, 3200, 4200, 0.12f, 0.01f, 0.06f, 2);  // birds
    ok &= Save(at("courtyard.wav"), b, 0.35f);
  }
  return ok;
}

}  // namespace world
