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
  SoundPlayer(SoundSet* owner, Window* notifyWindow, AudioBackend* audio)
      : owner_(owner), notifyWindow_(notifyWindow), audio_(audio) {}
  HRESULT Open(const char* fileName);
  void Play();
  void HandleEvents();
  int32_t repeatLimit = 0;  // replays after the first play; -1 forever
  int32_t Replays() const { return replays_; }
  const std::string& FileName() const { return fileName_; }

 private:
  SoundSet* owner_;
  Window* notifyWindow_;
  AudioBackend* audio_;
  std::unique_ptr<MediaGraph> graph_;
  int32_t replays_ = 0;
  std::string fileName_;
};

class SoundSet {
 public:
  SoundSet(Window* notifyWindow, AudioBackend* audio) : notifyWindow_(notifyWindow), audio_(audio) {}
  // Starts a sound; null (and nothing kept) when its graph cannot be built.
  SoundPlayer* Play(const char* fileName, int32_t repeatLimit);
  void Remove(SoundPlayer* player);
  void HandleEvents();
  size_t Count() const { return players_.size(); }
  const std::list<std::unique_ptr<SoundPlayer>>& Players() const { return players_; }

 private:
  Window* notifyWindow_;
  AudioBackend* audio_;
  std::list<std::unique_ptr<SoundPlayer>> players_;  // in order of starting
};

}  // namespace velmora
