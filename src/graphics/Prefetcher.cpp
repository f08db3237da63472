#include "graphics/Prefetcher.h"

#include <algorithm>

#include "media/Picture.h"
#include "system/Files.h"

namespace velmora {
namespace {

// The same checks and decoder as a picture loaded on the spot; a fault is left for that load to report. False too
// when the decoded pixels would take more than `room`.
bool Decode(const std::string& name, size_t room, DecodedPicture& picture, FileIdentity& identity) {
  std::vector<uint8_t> bytes;
  // The file is looked at before the read: a change during it shows as a mismatch when taken.
  if (!NameStaysInFolder(name) || !IdentifyFile(name, identity) || !ReadWholeFile(name.c_str(), bytes) ||
      !GetImageInfoFromMemory(bytes, picture.info) ||
      static_cast<size_t>(picture.info.width) * picture.info.height * 4 > room)
    return false;
  std::string why;
  return LoadPictureFromMemory(bytes, picture.info, picture.pixels, &why);
}

}  // namespace

PicturePrefetcher::PicturePrefetcher(size_t maxPictures, size_t budgetBytes)
    : maxPictures_(maxPictures), budgetBytes_(budgetBytes) {}

PicturePrefetcher::~PicturePrefetcher() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
}

void PicturePrefetcher::Want(const std::vector<std::string>& names) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Keep what is still wanted (and whatever is being decoded: the decoder owns it until it is done).
  std::deque<Entry> kept;
  for (Entry& e : entries_)
    if (e.state == State::Decoding || std::find(names.begin(), names.end(), e.name) != names.end())
      kept.push_back(std::move(e));
  entries_ = std::move(kept);
  for (const std::string& name : names) {
    if (entries_.size() >= maxPictures_) break;
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (known || name.empty()) continue;
    entries_.push_back(Entry{name, State::Queued, {}, {}});
    if (!decoder_.Started()) PrepareDecodersForThreads();  // before the first decode off the game's thread
    decoder_.Post([this] { DecodeNext(); });
  }
}

std::optional<DecodedPicture> PicturePrefetcher::Take(const std::string& name) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) return std::nullopt;
    if (it->state == State::Decoding) {
      decoded_.wait(lock);  // the same picture, nearly done: cheaper than decoding it again
      continue;
    }
    std::optional<DecodedPicture> out;
    FileIdentity now;
    // Replaced, rewritten or deleted since it was read: what was decoded is not what the file holds.
    if (it->state == State::Ready && IdentifyFile(name, now) && now == it->identity) out = std::move(it->picture);
    entries_.erase(it);
    return out;
  }
}

// Every picture queued has a decode posted after it, so once those have run none is queued or being decoded.
void PicturePrefetcher::WaitIdle() { decoder_.Flush(); }

size_t PicturePrefetcher::ReadyBytes() const {
  size_t bytes = 0;
  for (const Entry& e : entries_)
    if (e.state == State::Ready) bytes += e.picture.pixels.Pitch() * e.picture.pixels.Height() * 4;
  return bytes;
}

void PicturePrefetcher::DecodeNext() {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto next =
      std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state == State::Queued; });
  if (stop_ || next == entries_.end()) return;
  next->state = State::Decoding;
  const std::string name = next->name;
  const size_t room = budgetBytes_ - std::min(budgetBytes_, ReadyBytes());
  lock.unlock();
  DecodedPicture picture;
  FileIdentity identity;
  const bool ok = Decode(name, room, picture, identity);
  lock.lock();
  // Entries move when the wish list changes; find this one again by name.
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.name == name && e.state == State::Decoding; });
  if (it != entries_.end()) {
    it->state = ok ? State::Ready : State::Failed;
    if (ok) it->picture = std::move(picture), it->identity = identity;
  }
  decoded_.notify_all();
}

}  // namespace velmora
