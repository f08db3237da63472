/*
 * Checks the X file reader and writer by feeding them files in text, binary and compressed form
 * and inspecting the object trees that come back. Most tests read through one shared registry of
 * standard templates; the round trip brings its own, and an empty one to read with. Text and
 * binary are compared by flattening whole trees into strings, and binary input is assembled token
 * by token so that it can mirror a text literal. Faulty input has to yield a result that carries
 * an error, with the objects before the fault kept where a test asks for them.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "xformat/XFile.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Built on first use and then shared by the tests. It is handed out const, so templates that one
// file declares cannot be registered here and change what a later test reads.
const XTemplateRegistry& Standard() {
  static const XTemplateRegistry r = [] {
    XTemplateRegistry reg;
    EXPECT_TRUE(reg.RegisterTemplates(StandardTemplates()));
    return reg;
  }();
  return r;
}

// The length comes from the string, so zero bytes inside the text count and its terminator is not
// passed. Callers often pass a temporary that is gone once this returns, yet read names and
// strings from the result afterwards, so the result must not point into the text.
std::unique_ptr<XFile> ReadText(const std::string& text, const XLimits& limits = {}) {
  return ReadXFromMemory({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, Standard(), limits);
}

// Counts the object itself and everything nested in it. A child without data is a reference and
// adds nothing; following it could loop, since an object may refer to the one that encloses it.
size_t CountObjects(const XData& d) {
  size_t n = 1;
  for (const XChild& c : d.children)
    if (c.data) n += CountObjects(*c.data);
  return n;
}

// A printable summary of a tree, for comparing two files object by object.
void Describe(const XData& d, std::string& out) {
  // Offsets and GUIDs of the objects stay out of the summary, because they may differ between
  // encodings of the same content.
  out += d.type.ToString() + " " + d.name + " [";
  for (const XValue& v : d.values)
    out += (v.type == XType::String ? std::string(d.Text(v)) : std::to_string(v.d)) + ",";
  out += "] {";
  // References are printed, not followed: one that resolved to Red gives "ref Red+", one that
  // found nothing gives "ref Missing-".
  for (const XChild& c : d.children) {
    if (c.data)
      Describe(*c.data, out);
    else
      out += "ref " + c.refName + (c.target ? "+" : "-");
  }
  out += "}";
}
// The file's ok and error are not part of the string, so equal summaries alone do not show that
// both reads succeeded; check ok as well.
std::string Describe(const XFile& f) {
  std::string out;
  for (const auto& o : f.objects) Describe(*o, out);
  return out;
}

TEST(XFileTest, EveryCorpusFileEnumeratesCompletely) {
  // The corpus lies next to the checkout, not inside it, so its absence skips the test instead of
  // failing it.
  const fs::path corpus = fs::path(VELMORA_SOURCE_DIR) / ".." / "shared" / "xcorpus";
  if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus beside the checkout";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".x" && ext != ".X") continue;
    ++files;
    auto f = ReadXFromFile(entry.path().string().c_str(), Standard());
    ASSERT_NE(f, nullptr) << entry.path();
    EXPECT_TRUE(f->ok) << entry.path() << ": " << f->error << " at " << f->errorOffset;
    EXPECT_FALSE(f->objects.empty()) << entry.path();
  }
  // An exact count, so a file added to or lost from the corpus shows up here and the number has to
  // change with it.
  EXPECT_EQ(files, 10);

  // The binary and compressed files must describe the same tree. The text one is only required to
  // load, as it is not compared.
  auto binary = ReadXFromFile((corpus / "test_cube_binary.x").string().c_str(), Standard());
  auto compressed = ReadXFromFile((corpus / "test_cube_compressed.x").string().c_str(), Standard());
  auto text = ReadXFromFile((corpus / "test_cube_text.x").string().c_str(), Standard());
  ASSERT_TRUE(binary && compressed && text);
  EXPECT_EQ(Describe(*binary), Describe(*compressed));
  size_t objects = 0;
  for (const auto& o : binary->objects) objects += CountObjects(*o);
  EXPECT_GT(objects, 8u);
  // The material reference inside the mesh resolves to the top-level material.
  EXPECT_NE(Describe(*binary).find("ref Material+"), std::string::npos);
}

// The literal mixes in surplus separators such as "3;;;;," and a string full of syntax characters,
// neither of which may shift the values after them. Inner has n = 0, so its v and grid hold no
// elements at all.
TEST(XFileTest, TemplatesArraysAndSeparatorsAreReadAsDeclared) {
  auto f = ReadText(R"(xof 0302txt 0064
// a comment
template Pair { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E03> DWORD a; DWORD b; }
template Thing {
 <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E01>
 STRING label;
 DWORD n;
 array DWORD v[n];
 array Pair pairs[2];
 Vector where;
 DOUBLE d; WORD w; SDWORD s;
 array FLOAT grid[2][n];
 [ Thing <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E01>, Vector ]
}
Thing First { <11111111-2222-3333-4444-555555555555>
 "semi;colon, {brace} # not a comment";
 3;;;;, 1, 2, 3;
 1;2;, 3;4;;
 1.5; -2; 3e1;;
 0.25; 65535; -7;
 1,2,3,4,5,6;
 Thing Inner { ""; 0; ; 5;6;,7;8;; 0;0;0;; 1.0; 1; 1; ; }
 { First }
 { <11111111-2222-3333-4444-555555555555> }
 { Missing }
}
)");
  ASSERT_TRUE(f->ok) << f->error << " line " << f->errorLine;
  // Template declarations are not objects, so only First counts.
  ASSERT_EQ(f->objects.size(), 1u);
  const XData& d = *f->objects[0];
  const char* label;
  ASSERT_TRUE(d.GetString("label", label));
  EXPECT_STREQ(label, "semi;colon, {brace} # not a comment");
  uint32_t v;
  // The last argument is a zero-based element index: v holds 1, 2, 3, so element 2 is 3.
  EXPECT_TRUE(d.GetDWord("v", v, 2));
  EXPECT_EQ(v, 3u);
  // Nested templates are flattened into their member: two Pairs of two DWORDs make four elements,
  // 1, 2, 3, 4, and element 3 is 4.
  EXPECT_EQ(d.ElementCount(d.MemberIndex("pairs")), 4u);
  EXPECT_TRUE(d.GetDWord(3, v, 3));
  EXPECT_EQ(v, 4u);
  float z;
  EXPECT_TRUE(d.GetFloat(d.MemberIndex("where"), z, 2));
  EXPECT_EQ(z, 30.0f);
  uint16_t w;
  // Members can also be addressed by position: label is 0, n 1, v 2, pairs 3, where 4, d 5, w 6, s
  // 7 and grid 8.
  EXPECT_TRUE(d.GetWord(6, w));
  EXPECT_EQ(w, 65535);
  // The dimensions multiply, and one of them comes from the data: 2 * n with n = 3 gives 6.
  EXPECT_EQ(d.ElementCount(8), 6u);
  EXPECT_FALSE(d.GetDWord("label", v));  // a string is not a DWORD
  ASSERT_EQ(d.children.size(), 4u);
  EXPECT_EQ(d.children[0].data->name, "Inner");
  // The reference by name and the one by GUID both lead to the object that contains them, so an
  // object must be findable even though its own body holds the reference.
  EXPECT_EQ(d.children[1].target, &d);
  EXPECT_EQ(d.children[2].target, &d);
  EXPECT_EQ(d.children[3].target, nullptr);  // only this child is in error
}

// Builds a binary body token by token (16-bit tokens, little-endian records).
struct BinaryX {
  std::vector<uint8_t> bytes;
  // Takes exactly 16 characters, the full length of a header such as "xof 0303bin 0032", and
  // leaves out the literal's terminating zero. A shorter header would be read past its end.
  explicit BinaryX(const char* header) : bytes(header, header + 16) {}
  BinaryX& Word(uint16_t w) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    return *this;
  }
  // Low word first, and Word puts the low byte first, so 3 becomes 03 00 00 00.
  BinaryX& DWord(uint32_t d) { return Word(static_cast<uint16_t>(d)).Word(static_cast<uint16_t>(d >> 16)); }
  BinaryX& Token(uint16_t t) { return Word(t); }
  // Token 1, a 32-bit length, then the characters without a terminator: "Red" becomes 01 00, 03 00
  // 00 00, 52 65 64.
  BinaryX& Name(const std::string& n) {
    Word(1).DWord(static_cast<uint32_t>(n.size()));
    bytes.insert(bytes.end(), n.begin(), n.end());
    return *this;
  }
  BinaryX& String(const std::string& n) {
    Word(2).DWord(static_cast<uint32_t>(n.size()));
    bytes.insert(bytes.end(), n.begin(), n.end());
    return *this;
  }
  // Token 6 carries a count and then that many values. One list may run across several members of
  // a template, so callers group values as they like.
  BinaryX& Integers(std::initializer_list<uint32_t> v) {
    Word(6).DWord(static_cast<uint32_t>(v.size()));
    for (uint32_t d : v) DWord(d);
    return *this;
  }
  BinaryX& Floats(std::initializer_list<float> v) {
    Word(7).DWord(static_cast<uint32_t>(v.size()));
    for (float f : v) {
      uint32_t d;
      // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000,
      // where a cast would store 1.
      std::memcpy(&d, &f, 4);
      DWord(d);
    }
    return *this;
  }
};
constexpr uint16_t kOBrace = 10, kCBrace = 11;

// A template the file declares hides a known one of the same name from there on, even after objects of the known
// one were read (the reader remembers the templates it looked up).
TEST(XFileTest, ADeclaredTemplateHidesAKnownOneFromThereOn) {
  auto f = ReadText(R"(xof 0302txt 0064
Vector { 1.0; 2.0; 3.0; }
template Vector { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E09> STRING label; }
Vector { "mine"; }
)");
  ASSERT_TRUE(f->ok) << f->error;
  ASSERT_EQ(f->objects.size(), 2u);
  // The first object keeps the template it was read with, three floats, although the name means
  // something else by the end of the file.
  EXPECT_EQ(f->objects[0]->values.size(), 3u);
  ASSERT_EQ(f->objects[1]->values.size(), 1u);
  EXPECT_EQ(f->objects[1]->Text(f->objects[1]->values[0]), "mine");
}

// Plain child objects are read without building tokens; a child after a comment, a named one, one with its own GUID
// and a keyword where a child should be take the token path, with the same results as ever.
TEST(XFileTest, ChildObjectsReadTheSameHoweverTheyAreWritten) {
  // The "[...]" leaves Node open, so it accepts Leaf children without naming them.
  const std::string decl =
      "xof 0302txt 0064\n"
      "template Leaf { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E11> DWORD v; }\n"
      "template Node { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E12> DWORD n; [...] }\n";
  const std::string plainText = decl + "Node { 1; Leaf { 2; } Leaf{3;} }\n";
  const std::string writtenText = decl +
                                  "Node {1;\n # a comment\n Leaf { 2; } // another\n"
                                  " Leaf Named { <11111111-2222-3333-4444-555555555555> 3; }\n}\n";
  auto plain = ReadText(plainText);
  auto written = ReadText(writtenText);
  for (const auto& [f, text] : {std::pair{plain.get(), &plainText}, std::pair{written.get(), &writtenText}}) {
    ASSERT_TRUE(f->ok) << f->error;
    ASSERT_EQ(f->objects.size(), 1u);
    const XData& node = *f->objects[0];
    ASSERT_EQ(node.children.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(node.children[k].data->values[0].u, 2u + k);
      // The offset must point at the child's type name in the source text, whichever way the child
      // was read and whatever comments or spaces precede it.
      EXPECT_EQ(text->compare(node.children[k].data->offset, 4, "Leaf"), 0) << "where child " << k << " starts";
    }
  }
  EXPECT_EQ(written->objects[0]->children[1].data->name, "Named");
  EXPECT_FALSE(written->objects[0]->children[1].data->id.IsNull());
  auto keyword = ReadText(decl + "Node { 1; DWORD { 2; } }\n");
  EXPECT_FALSE(keyword->ok);
  EXPECT_EQ(keyword->error, "unexpected token among child objects");
}

TEST(XFileTest, BinaryListsArraysAndReferencesReadAsTheirTextForm) {
  const std::string text = R"(xof 0303txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.25;; }
Mesh Box {
 3; 0.0;0.0;0.0;, 1.0;0.0;-2.5;, 0.0;1.0;0.0;;
 2; 3;0,1,2;, 3;2,1,0;;
 MeshMaterialList { 1; 2; 0, 0;; { Red } }
}
)";
  BinaryX b("xof 0303bin 0032");
  b.Name("Material").Name("Red").Token(kOBrace);
  b.Floats({1.0f, 0.0f, 0.0f, 1.0f, 8.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f}).Token(kCBrace);
  b.Name("Mesh").Name("Box").Token(kOBrace);
  b.Integers({3}).Floats({0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -2.5f, 0.0f, 1.0f, 0.0f});
  // Two faces, each a corner count followed by its indices: 2, then 3 0 1 2, then 3 2 1 0. The
  // face count and the nested arrays share one list.
  b.Integers({2, 3, 0, 1, 2, 3, 2, 1, 0});
  b.Name("MeshMaterialList").Token(kOBrace).Integers({1, 2, 0, 0});
  b.Token(kOBrace).Name("Red").Token(kCBrace);  // a reference by name
  b.Token(kCBrace).Token(kCBrace);

  auto fromText = ReadText(text);
  auto fromBinary = ReadXFromMemory(b.bytes, Standard());
  ASSERT_TRUE(fromText->ok) << fromText->error;
  ASSERT_TRUE(fromBinary->ok) << fromBinary->error << " at " << fromBinary->errorOffset;
  EXPECT_EQ(Describe(*fromBinary), Describe(*fromText));

  ASSERT_EQ(fromBinary->objects.size(), 2u);
  const XData& mesh = *fromBinary->objects[1];
  float z;
  ASSERT_TRUE(mesh.GetFloat(mesh.MemberIndex("vertices"), z, 5));  // vertex 1's z
  EXPECT_EQ(z, -2.5f);
  uint32_t index;
  // The faces flatten to 3, 0, 1, 2, 3, 2, 1, 0, counts included, so element 5 is the first index
  // of face 1.
  ASSERT_TRUE(mesh.GetDWord(mesh.MemberIndex("faces"), index, 5));  // face 1: 3; 2, 1, 0
  EXPECT_EQ(index, 2u);
  ASSERT_EQ(mesh.children.size(), 1u);
  const XData& list = *mesh.children[0].data;
  ASSERT_EQ(list.children.size(), 1u);
  EXPECT_EQ(list.children[0].target, fromBinary->objects[0].get());  // the reference names the material

  // A float list cut short is a clean failure that keeps the whole material before it.
  std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.end() - 60);
  // The last 63 bytes are the material list and Mesh's closing brace. Dropping 60 leaves three
  // bytes of the list's name record, so the data ends while Mesh is still open and Red is already
  // complete.
  auto partial = ReadXFromMemory(cut, Standard());
  EXPECT_FALSE(partial->ok);
  EXPECT_FALSE(partial->error.empty());
  ASSERT_GE(partial->objects.size(), 1u);
  EXPECT_EQ(partial->objects[0]->name, "Red");
}

// Every token code of a binary template's declaration (each type, an array and its dimension, a restriction and its
// separator) and the object after it, read as their text form.
TEST(XFileTest, BinaryTemplatesReadAsTheirTextForm) {
  const std::string text =
      "xof 0303txt 0032\n"
      "template Every { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E31> WORD a; DWORD b; FLOAT c; DOUBLE d; CHAR e; UCHAR f;"
      " SWORD g; SDWORD h; STRING i; CSTRING j; UNICODE k; array DWORD l[2]; [ Vector, Every ] }\n"
      "Every { 1; 2; 3.0; 4.0; 5; 6; 7; 8; \"i\"; \"j\"; \"k\"; 9, 10; }\n";
  constexpr uint16_t kTemplate = 31, kGuid = 5, kArray = 52, kDword = 41, kOBracket = 14, kCBracket = 15, kInteger = 3,
                     kComma = 19, kSemicolon = 20;
  BinaryX b("xof 0303bin 0032");
  b.Token(kTemplate).Name("Every").Token(kOBrace).Token(kGuid);
  // The GUID as little-endian words. The first field goes low word first, 4E52 then 5B0C, and the
  // last eight bytes pair up swapped, so 9D 1A is written as 0x1A9D.
  for (uint16_t w : {0x4E52, 0x5B0C, 0x6A1F, 0x4C1E, 0x1A9D, 0x0B0A, 0x0D0C, 0x310E}) b.Word(w);
  const std::pair<uint16_t, const char*> members[] = {{40, "a"}, {41, "b"}, {42, "c"}, {43, "d"}, {44, "e"}, {45, "f"},
                                                      {46, "g"}, {47, "h"}, {49, "i"}, {50, "j"}, {51, "k"}};
  for (const auto& [type, name] : members) b.Token(type).Name(name).Token(kSemicolon);
  // Token 3 holds a single integer with no count before it, unlike the list token 6 that Integers
  // writes.
  b.Token(kArray).Token(kDword).Name("l").Token(kOBracket).Token(kInteger).DWord(2).Token(kCBracket).Token(kSemicolon);
  b.Token(kOBracket).Name("Vector").Token(kComma).Name("Every").Token(kCBracket).Token(kCBrace);
  // Lists change where the kind of number changes: a and b, then c and d, then e to h. The DOUBLE
  // member d is also fed from the 32-bit float list.
  b.Name("Every").Token(kOBrace).Integers({1, 2}).Floats({3.0f, 4.0f}).Integers({5, 6, 7, 8});
  b.String("i").Token(kSemicolon).String("j").Token(kSemicolon).String("k").Token(kSemicolon);
  b.Integers({9, 10}).Token(kCBrace);

  auto fromText = ReadText(text);
  auto fromBinary = ReadXFromMemory(b.bytes, Standard());
  ASSERT_TRUE(fromText->ok) << fromText->error;
  ASSERT_TRUE(fromBinary->ok) << fromBinary->error << " at " << fromBinary->errorOffset;
  ASSERT_EQ(fromBinary->declared.size(), 1u);
  const XTemplate& binary = *fromBinary->declared[0];
  const XTemplate& written = *fromText->declared[0];
  EXPECT_EQ(binary.guid, written.guid);
  // Must stop the test on a mismatch, because the loop indexes both member lists with the same i.
  ASSERT_EQ(binary.members.size(), written.members.size());
  for (size_t i = 0; i < binary.members.size(); ++i) {
    EXPECT_EQ(binary.members[i].name, written.members[i].name) << i;
    EXPECT_EQ(binary.members[i].type, written.members[i].type) << written.members[i].name;
    ASSERT_EQ(binary.members[i].dims.size(), written.members[i].dims.size()) << written.members[i].name;
    for (size_t k = 0; k < binary.members[i].dims.size(); ++k)
      EXPECT_EQ(binary.members[i].dims[k].literal, written.members[i].dims[k].literal) << written.members[i].name;
  }
  EXPECT_EQ(binary.children, XTemplate::Children::Restricted);
  EXPECT_EQ(binary.allowed, written.allowed);
  EXPECT_EQ(Describe(*fromBinary), Describe(*fromText));
}

TEST(XFileTest, UnknownObjectsAreSkippedAndAFaultKeepsWhatCameBefore) {
  // Mystery has no template, so it is skipped by matching braces, and the "}" inside its string
  // must not count as one. B lacks its third number; reading stops there, so C never appears
  // although it is well formed.
  auto f = ReadText(R"(xof 0303txt 0032
Mystery { 1; 2; Nested { "}"; } }
Vector A { 1; 2; 3; }
Vector B { 4; 5; }
Vector C { 7; 8; 9; }
)");
  EXPECT_FALSE(f->ok);
  ASSERT_EQ(f->objects.size(), 1u);
  EXPECT_EQ(f->objects[0]->name, "A");
  // Lines count from 1 with the header as the first: Mystery is on 2, A on 3 and B on 4.
  EXPECT_EQ(f->errorLine, 4);
}

TEST(XFileTest, HostileInputIsRefusedCleanly) {
  // The braces balance, so nothing but the depth of 70 can be the reason for refusal.
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 70; ++i) deep += "Frame {\n";
  for (int i = 0; i < 70; ++i) deep += "}\n";
  std::string deepUnknown = "xof 0303txt 0032\nOdd {";
  for (int i = 0; i < 100; ++i) deepUnknown += "{ ";
  // The array's length comes from the file itself, so a count can promise far more than follows:
  // 2000000 with one value, or 900 with two.
  const std::string decl =
      "xof 0303txt 0032\ntemplate L { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E05> DWORD n; array DWORD v[n]; }\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"nesting", deep},
      {"unknown nesting", deepUnknown},
      {"huge array", decl + "L { 2000000; 1; }"},
      {"array past the end", decl + "L { 900; 1, 2; }"},
      {"unterminated string", "xof 0303txt 0032\nTextureFilename { \"abc"},
      {"bad guid", "xof 0303txt 0032\ntemplate T { <1234> DWORD a; }"},
      {"bad header", "xof 0102txt 0032\n"},
      {"bad float size", "xof 0303txt 0050\n"},
      {"bad format", "xof 0303cmp 0032\n"},
      {"short", "xof 03"},
      {"missing separator", "xof 0303txt 0032\nVector { 1 2 3; }"},
      {"forward member type", "xof 0303txt 0032\ntemplate T { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E06> Later x; }"},
      // The size bytes are part of the case: a string made from the literal would stop at the first zero.
      {"truncated compressed", std::string("xof 0303bzip0032\x10\x00\x01\x00\x05\x00", 22)},
  };
  for (const Case& c : cases) {
    auto f = ReadText(c.text);
    EXPECT_FALSE(f->ok) << c.name;
    EXPECT_FALSE(f->error.empty()) << c.name;
  }
  XLimits small;
  // The text is 36 bytes long and otherwise valid, so only the limit of 20 can make it fail.
  small.maxFileBytes = 20;
  EXPECT_FALSE(ReadText("xof 0303txt 0032\nVector { 1; 2; 3; }", small)->ok);
  EXPECT_TRUE(ReadText("xof 0303txt 0032")->ok);  // a header alone is a valid, empty file
}

TEST(XFileTest, WriterRoundTripsAndRefusesWhatTextCannotHold) {
  XTemplateRegistry reg;
  ASSERT_TRUE(reg.RegisterTemplates(
      "xof 0303txt 0032 template Note { <5B0C4E52-6A1F-4C1E-9D1A-0A0B0C0D0E07> STRING text; DWORD n; "
      "array DWORD v[3]; FLOAT f; [...] }"));
  const XTemplate& note = *reg.Find("Note");
  // Values are given flat, in member order: text, n, the three of v, then f, which makes six
  // values for four members. 0.1f has no exact binary form, so it tests whether enough digits are
  // written.
  auto root = MakeXData(note, "Root", {XString("a b;c"), XDWord(7), XDWord(1), XDWord(2), XDWord(3), XFloat(0.1f)});
  ASSERT_NE(root, nullptr);
  XChild child;
  child.data = MakeXData(note, "Kid", {XString(""), XDWord(0), XDWord(4), XDWord(5), XDWord(6), XFloat(-2.5f)});
  root->children.push_back(std::move(child));
  XTextWriter writer;
  // The declaration travels in the file, which is what lets the empty registry below read the
  // objects back.
  writer.AddTemplate(note);
  writer.AddObject(*root);
  std::string text;
  ASSERT_TRUE(writer.WriteToString(text));
  EXPECT_EQ(text.rfind("xof 0303txt 0032\n", 0), 0u);

  XTemplateRegistry none;
  auto back = ReadXFromMemory({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, none);
  ASSERT_TRUE(back->ok) << back->error << "\n" << text;
  std::string a, b;
  Describe(*root, a);
  Describe(*back->objects[0], b);
  EXPECT_EQ(a, b);
  float f;
  EXPECT_TRUE(back->objects[0]->GetFloat(3, f));
  EXPECT_EQ(f, 0.1f);

  // A quote would end the string early in the text form, so the writer has to refuse it, and a
  // refusal must leave the caller's output string as it was.
  auto quoted = MakeXData(note, "Q", {XString("say \"hi\""), XDWord(0), XDWord(0), XDWord(0), XDWord(0), XFloat(0)});
  XTextWriter refusing;
  refusing.AddObject(*quoted);
  std::string untouched = "before";
  EXPECT_FALSE(refusing.WriteToString(untouched));
  EXPECT_EQ(untouched, "before");
}

// Every input the fuzzer ever found trouble with: read, walked to its last reference, and either whole or failed
// with a reason (never a crash, which the sanitizer build would show).
TEST(XFileTest, FuzzFindingsStayFixed) {
  const fs::path dir = fs::path(VELMORA_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "x";
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++files;
    std::vector<uint8_t> bytes;
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    auto f = ReadXFromMemory(bytes, Standard());
    // The two must agree both ways: no failure without a reason, and no reason on a successful
    // read.
    EXPECT_EQ(f->ok, f->error.empty()) << entry.path() << ": " << f->error;
    // An offset equal to the size is allowed, for input that ends too soon.
    EXPECT_LE(f->errorOffset, bytes.size()) << entry.path();
    // A std::function so that the lambda can call itself. It descends only into owned children and
    // merely reads a target's type, since a target may be an enclosing object and descending into
    // it would never end.
    std::function<void(const XData&)> walk = [&](const XData& d) {
      for (const XChild& c : d.children) {
        if (c.data) walk(*c.data);
        if (c.target) {
          EXPECT_FALSE(c.target->type.ToString().empty());
        }
      }
    };
    for (const auto& o : f->objects) walk(*o);
  }
  // Guards against an empty directory, with which the loop would pass without checking anything.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace velmora
