#include <fstream>
#include <tuple>

#include "TestSupport.h"
#include "content/LocationFile.h"
#include "content/LocationWriter.h"
#include "content/RecordLayouts.h"

namespace velmora {
namespace {

using test::TempDir;

// Writes the text and reads it back the way the game does.
void ReadBack(const std::string& text, LocationFile& f, const TempDir& dir) {
  std::ofstream(dir.File("w.X"), std::ios::binary) << text;
  f.Load(dir.File("w.X").c_str());
}

// Every field a value of its own, so a field written into its neighbour's place shows when read.
TEST(LocationWriterTest, WhatItWritesTheGameReadsFieldForField) {
  LocationWriter w({"w.X", "amb.wav"});
  w.AddNode({"n.jpg", 201, 202});
  w.AddHotspot({101, "ps.wav", "fs.wav", "pf.X", 102, 103, "ff.X", 104, 105, 106, 107, 108, 109, 110, 111, 112});
  w.AddRule({FlagRuleKind::Assign, 302, 303});
  w.AddRule({FlagRuleKind::Test, 304, 305});
  w.AddAnimation({"fire.png", 401, 402, 403, 404, 405, 406, 407, 408, 409, 410});
  std::string text;
  ASSERT_TRUE(w.WriteToString(text));

  TempDir dir;
  LocationFile f;
  ReadBack(text, f, dir);
  ASSERT_TRUE(f.ReadError().empty()) << f.ReadError();
  ASSERT_NE(f.Header(), nullptr);
  EXPECT_EQ(std::tie(f.Header()->FileName, f.Header()->AmbientSound),
            std::make_tuple(std::string("w.X"), std::string("amb.wav")));
  const NodeEntry* n = f.FindNode(201);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(std::tie(n->Record()->Panorama, n->Record()->Type), std::make_tuple(std::string("n.jpg"), 202u));
  ASSERT_EQ(n->Hotspots().size(), 1u);
  const HotspotRecord& h = *n->Hotspots()[0]->Record();
  test::ExpectNumberedHotspot(h);
  const auto& rules = n->Hotspots()[0]->Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(std::tie(rules[0].record->Kind, rules[0].record->Flag, rules[0].record->Value),
            std::make_tuple(FlagRuleKind::Assign, 302u, 303u));
  EXPECT_EQ(rules[1].record->Kind, FlagRuleKind::Test);
  ASSERT_EQ(n->Animations().size(), 1u);
  const AnimationRecord& a = *n->Animations()[0];
  EXPECT_EQ(std::tie(a.Frames, a.Left, a.Top, a.Width, a.Height, a.Count, a.Columns, a.Rate, a.Loops, a.Flag, a.Value),
            std::make_tuple(std::string("fire.png"), 401u, 402u, 403u, 404u, 405u, 406u, 407u, 408u, 409u, 410u));
}

// The file the generator writes, byte for byte: the templates the game's files declare (the animations' only when
// there are animations), then the tree with each node named by its id.
TEST(LocationWriterTest, WritesTheTemplatesAndNamesNodesByTheirIds) {
  LocationWriter w({"w.X", ""});
  w.AddNode({"a.jpg", 7, 0});
  w.AddHotspot({0, "", "", "", 8, 512, "", 0, 0, 1, 2, 3, 4, 3, 0, 0});
  w.AddRule({FlagRuleKind::Test, 2, 1});
  std::string text;
  ASSERT_TRUE(w.WriteToString(text));
  EXPECT_EQ(text.find("template AnimationRecord"), std::string::npos);
  const std::string templates = LocationTemplatesText();
  const std::string still = templates.substr(0, templates.find("\ntemplate AnimationRecord"));
  EXPECT_EQ(text.substr(0, 17 + still.size()), "xof 0303txt 0032\n" + still) << text;
  EXPECT_NE(text.find("NodeRecord Node7 {"), std::string::npos) << text;

  w.AddAnimation({"f.png", 0, 0, 1, 1, 1, 1, 1, 1, 0, 0});
  ASSERT_TRUE(w.WriteToString(text));
  EXPECT_NE(text.find("template AnimationRecord"), std::string::npos);
}

TEST(LocationWriterTest, RecordsWithoutAParentAreLeftOut) {
  LocationWriter w({"w.X", ""});
  w.AddHotspot({});  // no node yet
  w.AddRule({});     // no hotspot yet
  w.AddAnimation({});
  w.AddNode({"a.jpg", 1, 0});
  w.AddRule({});  // the node has no hotspot
  std::string text;
  ASSERT_TRUE(w.WriteToString(text));
  EXPECT_EQ(text.find("template AnimationRecord"), std::string::npos);  // the animation left out declares nothing
  TempDir dir;
  LocationFile f;
  ReadBack(text, f, dir);
  ASSERT_EQ(f.Nodes().size(), 1u);
  EXPECT_TRUE(f.Nodes()[0]->Hotspots().empty());
  EXPECT_TRUE(f.Nodes()[0]->Animations().empty());
}

// The declarations every location file carries, member by member: files already written depend on them.
TEST(LocationWriterTest, TheTemplatesDeclareEachRecordsMembersInFileOrder) {
  XTemplateRegistry registry;
  ASSERT_TRUE(registry.RegisterTemplates("xof 0303txt 0032\n" + LocationTemplatesText()));
  for (const test::RecordLayout& e : test::RecordLayouts()) {
    const XTemplate* t = registry.Find(e.name);
    ASSERT_NE(t, nullptr) << e.name;
    EXPECT_TRUE(t->guid == *e.guid) << e.name;
    EXPECT_EQ(t->children, e.open ? XTemplate::Children::Open : XTemplate::Children::Closed) << e.name;
    ASSERT_EQ(t->members.size(), e.members.size()) << e.name;
    for (size_t i = 0; i < e.members.size(); ++i) {
      EXPECT_EQ(t->members[i].type, e.members[i].first ? XType::String : XType::DWord) << e.name << " " << i;
      EXPECT_EQ(t->members[i].name, e.members[i].second) << e.name << " " << i;
      EXPECT_TRUE(t->members[i].dims.empty()) << e.name << " " << i;
    }
  }
  Guid hotspot;
  ASSERT_TRUE(Guid::Parse("8A9A1605-B656-416A-8A9D-F20589E126B8", hotspot));
  EXPECT_TRUE(guids::HotspotRecord == hotspot);
}

TEST(LocationWriterTest, RefusesAStringItCannotWrite) {
  LocationWriter w({"w.X", "a\"b.wav"});
  std::string text = "untouched";
  EXPECT_FALSE(w.WriteToString(text));
}

}  // namespace
}  // namespace velmora
