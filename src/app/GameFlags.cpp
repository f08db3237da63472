/*
 * Finds flags by scanning for their id; Set overwrites the first match or appends a new entry,
 * while Find gives null.
 */
#include "app/GameFlags.h"

namespace velmora {

GameFlag* GameFlags::Find(uint32_t id) {
  for (auto& f : flags_)
    if (f.id == id) return &f;
  return nullptr;
}

const GameFlag* GameFlags::Find(uint32_t id) const {
  for (const auto& f : flags_)
    if (f.id == id) return &f;
  return nullptr;
}

void GameFlags::Set(uint32_t id, uint32_t value) {
  if (GameFlag* f = Find(id)) {
    f->value = value;
    return;
  }
  Append(id, value);
}

}  // namespace velmora
