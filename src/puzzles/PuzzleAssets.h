#pragma once
// The picture and sound files of the five puzzles and where solving one leads: one home that the puzzles, the
// world generator and the world checker share.
#include <cstdint>
#include <vector>

#include "puzzles/Puzzle.h"
#include "state/NodeTypes.h"
#include "system/Screen.h"

namespace velmora::assets {

using velmora::PuzzleExit;

inline constexpr const char* kDialDigits[10] = {
    "dial_number_00.dds", "dial_number_01.dds", "dial_number_02.dds", "dial_number_03.dds", "dial_number_04.dds",
    "dial_number_05.dds", "dial_number_06.dds", "dial_number_07.dds", "dial_number_08.dds", "dial_number_09.dds"};
inline constexpr const char* kDialHighlight = "dial_highlight.dds";
inline constexpr const char* kPeg = "peg.dds";
// By cell value: 0 is also the picture of a hidden value.
inline constexpr const char* kNumberValues[6] = {"0q.dds", "01.dds", "02.dds", "03.dds", "04.dds", "05.dds"};
inline constexpr const char* kNumberScores[5] = {"Number_00.dds", "Number_01.dds", "Number_02.dds", "Number_03.dds",
                                                 "Number_04.dds"};
inline constexpr const char* kCounter = "counter.dds";
inline constexpr const char* kCounterHighlight = "highlight.dds";
inline constexpr const char* kMemorySquare = "MemorySquare.dds";

inline constexpr const char* kKeySound = "buzzer5.wav";
inline constexpr const char* kDoorSound = "electronicdoor.wav";
inline constexpr const char* kLockedSound = "lockeddoor.wav";  // a code the door does not take
inline constexpr const char* kPegSound = "Clickfast.wav";
inline constexpr const char* kStartOverSound = "lasersword2.wav";
inline constexpr const char* kCycleSound = "emptychamber.wav";
inline constexpr const char* kSubmitSound = "doorslam.wav";
inline constexpr const char* kPlaceSound = "pop.wav";
inline constexpr const char* kAttackSound = "laserfire3.wav";
inline constexpr const char* kLightSound = "splat.wav";

struct PuzzleFiles {
  std::vector<const char*> pictures, sounds;
};

// What the puzzle of a node type needs; empty for a type without a puzzle.
inline PuzzleFiles FilesOfPuzzle(uint32_t nodeType) {
  PuzzleFiles f;
  switch (static_cast<NodeType>(nodeType)) {
    case NodeType::Dial:
      f.pictures.assign(std::begin(kDialDigits), std::end(kDialDigits));
      f.pictures.push_back(kDialHighlight);
      f.sounds = {kKeySound, kDoorSound, kLockedSound};
      break;
    case NodeType::Pegs:
      f.pictures = {kPeg};
      f.sounds = {kPegSound, kStartOverSound};
      break;
    case NodeType::Numbers:
      f.pictures.assign(std::begin(kNumberValues), std::end(kNumberValues));
      f.pictures.insert(f.pictures.end(), std::begin(kNumberScores), std::end(kNumberScores));
      f.sounds = {kCycleSound, kSubmitSound, kDoorSound, kStartOverSound};
      break;
    case NodeType::Counters:
      f.pictures = {kCounter, kCounterHighlight};
      f.sounds = {kPlaceSound, kAttackSound, kDoorSound, kStartOverSound};
      break;
    case NodeType::MemorySquares:
      f.pictures = {kMemorySquare};
      f.sounds = {kLightSound, kDoorSound, kStartOverSound};
      break;
    default: break;
  }
  return f;
}

// Where each solved puzzle sends the player (node 0: the puzzle never does).
inline constexpr PuzzleExit kDialExit{3, 1019};
inline constexpr PuzzleExit kBoardExit{6, 5300};  // the number, counter and memory-square puzzles

inline PuzzleExit ExitOfPuzzle(uint32_t nodeType) {
  return nodeType == static_cast<uint32_t>(NodeType::Dial)                                   ? kDialExit
         : nodeType >= static_cast<uint32_t>(NodeType::Numbers) && nodeType <= kLastNodeType ? kBoardExit
                                                                                             : PuzzleExit{};
}

}  // namespace velmora::assets
