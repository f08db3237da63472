#pragma once
// Pictures the player may need next, decoded on a worker thread so that a move to them costs no decode.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "renderer/Surface.h"
#include "system/BackgroundQueue.h"
#include "system/Files.h"

namespace velmora {

struct DecodedPicture {
  ImageInfo info;
  PixelBuffer pixels;
};

class PicturePrefetcher {
 public:
  // At most `maxPictures` kept or being decoded, and at most `budgetBytes` of decoded pixels: room for two full
  // panoramas (18 MB each), or one and the close-ups around it.
  explicit PicturePrefetcher(size_t maxPictures = 3, size_t budgetBytes = size_t{40} << 20);
  ~PicturePrefetcher();
  PicturePrefetcher(const PicturePrefetcher&) = delete;
  PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

  // The pictures wanted next, most likely first. Pictures no longer wanted are dropped (one being decoded
  // finishes first); the first ones wanted that fit are queued. The worker starts on the first wish.
  void Want(const std::vector<std::string>& names);
  // A wanted picture, decoded: waits while it is being decoded. Nothing when it was not wanted, not started yet,
  // its file has changed or gone since it was read, or could not be decoded (the caller then loads it itself, as
  // without a prefetcher, and reports any fault).
  std::optional<DecodedPicture> Take(const std::string& name);
  // Blocks until nothing is queued or being decoded (for tests and benchmarks).
  void WaitIdle();

 private:
  enum class State { Queued, Decoding, Ready, Failed };
  struct Entry {
    std::string name;
    State state = State::Queued;
    DecodedPicture picture;
    FileIdentity identity;  // the file as it was before it was read: a changed file is loaded afresh
  };
  // The job posted for each picture queued: decodes the first one still queued (none when it is no longer wanted).
  void DecodeNext();
  size_t ReadyBytes() const;

  const size_t maxPictures_, budgetBytes_;
  std::mutex mutex_;
  std::condition_variable decoded_;  // Take waits for the picture being decoded
  std::deque<Entry> entries_;
  bool stop_ = false;        // the end: what is queued is left, only the decode under way finishes
  BackgroundQueue decoder_;  // last: its end finishes the decode under way while the rest is still there
};

}  // namespace velmora
