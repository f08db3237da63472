#include "World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "FlatPictures.h"
#include "Places.h"
#include "Sounds.h"
#include "base/Utf8Path.h"

namespace world {

namespace {

bool Places(Builder& b) {
  bool ok = AncientRoom(b);
  ok &= GreatHall(b);
  ok &= Sanctum(b);
  return ok;
}

// The pixels the places will render. The places write their location files (and the frames they paint) themselves,
// so the planning pass gets a folder of its own for them, removed afterwards: the world's folder is left as it was.
uint64_t PlannedPixels(const std::string& dir, const WorldOptions& options) {
  const std::filesystem::path scratch = velmora::Utf8Path(dir) / ".planning";
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  std::filesystem::create_directories(scratch, ec);
  Builder plan = Builder::Planning(velmora::Utf8Name(scratch), options);
  Places(plan);
  std::filesystem::remove_all(scratch, ec);
  return plan.PlannedPixels();
}

}  // namespace

bool GenerateWorld(const std::string& dir, const WorldOptions& options, WorldProgress* progress) {
  if (progress != nullptr) progress->Planned(PlannedPixels(dir, options));
  Builder b(dir, options, progress);
  bool ok = WriteInterfacePictures(dir);
  ok &= WriteSounds(dir);
  ok &= Places(b);
  return ok;
}

void ProgressMeter::Begin(const std::string& name, uint64_t pixels, double now) {
  if (started_)
    done_ += step_;
  else
    first_ = now, started_ = true;
  name_ = name, step_ = pixels, begun_ = now;
}

double ProgressMeter::Rate() const {
  return done_ > 0 && begun_ > first_ ? static_cast<double>(done_) / (begun_ - first_) : 0.0;
}

double ProgressMeter::DoneInStep(double now) const {
  // A rendering that takes longer than expected holds the bar a pixel short of its end: the last one never shows
  // 100% (nor no time left) while it still renders.
  return std::min(static_cast<double>(step_ > 0 ? step_ - 1 : 0), Rate() * std::max(0.0, now - begun_));
}

double ProgressMeter::Fraction(double now) const {
  if (total_ == 0) return 1.0;
  return std::clamp((static_cast<double>(done_) + DoneInStep(now)) / static_cast<double>(total_), 0.0, 1.0);
}

double ProgressMeter::SecondsLeft(double now) const {
  const double rate = Rate();
  if (rate <= 0) return -1;
  return std::max(0.0, static_cast<double>(total_) - static_cast<double>(done_) - DoneInStep(now)) / rate;
}

std::string ProgressLine(const std::string& name, double fraction, double secondsLeft) {
  constexpr size_t kNameWidth = 24;
  constexpr int kBarWidth = 30;
  const double f = fraction >= 0 ? std::min(fraction, 1.0) : 0.0;  // NaN too
  std::string line = name.size() <= kNameWidth ? name : name.substr(0, kNameWidth - 3) + "...";
  line.resize(kNameWidth, ' ');
  // Rounded down, so that the bar is full and says 100% only when all is done; the nudge keeps a fraction such as
  // 0.29 (a little less in binary) at 29%.
  const int filled = static_cast<int>(f * kBarWidth + 1e-9), percent = static_cast<int>(f * 100 + 1e-9);
  line +=
      " [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
  char tail[40];
  if (secondsLeft < 0 || std::isnan(secondsLeft)) {
    std::snprintf(tail, sizeof tail, "] %3d%%  --:-- left", percent);
  } else {
    // Rounded up: the last second left shows as 0:01 until it is over.
    const long s = static_cast<long>(std::ceil(std::min(secondsLeft, 99 * 3600.0 + 59 * 60 + 59)));
    if (s >= 3600)
      std::snprintf(tail, sizeof tail, "] %3d%%  %ld:%02ld:%02ld left", percent, s / 3600, s / 60 % 60, s % 60);
    else
      std::snprintf(tail, sizeof tail, "] %3d%%  %ld:%02ld left", percent, s / 60, s % 60);
  }
  line += tail;
  line.resize(kProgressLineWidth, ' ');
  return line;
}

}  // namespace world
