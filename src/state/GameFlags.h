#pragma once
// The game-state flags: ids and values in order of creation; the first match wins.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace velmora {

struct GameFlag {
  uint32_t id;
  uint32_t value;
};

class GameFlags {
 public:
  // The flag with this id nearest the head, or null. Pointers stay valid as flags are appended.
  GameFlag* Find(uint32_t id);
  const GameFlag* Find(uint32_t id) const;
  void Append(uint32_t id, uint32_t value);
  // Sets the first flag with this id, or appends one.
  void Set(uint32_t id, uint32_t value);
  auto begin() const { return flags_.begin(); }
  auto end() const { return flags_.end(); }
  size_t Size() const { return flags_.size(); }

 private:
  std::deque<GameFlag> flags_;
  // Id to the first flag of that id, so that restoring a large save is not quadratic.
  std::unordered_map<uint32_t, size_t> first_;
};

}  // namespace velmora
