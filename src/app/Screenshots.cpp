/*
 * Copies frames on the caller's thread and encodes them on a background queue, so the caller waits
 * only for the copy. Take puts a shot into waiting_ and posts one WriteNext job, which moves the
 * shot out, writes it with the lock released, then files its path, its report and its emptied
 * buffer. mutex_ guards these shared containers, while encoder_ is only read once the constructor
 * is done.
 */
#include "app/Screenshots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/Utf8Path.h"
#include "media/Picture.h"
#include "system/Diagnostics.h"
#include "system/OsFiles.h"

namespace velmora {

ScreenshotWriter::ScreenshotWriter(Encoder encoder) : encoder_(std::move(encoder)) {
  if (!encoder_)
    encoder_ = [](const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height) {
      return SavePng(path.c_str(), pixels, width, height, width);
    };
}

ScreenshotWriter::~ScreenshotWriter() = default;

bool ScreenshotWriter::Take(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitch,
                            const std::string& folder, std::time_t when) {
  Shot shot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The shot being written has already left waiting_, so one more than the limit can be held in
    // memory.
    if (waiting_.size() >= kMostWaiting) {
      Say("screenshot skipped: %zu are still being written\n", waiting_.size());
      reports_.push_back("Screenshot skipped: " + std::to_string(waiting_.size()) + " are still being written");
      return false;
    }
    // A used buffer keeps its capacity, so frames of the same size need no new allocation.
    if (!spare_.empty()) {
      shot.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // The copy runs unlocked and drops row padding; pitch counts pixels, not bytes. With width 3 and
  // pitch 4, pixel x=1, y=2 is read from index 9 and stored at 7.
  shot.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      shot.pixels[static_cast<size_t>(y) * width + x] = pixels[y * pitch + x] | 0xFF000000u;
  shot.width = width;
  shot.height = height;
  shot.folder = folder;
  shot.when = when;
  const std::lock_guard<std::mutex> lock(mutex_);
  // Queued before its job is posted, so WriteNext finds a shot at the front.
  waiting_.push_back(std::move(shot));
  writer_.Post([this] { WriteNext(); });
  return true;
}

// Hands out one report per call, oldest first, including Take's notices of skipped shots.
bool ScreenshotWriter::TakeReport(std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reports_.empty()) return false;
  text = std::move(reports_.front());
  reports_.pop_front();
  return true;
}

std::vector<std::string> ScreenshotWriter::Finish() {
  // Flushed before locking: WriteNext needs mutex_ to finish, so waiting with it held would
  // deadlock.
  writer_.Flush();
  const std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

void ScreenshotWriter::WriteNext() {
  std::unique_lock<std::mutex> lock(mutex_);
  Shot shot = std::move(waiting_.front());  // each shot posts one job, in the order they were taken
  waiting_.pop_front();
  // Encoding is slow, and holding the lock through it would stall Take and TakeReport.
  lock.unlock();
  std::string report;
  const std::string path = Write(shot, report);
  lock.lock();
  if (!path.empty()) written_.push_back(path);
  reports_.push_back(std::move(report));
  spare_.push_back(std::move(shot.pixels));
}

std::string ScreenshotWriter::Write(const Shot& shot, std::string& report) const {
  std::error_code ec;
  std::filesystem::create_directories(Utf8Path(shot.folder), ec);
  char stamp[32];
  const std::tm local = os::LocalTime(shot.when);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  // Two shots within a second get numbered names; an earlier shot is never replaced.
  std::string path;
  // The empty path forces a first pass. The first name has no number, and the next shot with the
  // same stamp ends in "-2".
  for (int n = 1; path.empty() || std::filesystem::exists(Utf8Path(path), ec); ++n) {
    char name[64];
    if (n == 1)
      std::snprintf(name, sizeof name, "velmora-%s.png", stamp);
    else
      std::snprintf(name, sizeof name, "velmora-%s-%d.png", stamp, n);
    path = Utf8Name(Utf8Path(shot.folder) / name);
  }
  if (!encoder_(path, shot.pixels.data(), shot.width, shot.height)) {
    // Read before Say, whose own output could change errno.
    const char* why = std::strerror(errno);
    Say("could not write the screenshot %s: %s\n", path.c_str(), why);
    report = std::string("Screenshot not saved: ") + why;
    return "";
  }
  Say("screenshot %s\n", path.c_str());
  report = "Screenshot saved: " + Utf8Name(Utf8Path(path).filename());
  return path;
}

}  // namespace velmora
