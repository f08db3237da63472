#pragma once
// What a location file's templates declare, written out by hand as the files already written have them: the tests'
// own statement of the format, apart from the tables the game reads it with.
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

}  // namespace velmora::test
