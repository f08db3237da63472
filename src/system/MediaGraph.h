#pragma once
// Our stand-in for a media filter graph: one sound file, run and stopped, with completion events the game polls
// once a frame.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "system/Types.h"

namespace velmora {

inline constexpr int32_t EC_COMPLETE = 1;
inline constexpr int32_t EC_USERABORT = 3;

class MediaGraph {
 public:
  virtual ~MediaGraph() = default;
  virtual HRESULT RenderFile(const char* fileName) = 0;
  virtual HRESULT Run() = 0;
  virtual HRESULT Stop() = 0;
  // Takes the next pending event; fails when none is waiting.
  virtual HRESULT GetEvent(int32_t& code) = 0;
};

// The rate every sound of the world is made at, at full bandwidth. The mixer plays at it, so a sound needs no
// resampling when it is loaded (an eight-second ambience took 18 ms to resample, on the main thread).
inline constexpr int kSoundRate = 48000;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Null when no graph can be built at all.
  virtual std::unique_ptr<MediaGraph> CreateGraph() = 0;
  // Every sound's loudness, 0 (silent) to 100 (as recorded).
  virtual void SetVolume(int percent) { volume_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
  int Volume() const { return volume_; }

 protected:
  int volume_ = 100;
};

// SDL2_mixer; silent (graphs that never play or complete) when there is no audio device.
std::unique_ptr<AudioBackend> CreateMixerAudio();

}  // namespace velmora
