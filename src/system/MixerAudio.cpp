// Sound on SDL2_mixer: one chunk and one channel per graph.
//
// Completion and its races. Mix_ChannelFinished calls back on the audio thread when a sound ends, but
// synchronously on our thread (with the audio device locked) when we halt a channel. So:
//  - each play puts a fresh token in the channel's slot (an atomic); the callback swaps the slot to 0 and, only
//    if it found a token, records it under kEventsMutex, where the game's poll finds it;
//  - destroying a graph swaps its own token out of the slot (compare-and-swap) before halting, so the
//    synchronous callback finds 0 and does nothing; the main thread never holds kEventsMutex while halting;
//  - a token the callback took just before the graph died stays in the completed list as a bare number; no
//    graph will ever ask for it, and nothing points into freed memory.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "system/ContentCheck.h"
#include "system/Diagnostics.h"
#include "system/Files.h"
#include "system/MediaGraph.h"

namespace velmora {
namespace {

constexpr int kMaxChannels = 1024;
std::array<std::atomic<uint64_t>, kMaxChannels> g_channelToken{};
std::mutex g_eventsMutex;
std::vector<uint64_t> g_completed;
std::atomic<uint64_t> g_nextToken{1};
int g_channels = 0;

void OnChannelFinished(int channel) {
  if (channel < 0 || channel >= kMaxChannels) return;
  const uint64_t token = g_channelToken[channel].exchange(0);
  if (token == 0) return;
  std::lock_guard lock(g_eventsMutex);
  g_completed.push_back(token);
}

class MixerGraph : public MediaGraph {
 public:
  explicit MixerGraph(bool live) : live_(live) {}
  ~MixerGraph() override {
    Halt();
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
  }
  HRESULT RenderFile(const char* fileName) override {
    if (!live_) return S_OK;  // no audio device: every sound is silently "played"
    if (fileName == nullptr) return E_FAIL;
    // The mixer trusts the format chunk (a 1 Hz rate overflows its conversion buffer), so check it first.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes)) return E_FAIL;
    std::string why;
    if (!CheckWav(bytes, why)) {
      ReportRefusedOnce("sound", fileName, why);
      return E_FAIL;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    chunk_ = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    return chunk_ != nullptr ? S_OK : E_FAIL;
  }
  HRESULT Run() override {
    if (chunk_ == nullptr) return E_FAIL;
    Halt();
    // We choose the channel ourselves, so its token is in place before the sound can possibly end.
    // A slot without a token is free: its sound ended or was halted.
    int channel = -1;
    for (int c = 0; c < g_channels && channel < 0; ++c)
      if (g_channelToken[c].load() == 0) channel = c;
    if (channel < 0 && g_channels < kMaxChannels) {
      // Every channel is busy: grow (the default eight run out quickly).
      channel = g_channels;
      g_channels = std::min(kMaxChannels, std::max(16, g_channels * 2));
      Mix_AllocateChannels(g_channels);
    }
    if (channel < 0) return E_FAIL;
    token_ = g_nextToken++;
    channel_ = channel;
    g_channelToken[channel].store(token_);
    if (Mix_PlayChannel(channel, chunk_, 0) < 0) {
      uint64_t expected = token_;
      g_channelToken[channel].compare_exchange_strong(expected, 0);
      token_ = 0;
      channel_ = -1;
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT Stop() override {
    Halt();
    return S_OK;
  }
  HRESULT GetEvent(int32_t& code) override {
    if (token_ == 0) return E_FAIL;
    std::lock_guard lock(g_eventsMutex);
    auto it = std::find(g_completed.begin(), g_completed.end(), token_);
    if (it == g_completed.end()) return E_FAIL;
    g_completed.erase(it);
    token_ = 0;
    code = EC_COMPLETE;
    return S_OK;
  }

 private:
  void Halt() {
    if (channel_ < 0) return;
    uint64_t expected = token_;
    if (token_ != 0 && g_channelToken[channel_].compare_exchange_strong(expected, 0)) Mix_HaltChannel(channel_);
    channel_ = -1;
  }

  bool live_;
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
  uint64_t token_ = 0;
};

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // 1024 frames: smaller chunks finish early under the dummy driver, larger ones add latency.
    if (Mix_OpenAudio(kSoundRate, AUDIO_S16SYS, 2, 1024) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    g_channels = Mix_AllocateChannels(32);
    Mix_ChannelFinished(OnChannelFinished);
    live_ = true;
  }
  ~MixerAudio() override {
    if (!live_) return;
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::unique_ptr<MediaGraph> CreateGraph() override { return std::make_unique<MixerGraph>(live_); }
  void SetVolume(int percent) override {
    AudioBackend::SetVolume(percent);
    // The master volume covers channels the mixer adds later, too.
    if (live_) Mix_MasterVolume(volume_ * MIX_MAX_VOLUME / 100);
  }

 private:
  bool live_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateMixerAudio() { return std::make_unique<MixerAudio>(); }

}  // namespace velmora
