#pragma once
// Every sound of the current location: one-shots removed when they end, loops replayed.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "system/MediaGraph.h"

namespace velmora {

class SoundSet;

inline constexpr size_t kMaxSoundName = 259;

class SoundPlayer {
 public:
  SoundPlayer(SoundSet* owner, AudioBackend* audio) : owner_(owner), audio_(audio) {}
  bool Open(const char* fileName);  // false when no graph could be built
  void Play();
  void HandleEvents();
  int32_t repeatLimit = 0;  // replays after the first play; -1 forever
  int32_t Replays() const { return replays_; }
  const std::string& FileName() const { return fileName_; }

 private:
  SoundSet* owner_;
  AudioBackend* audio_;
  std::unique_ptr<MediaGraph> graph_;
  int32_t replays_ = 0;
  std::string fileName_;
};

class SoundSet {
 public:
  explicit SoundSet(AudioBackend* audio) : audio_(audio) {}
  // Starts a sound; null (and nothing kept) when its graph cannot be built.
  SoundPlayer* Play(const char* fileName, int32_t repeatLimit);
  void Remove(SoundPlayer* player);
  // Replays or removes the sounds that ended since the last call; the location calls it once a frame.
  void HandleEvents();
  size_t Count() const { return players_.size(); }
  const std::list<std::unique_ptr<SoundPlayer>>& Players() const { return players_; }

 private:
  AudioBackend* audio_;
  std::list<std::unique_ptr<SoundPlayer>> players_;  // in order of starting
};

}  // namespace velmora
