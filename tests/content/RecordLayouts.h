#pragma once
// What a location file's templates declare, written out by hand as the files already written have them: the tests'
// own statement of the format, apart from the tables the game reads it with.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "content/LocationFile.h"

namespace velmora::test {

struct RecordLayout {
  const char* name;
  const Guid* guid;
  std::vector<std::pair<bool, const char*>> members;  // (a STRING, else a DWORD; the member's name)
  bool open;                                          // may hold other records
};

inline const std::vector<RecordLayout>& RecordLayouts() {
  constexpr bool S = true, D = false;
  static const std::vector<RecordLayout> layouts = {
      {"LocationRecord", &guids::LocationRecord, {{S, "FileName"}, {S, "AmbientSound"}}, true},
      {"NodeRecord", &guids::NodeRecord, {{S, "Panorama"}, {D, "NodeID"}, {D, "Type"}}, true},
      {"HotspotRecord",
       &guids::HotspotRecord,
       {{D, "Tag"},
        {S, "PassSound"},
        {S, "FailSound"},
        {S, "PassFile"},
        {D, "PassNode"},
        {D, "PassView"},
        {S, "FailFile"},
        {D, "FailNode"},
        {D, "FailView"},
        {D, "Left"},
        {D, "Top"},
        {D, "Bottom"},
        {D, "Right"},
        {D, "Cursor"},
        {D, "PassDelay"},
        {D, "FailDelay"}},
       true},
      {"FlagRuleRecord", &guids::FlagRuleRecord, {{D, "Kind"}, {D, "Flag"}, {D, "Value"}}, false},
      {"AnimationRecord",
       &guids::AnimationRecord,
       {{S, "Frames"},
        {D, "Left"},
        {D, "Top"},
        {D, "Width"},
        {D, "Height"},
        {D, "Count"},
        {D, "Columns"},
        {D, "Rate"},
        {D, "Loops"},
        {D, "Flag"},
        {D, "Value"}},
       false},
  };
  return layouts;
}

// Checks a hotspot whose every member was given its own value in file order: 101, "ps.wav", "fs.wav", "pf.X", 102,
// 103, "ff.X", then 104 to 112.
inline void ExpectNumberedHotspot(const HotspotRecord& h) {
  EXPECT_EQ(std::tie(h.Tag, h.PassSound, h.FailSound, h.PassFile, h.PassNode, h.PassView, h.FailFile, h.FailNode,
                     h.FailView, h.Left, h.Top, h.Bottom, h.Right, h.Cursor, h.PassDelay, h.FailDelay),
            std::make_tuple(101u, std::string("ps.wav"), std::string("fs.wav"), std::string("pf.X"), 102u, 103u,
                            std::string("ff.X"), 104u, 105u, 106u, 107u, 108u, 109u, 110u, 111u, 112u));
}

}  // namespace velmora::test
