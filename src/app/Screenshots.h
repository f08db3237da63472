#pragma once
// F12's screenshots, encoded and written on a thread of their own: a press costs the frame a copy of its pixels,
// never the PNG encoding and the write (0.3 to 0.45 s each).
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "system/BackgroundQueue.h"

namespace velmora {

class ScreenshotWriter {
 public:
  // Frames waiting to be written beyond this are refused: a held F12 must not fill the memory.
  static constexpr size_t kMostWaiting = 16;

  // Writes one picture whole to the path, or fails with errno set; the PNG writer unless a test gives another.
  using Encoder = std::function<bool(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height)>;
  explicit ScreenshotWriter(Encoder encoder = nullptr);
  ~ScreenshotWriter();  // writes every waiting shot first
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Copies the frame (made opaque, as the player saw it) to be written as "velmora-<time>.png" in the folder;
  // false, and named on standard error, when too many are still waiting.
  bool Take(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitch, const std::string& folder,
            std::time_t when);
  // What became of the next shot written since the last call, for the player ("Screenshot saved: NAME" or why it
  // was not); false when there is no news. Cheap enough for every frame.
  bool TakeReport(std::string& text);
  // Waits until every shot taken so far is written (or has failed); the paths of those written, in order.
  std::vector<std::string> Finish();

 private:
  struct Shot {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    std::string folder;
    std::time_t when = 0;
  };
  // The job posted for each shot taken: writes the first one waiting.
  void WriteNext();
  std::string Write(const Shot& shot, std::string& report) const;

  Encoder encoder_;
  std::mutex mutex_;
  std::deque<Shot> waiting_;                  // not yet begun: the one being written is no longer here
  std::vector<std::vector<uint32_t>> spare_;  // pixel buffers of written shots, used again
  std::vector<std::string> written_;
  std::deque<std::string> reports_;
  BackgroundQueue writer_;  // last: its end writes every waiting shot while the rest is still there
};

}  // namespace velmora
