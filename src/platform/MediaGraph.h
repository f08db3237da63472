#pragma once
// Our stand-in for a media filter graph: one sound file, run and stopped, with completion events
// drained with a zero time-out and a notify message posted to the window.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/Types.h"

namespace velmora {

inline constexpr int32_t EC_COMPLETE = 1;
inline constexpr int32_t EC_USERABORT = 3;
inline constexpr uint32_t WM_SOUND_EVENT = WM_APP + 1;

class MediaGraph {
 public:
  virtual ~MediaGraph() = default;
  virtual HRESULT RenderFile(const char* fileName) = 0;
  virtual HRESULT Run() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetNotifyWindow(Window* window, uint32_t message) = 0;
  // Takes the next pending event; fails when none is waiting.
  virtual HRESULT GetEvent(int32_t& code) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Null when no graph can be built at all.
  virtual std::unique_ptr<MediaGraph> CreateGraph() = 0;
};

// Tests decide when a sound completes.
class ManualAudio : public AudioBackend {
 public:
  struct Record {
    std::string file;
    bool rendered = false;
    bool running = false;
    bool destroyed = false;
    Window* window = nullptr;
    uint32_t message = 0;
    std::vector<int32_t> events;
  };
  std::unique_ptr<MediaGraph> CreateGraph() override;
  // Queues an event for a live graph and posts its notify message.
  bool Raise(size_t graph, int32_t code);
  // The newest live graph playing this file, or -1.
  int Find(const std::string& file) const;
  size_t Count() const { return records_.size(); }
  size_t LiveCount() const;
  const Record& At(size_t i) const { return *records_[i]; }
  bool failCreate = false;

 private:
  std::vector<std::shared_ptr<Record>> records_;
};

// SDL2_mixer; silent (graphs that never play or complete) when there is no audio device.
std::unique_ptr<AudioBackend> CreateMixerAudio();

}  // namespace velmora
