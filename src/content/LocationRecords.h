#pragma once
// The records of a location file and their layouts: for each record its template's name, GUID and members in file
// order. The templates' text, the reader and the writer all follow from these tables, so a member is added or moved
// in one place.
#include <cstdint>
#include <string>
#include <variant>

namespace velmora {

struct LocationRecord {
  std::string FileName;
  std::string AmbientSound;  // empty: no ambient sound
};

struct NodeRecord {
  std::string Panorama;
  uint32_t NodeID = 0;
  uint32_t Type = 0;
};

struct HotspotRecord {
  uint32_t Tag = 0;
  std::string PassSound, FailSound, PassFile;
  uint32_t PassNode = 0, PassView = 0;
  std::string FailFile;
  uint32_t FailNode = 0, FailView = 0;
  uint32_t Left = 0, Top = 0, Bottom = 0, Right = 0;
  uint32_t Cursor = 0, PassDelay = 0, FailDelay = 0;
  // Whether a picture point lies on the hotspot, its edges included.
  bool Contains(uint32_t x, uint32_t y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
};

// What a hotspot's flag rule does, by the number the file stores; other numbers are read and ignored.
enum class FlagRuleKind : uint32_t {
  Test = 0,    // the hotspot passes only while the flag holds the value
  Assign = 1,  // a pass sets the flag to the value
};

struct FlagRuleRecord {
  FlagRuleKind Kind = FlagRuleKind::Test;
  uint32_t Flag = 0, Value = 0;
};

// A small looping picture painted into a node's picture: flames, water, a flickering lamp. Frame k of `Count` lies in
// the picture `Frames` at column k % Columns, row k / Columns, each Width x Height; it is painted at (Left, Top) of the
// node's picture, `Rate` frames a second from the arrival at the node, looping or stopping on the last frame. With
// `Flag` non-zero it shows only while that flag holds `Value`.
struct AnimationRecord {
  std::string Frames;
  uint32_t Left = 0, Top = 0, Width = 0, Height = 0;
  uint32_t Count = 0, Columns = 0, Rate = 0, Loops = 0;
  uint32_t Flag = 0, Value = 0;
};

// One member of a record: its name in the template and the field it fills (a STRING, or a DWORD as a number or a
// flag rule's kind).
template <class R>
struct RecordField {
  const char* name;
  std::variant<std::string R::*, uint32_t R::*, FlagRuleKind R::*> member;
};

template <class R>
struct RecordLayout;

template <>
struct RecordLayout<LocationRecord> {
  using R = LocationRecord;
  static constexpr const char* kName = "LocationRecord";
  static constexpr const char* kGuid = "EF7E3B04-E341-4AE8-B675-1F51BA772065";
  static constexpr bool kHoldsChildren = true;  // its nodes
  static constexpr RecordField<R> kFields[] = {{"FileName", &R::FileName}, {"AmbientSound", &R::AmbientSound}};
};

template <>
struct RecordLayout<NodeRecord> {
  using R = NodeRecord;
  static constexpr const char* kName = "NodeRecord";
  static constexpr const char* kGuid = "219C691A-B8A4-4242-9508-10CEC2282912";
  static constexpr bool kHoldsChildren = true;  // its hotspots and animations
  static constexpr RecordField<R> kFields[] = {{"Panorama", &R::Panorama}, {"NodeID", &R::NodeID}, {"Type", &R::Type}};
};

template <>
struct RecordLayout<HotspotRecord> {
  using R = HotspotRecord;
  static constexpr const char* kName = "HotspotRecord";
  static constexpr const char* kGuid = "8A9A1605-B656-416A-8A9D-F20589E126B8";
  static constexpr bool kHoldsChildren = true;  // its flag rules
  static constexpr RecordField<R> kFields[] = {{"Tag", &R::Tag},
                                               {"PassSound", &R::PassSound},
                                               {"FailSound", &R::FailSound},
                                               {"PassFile", &R::PassFile},
                                               {"PassNode", &R::PassNode},
                                               {"PassView", &R::PassView},
                                               {"FailFile", &R::FailFile},
                                               {"FailNode", &R::FailNode},
                                               {"FailView", &R::FailView},
                                               {"Left", &R::Left},
                                               {"Top", &R::Top},
                                               {"Bottom", &R::Bottom},
                                               {"Right", &R::Right},
                                               {"Cursor", &R::Cursor},
                                               {"PassDelay", &R::PassDelay},
                                               {"FailDelay", &R::FailDelay}};
};

template <>
struct RecordLayout<FlagRuleRecord> {
  using R = FlagRuleRecord;
  static constexpr const char* kName = "FlagRuleRecord";
  static constexpr const char* kGuid = "F9DE90C7-6821-4220-AF6A-36A6A559C22C";
  static constexpr bool kHoldsChildren = false;
  static constexpr RecordField<R> kFields[] = {{"Kind", &R::Kind}, {"Flag", &R::Flag}, {"Value", &R::Value}};
};

template <>
struct RecordLayout<AnimationRecord> {
  using R = AnimationRecord;
  static constexpr const char* kName = "AnimationRecord";
  static constexpr const char* kGuid = "3C5E8A21-7B44-4F0E-9A61-D2B7C4E85F13";
  static constexpr bool kHoldsChildren = false;
  static constexpr RecordField<R> kFields[] = {{"Frames", &R::Frames},   {"Left", &R::Left},     {"Top", &R::Top},
                                               {"Width", &R::Width},     {"Height", &R::Height}, {"Count", &R::Count},
                                               {"Columns", &R::Columns}, {"Rate", &R::Rate},     {"Loops", &R::Loops},
                                               {"Flag", &R::Flag},       {"Value", &R::Value}};
};

}  // namespace velmora
