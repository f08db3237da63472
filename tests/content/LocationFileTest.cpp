/*
 * Each test writes a small location file into a temporary directory, loads it with LocationFile
 * and checks the tree that comes out: header, nodes, hotspots, flag rules. Text files are built
 * from the inside out: Hotspot's text goes into Node as its body, and File puts the signature and
 * the template declarations in front. Binary files are built by BinaryX, which appends to one
 * buffer, so its calls must follow file order. The last test loads one location in both forms and
 * puts both through the same checks.
 */
#include <fstream>
#include <tuple>

#include "TestSupport.h"
#include "content/LocationFile.h"
#include "content/RecordLayouts.h"

namespace velmora {
namespace {

using test::TempDir;

// The body goes after the last member's semicolon but inside the braces, which makes the records
// in it children of this node.
std::string Node(const char* pano, int id, int type, const std::string& body = "") {
  return std::string(" NodeRecord { \"") + pano + "\"; " + std::to_string(id) + "; " + std::to_string(type) + ";\n" +
         body + " }\n";
}
// The sixteen members stand in template order, where Bottom comes before Right: the 100, 200, 300
// after left are Top, Bottom and Right.
std::string Hotspot(int left, int passNode, const std::string& rules = "") {
  return "  HotspotRecord { 0; \"step.wav\"; \"\"; \"\"; " + std::to_string(passNode) + "; 512; \"\"; 0; 0; " +
         std::to_string(left) + "; 100; 200; 300; 3; 0; 0;\n" + rules + "  }\n";
}

std::string File(const std::string& body) { return "xof 0303txt 0032\n" + LocationTemplatesText() + body; }

// The temporary stream closes at the end of the statement, so the text is on disk before a test
// calls Load.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(LocationFileTest, ReadsTheFourLevelsInFileOrder) {
  TempDir dir;
  Write(dir.File("Room.X"),
        File("LocationRecord { \"Room.X\"; \"wind.wav\";\n" +
             Node("a.jpg", 7, 0,
                  Hotspot(10, 8, "   FlagRuleRecord { 0; 2; 1; }\n   FlagRuleRecord { 1; 5; 1; }\n") + Hotspot(20, 9)) +
             Node("b.jpg", 8, 1) + " HotspotRecord { 0; \"\"; \"\"; \"\"; 1; 1; \"\"; 0; 0; 0; 0; 0; 0; 0; 0; 0; }\n" +
             "}\n"));
  LocationFile f;
  f.Load(dir.File("Room.X").c_str());
  ASSERT_NE(f.Header(), nullptr);
  EXPECT_EQ(f.Header()->FileName, "Room.X");
  EXPECT_EQ(f.Header()->AmbientSound, "wind.wav");
  ASSERT_EQ(f.Nodes().size(), 2u);  // the stray hotspot under the location is ignored
  NodeEntry* n7 = f.FindNode(7);
  ASSERT_NE(n7, nullptr);
  EXPECT_EQ(n7->Record()->Panorama, "a.jpg");
  ASSERT_EQ(n7->Hotspots().size(), 2u);
  const HotspotRecord* h = n7->Hotspots()[0]->Record();
  EXPECT_EQ(h->PassSound, "step.wav");
  EXPECT_EQ(h->PassNode, 8u);
  EXPECT_EQ(h->Left, 10u);
  EXPECT_EQ(h->Bottom, 200u);
  EXPECT_EQ(h->Right, 300u);
  EXPECT_EQ(h->Cursor, 3u);
  ASSERT_EQ(n7->Hotspots()[0]->Rules().size(), 2u);
  // Index 1 is the second rule in the text, { 1; 5; 1; }, and its first member, 1, reads as
  // Assign.
  EXPECT_EQ(n7->Hotspots()[0]->Rules()[1].record->Kind, FlagRuleKind::Assign);
  // Rules belong to the hotspot that encloses them; the first one's two must not spill over to the
  // next.
  EXPECT_TRUE(n7->Hotspots()[1]->Rules().empty());
  // Loading selects no node, and looking one up with FindNode does not either.
  EXPECT_EQ(f.CurrentNode(), nullptr);
}

// Every member a value of its own: a member read into its neighbour's field shows.
TEST(LocationFileTest, EachMemberLandsInItsOwnField) {
  TempDir dir;
  Write(dir.File("Room.X"),
        File("LocationRecord { \"Room.X\"; \"amb.wav\";\n NodeRecord { \"n.jpg\"; 201; 202;\n"
             "  HotspotRecord { 101; \"ps.wav\"; \"fs.wav\"; \"pf.X\"; 102; 103; \"ff.X\"; 104; 105; 106; 107; 108;"
             " 109; 110; 111; 112;\n   FlagRuleRecord { 301; 302; 303; }\n  }\n }\n}\n"));
  LocationFile f;
  f.Load(dir.File("Room.X").c_str());
  EXPECT_EQ(f.Header()->AmbientSound, "amb.wav");
  const NodeEntry* n = f.FindNode(201);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Record()->Panorama, "n.jpg");
  EXPECT_EQ(n->Record()->Type, 202u);
  ASSERT_EQ(n->Hotspots().size(), 1u);
  const HotspotRecord& h = *n->Hotspots()[0]->Record();
  // The helper expects exactly the numbers and strings written above, so the two change together.
  test::ExpectNumberedHotspot(h);
  ASSERT_EQ(n->Hotspots()[0]->Rules().size(), 1u);
  const FlagRuleRecord& r = *n->Hotspots()[0]->Rules()[0].record;
  // The kind is compared as the raw 301, so the reader has to keep the number as the file gives
  // it.
  EXPECT_EQ(std::tie(r.Kind, r.Flag, r.Value), std::make_tuple(FlagRuleKind{301}, 302u, 303u));
}

