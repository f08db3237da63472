#pragma once
// The story's flags: one home for the game, the puzzles, the world generator and the tests.
#include <cstdint>

namespace velmora::story {

// Set to 1 when each puzzle is solved.
inline constexpr uint32_t kDialSolved = 2, kNumberSolved = 4, kCounterSolved = 5, kMemorySolved = 6;
// The stage: which board counts as solved now.
inline constexpr uint32_t kStage = 7;
inline constexpr uint32_t kCounterStage = 1, kNumberStage = 2, kMemoryStage = 3;
// The hall's three fires, lit one by one (counters, numbers, memory squares).
inline constexpr uint32_t kFireLit[3] = {8, 9, 10};

// The flags a new game starts with, all 0 but the stage.
inline constexpr uint32_t kFirstFlag = 2, kLastFlag = 10;
inline constexpr uint32_t StartValue(uint32_t flag) { return flag == kStage ? kCounterStage : 0; }

}  // namespace velmora::story
