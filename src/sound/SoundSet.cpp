#include "sound/SoundSet.h"

#include "system/Diagnostics.h"

namespace velmora {

bool SoundPlayer::Open(const char* fileName) {
  graph_.reset();
  if (audio_ == nullptr) return false;
  graph_ = audio_->CreateGraph();
  if (!graph_) return false;
  std::string name = fileName ? fileName : "";
  // A file that cannot be played stays silent; its name is reported once for the content author.
  // Names longer than the platform's 259 characters are refused whole: a cut name could name another file.
  if (name.size() > kMaxSoundName)
    ReportRefusedOnce("sound", name, "name longer than 259 characters");
  else if (Failed(graph_->RenderFile(name.c_str())))
    ReportUnreadableOnce("sound", name);
  fileName_ = name;
  return true;
}

void SoundPlayer::Play() {
  if (graph_) graph_->Run();
}

void SoundPlayer::HandleEvents() {
  if (!graph_) return;
  int32_t code;
  while (Succeeded(graph_->GetEvent(code))) {
    if (code != EC_COMPLETE && code != EC_USERABORT) continue;
    if (repeatLimit == -1 || replays_ < repeatLimit) {
      Open(fileName_.c_str());  // a fresh graph each time; the count survives
      Play();
      ++replays_;
      return;
    }
    owner_->Remove(this);  // destroys this player
    return;
  }
}

SoundPlayer* SoundSet::Play(const char* fileName, int32_t repeatLimit) {
  auto player = std::make_unique<SoundPlayer>(this, audio_);
  if (!player->Open(fileName)) return nullptr;
  player->repeatLimit = repeatLimit;
  players_.push_back(std::move(player));
  players_.back()->Play();
  return players_.back().get();
}

void SoundSet::Remove(SoundPlayer* player) {
  for (auto it = players_.begin(); it != players_.end(); ++it)
    if (it->get() == player) {
      players_.erase(it);
      return;
    }
}

void SoundSet::HandleEvents() {
  for (auto it = players_.begin(); it != players_.end();) {
    auto next = std::next(it);  // the call may remove this player
    (*it)->HandleEvents();
    it = next;
  }
}

}  // namespace velmora