TEST(LocationFileTest, EdgeCasesOfTheTree) {
  TempDir dir;
  Write(dir.File("Two.X"), File("LocationRecord First { \"One.X\"; \"\";\n" + Node("a.jpg", 1, 0) +
                                Node("dup.jpg", 1, 0) + "}\nNodeRecord Loose { \"top.jpg\"; 5; 0; }\n" +
                                "LocationRecord { \"Two.X\"; \"\";\n" + Node("c.jpg", 3, 0) + " { Loose }\n}\n"));
  LocationFile f;
  f.Load(dir.File("Two.X").c_str());
  EXPECT_EQ(f.Header()->FileName, "Two.X");  // the later record is the header
  ASSERT_EQ(f.Nodes().size(), 3u);           // both files' nodes, in order; top-level and referenced nodes ignored
  // Both nodes with id 1 stay in the list; the lookup returns the first in file order.
  EXPECT_EQ(f.FindNode(1)->Record()->Panorama, "a.jpg");
  EXPECT_EQ(f.FindNode(5), nullptr);
  EXPECT_EQ(f.SelectNode(3), f.FindNode(3));
  EXPECT_EQ(f.SelectNode(42), nullptr);
  // The failed selection of 42 leaves node 3 current.
  EXPECT_EQ(f.CurrentNode(), f.FindNode(3));

  LocationFile missing;
  // A file that is not there leaves the object empty, with a null header.
  missing.Load(dir.File("Nowhere.X").c_str());
  EXPECT_EQ(missing.Header(), nullptr);
  EXPECT_TRUE(missing.Nodes().empty());

  // Without the game's template declarations a file yields no records.
  Write(dir.File("Bare.X"), "xof 0303txt 0032\nLocationRecord { \"Bare.X\"; \"\"; }\n");
  LocationFile bare;
  bare.Load(dir.File("Bare.X").c_str());
  EXPECT_EQ(bare.Header(), nullptr);
}

