#include "state/GameFlags.h"

namespace velmora {

GameFlag* GameFlags::Find(uint32_t id) {
  const auto it = first_.find(id);
  return it == first_.end() ? nullptr : &flags_[it->second];
}

const GameFlag* GameFlags::Find(uint32_t id) const {
  const auto it = first_.find(id);
  return it == first_.end() ? nullptr : &flags_[it->second];
}

void GameFlags::Append(uint32_t id, uint32_t value) {
  first_.emplace(id, flags_.size());  // keeps an earlier flag of the same id: the first match wins
  flags_.push_back({id, value});
}

void GameFlags::Set(uint32_t id, uint32_t value) {
  if (GameFlag* f = Find(id)) {
    f->value = value;
    return;
  }
  Append(id, value);
}

}  // namespace velmora