// The same small location in binary: templates and objects as 16-bit tokens.
class BinaryX {
 public:
  BinaryX() { bytes_ = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'}; }
  // The low byte goes first whatever the host's byte order: Tok(31) appends 1F 00.
  BinaryX& Tok(uint16_t t) {
    bytes_.push_back(static_cast<uint8_t>(t));
    bytes_.push_back(static_cast<uint8_t>(t >> 8));
    return *this;
  }
  BinaryX& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // The length counts bytes and no terminator follows, so "NodeRecord" is written as 10 and its
  // ten characters.
  BinaryX& Name(const std::string& s) {
    Tok(1).U32(static_cast<uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // The closing 20 is the member's semicolon. Ints writes none, so only strings bring their own
  // separator.
  BinaryX& Str(const std::string& s) {
    Tok(2).U32(static_cast<uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return Tok(20);
  }
  // One token and one count cover a run of neighbouring number members: Ints({4, 2}) fills both
  // NodeID and Type.
  BinaryX& Ints(std::initializer_list<uint32_t> v) {
    Tok(6).U32(static_cast<uint32_t>(v.size()));
    for (uint32_t x : v) U32(x);
    return *this;
  }
  // The first three parts are written low byte first, the last eight bytes in the order they are
  // stored.
  BinaryX& GuidOf(const Guid& g) {
    Tok(5).U32(g.data1);
    bytes_.push_back(static_cast<uint8_t>(g.data2)), bytes_.push_back(static_cast<uint8_t>(g.data2 >> 8));
    bytes_.push_back(static_cast<uint8_t>(g.data3)), bytes_.push_back(static_cast<uint8_t>(g.data3 >> 8));
    bytes_.insert(bytes_.end(), g.data4, g.data4 + 8);
    return *this;
  }
  // template NAME { GUID members... [...] }, members given as (type token or 0 for STRING) names.
  BinaryX& Template(const std::string& name, const Guid& g, const std::vector<std::pair<uint16_t, const char*>>& m,
                    bool open) {
    Tok(31).Name(name).Tok(10).GuidOf(g);
    for (auto& [type, member] : m) Tok(type).Name(member).Tok(20);
    // An open template ends with [...], a bracket, three dots and a bracket; a closed one goes
    // straight to its brace.
    if (open) Tok(14).Tok(18).Tok(18).Tok(18).Tok(15);
    return Tok(11);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(LocationFileTest, TextAndBinaryGiveTheSameTree) {
  TempDir dir;
  Write(dir.File("t.X"), File("LocationRecord { \"t.X\"; \"amb.wav\";\n" +
                              Node("p.jpg", 4, 2, Hotspot(11, 5, "   FlagRuleRecord { 1; 7; 2; }\n")) + "}\n"));
  BinaryX b;
  constexpr uint16_t S = 49, D = 41;
  // The declarations come from the hand-written layouts and must precede the objects that use
  // them.
  for (const test::RecordLayout& r : test::RecordLayouts()) {
    if (std::string_view(r.name) == "AnimationRecord") continue;  // this file holds none
    std::vector<std::pair<uint16_t, const char*>> members;
    for (const auto& [string, name] : r.members) members.emplace_back(string ? S : D, name);
    b.Template(r.name, *r.guid, members, r.open);
  }
  b.Name("LocationRecord").Tok(10).Str("t.X").Str("amb.wav");
  b.Name("NodeRecord").Tok(10).Str("p.jpg").Ints({4, 2});
  // A list of numbers stops wherever a string member comes: 0 is Tag, then three strings, then 5
  // and 512 for PassNode and PassView, then the empty FailFile.
  b.Name("HotspotRecord").Tok(10).Ints({0}).Str("step.wav").Str("").Str("").Ints({5, 512}).Str("");
  // The nine members left, FailNode to FailDelay; Left is 11, as in the text file.
  b.Ints({0, 0, 11, 100, 200, 300, 3, 0, 0});
  b.Name("FlagRuleRecord").Tok(10).Ints({1, 7, 2}).Tok(11);
  // The rule closed itself above; these close the hotspot, the node and the location, innermost
  // first.
  b.Tok(11).Tok(11).Tok(11);
  test::WriteBytes(dir.File("b.X"), b.Bytes());

  LocationFile text, binary;
  text.Load(dir.File("t.X").c_str());
  binary.Load(dir.File("b.X").c_str());
  // Checked before the tree, so a failed read shows its own message rather than a null header.
  ASSERT_TRUE(binary.ReadError().empty()) << binary.ReadError();
  for (LocationFile* f : {&text, &binary}) {
    ASSERT_NE(f->Header(), nullptr);
    EXPECT_EQ(f->Header()->AmbientSound, "amb.wav");
    NodeEntry* n = f->FindNode(4);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Record()->Type, 2u);
    ASSERT_EQ(n->Hotspots().size(), 1u);
    EXPECT_EQ(n->Hotspots()[0]->Record()->PassSound, "step.wav");
    EXPECT_EQ(n->Hotspots()[0]->Record()->Right, 300u);
    ASSERT_EQ(n->Hotspots()[0]->Rules().size(), 1u);
    EXPECT_EQ(n->Hotspots()[0]->Rules()[0].record->Value, 2u);
  }
}

}  // namespace
}  // namespace velmora
