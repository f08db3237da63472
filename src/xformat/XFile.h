#pragma once
// Our reader and writer of DirectX .X files: text, binary and MSZIP-compressed forms, templates declared
// in the file or registered beforehand, data objects with their members and children.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid& o) const;
  bool IsNull() const { return *this == Guid{}; }
  // "EF7E3B04-E341-4AE8-B675-1F51BA772065", with or without braces or angle brackets.
  static bool Parse(std::string_view text, Guid& out);
  std::string ToString() const;
};

enum class XType : uint8_t { Word, DWord, Float, Double, Char, UChar, SWord, SDWord, String, Template };

struct XDimension {
  uint32_t literal = 0;
  int memberIndex = -1;  // an earlier member of the same template, or -1 for a literal
};

struct XMemberDecl {
  std::string name;
  XType type = XType::DWord;
  std::string typeName;          // the member's template when type is Template
  std::vector<XDimension> dims;  // empty for a scalar
};

struct XTemplate {
  enum class Children { Closed, Open, Restricted };
  std::string name;
  Guid guid;
  std::vector<XMemberDecl> members;
  Children children = Children::Closed;
  std::vector<std::string> allowed;
};

// One primitive value of a data block; a STRING value holds the index of its text in its object's strings.
struct XValue {
  XType type = XType::DWord;
  union {
    uint32_t u;
    int32_t i;
    float f;
  };
  double d = 0.0;
  XValue() : u(0) {}
};

// A value given when building an object, text included.
struct XInit {
  XValue value;
  std::string text;
};

class XData;

// Objects read from a file are made in the file's arena (one block for thousands of them, freed with the file);
// objects built in code are made on the heap. The deleter knows which.
struct XDataDeleter {
  bool inArena = false;
  void operator()(XData* p) const;
};
using XDataPtr = std::unique_ptr<XData, XDataDeleter>;

struct XChild {
  enum class Kind { Data, Reference, Binary };
  Kind kind = Kind::Data;
  XDataPtr data;                  // Kind::Data
  const XData* target = nullptr;  // Kind::Reference, once resolved; null when the name was not found
  std::string refName;
  Guid refGuid;
};

class XData {
 public:
  // Objects read from a file keep their blocks in the file's arena (see XFile); made ones on the heap.
  explicit XData(std::pmr::memory_resource* memory = std::pmr::new_delete_resource())
      : values(memory), strings(memory), memberStart(memory), memberCount(memory), children(memory) {}
  XData(const XData&) = delete;
  XData& operator=(const XData&) = delete;

  const XTemplate* templ = nullptr;
  Guid type;  // the template's GUID
  std::string name;
  Guid id;                                     // the object's own GUID, null when absent
  std::pmr::vector<XValue> values;             // every primitive of the block, flattened in declaration order
  std::pmr::vector<std::pmr::string> strings;  // the texts of its STRING values (in the arena, like the rest)
  std::pmr::vector<uint32_t> memberStart;      // first value of each top-level member
  std::pmr::vector<uint32_t> memberCount;      // values of each top-level member
  std::pmr::vector<XChild> children;
  size_t offset = 0;  // where the object starts in the (decompressed) file

  int MemberIndex(std::string_view member) const;
  // Typed access by member index (or name) and element; false when absent or of another type.
  bool GetDWord(int member, uint32_t& out, uint32_t element = 0) const;
  bool GetWord(int member, uint16_t& out, uint32_t element = 0) const;
  bool GetFloat(int member, float& out, uint32_t element = 0) const;
  bool GetString(int member, const char*& out, uint32_t element = 0) const;
  bool GetDWord(std::string_view member, uint32_t& out, uint32_t element = 0) const {
    return GetDWord(MemberIndex(member), out, element);
  }
  bool GetString(std::string_view member, const char*& out, uint32_t element = 0) const {
    return GetString(MemberIndex(member), out, element);
  }
  uint32_t ElementCount(int member) const;
  std::string_view Text(const XValue& v) const { return strings[v.u]; }

 private:
  const XValue* Value(int member, uint32_t element) const;
};

// Templates known before a file is read; a file's own declarations override them for that file.
class XTemplateRegistry {
 public:
  // Parses template declarations from .X text (with or without the 16-byte header).
  bool RegisterTemplates(std::string_view text);
  void Add(XTemplate t);
  const XTemplate* Find(std::string_view name) const;
  const XTemplate* Find(const Guid& guid) const;

 private:
  std::vector<std::unique_ptr<XTemplate>> templates_;
};

// The standard retained-mode and D3DX templates, written from the format's public description.
const std::string& StandardTemplates();

struct XLimits {
  size_t maxFileBytes = 64u << 20;
  size_t maxStringBytes = 64u << 20;
  uint32_t maxArrayElements = 1000000;
  uint32_t maxDepth = 64;
};

// A parsed file: the top-level data objects read before the end or the first fault.
class XFile {
 public:
  // The blocks of every object read: one arena per file instead of a few heap blocks per object. Declared before
  // the objects, so it outlives them.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena =
      std::make_unique<std::pmr::monotonic_buffer_resource>(size_t{64} << 10);
  std::vector<XDataPtr> objects;
  std::vector<std::unique_ptr<XTemplate>> declared;  // templates the file declared
  bool ok = false;                                   // the whole file was read
  std::string error;
  size_t errorOffset = 0;
  int errorLine = 0;  // for text files; 0 otherwise
  bool binary = false;
};

std::unique_ptr<XFile> ReadXFromMemory(std::span<const uint8_t> bytes, const XTemplateRegistry& registry,
                                       const XLimits& limits = {});
// Null when the file cannot be read at all (missing, too large).
std::unique_ptr<XFile> ReadXFromFile(const char* path, const XTemplateRegistry& registry, const XLimits& limits = {});

// Writes .X text: header, template declarations, then the objects with their children.
class XTextWriter {
 public:
  void AddTemplate(const XTemplate& t) { templates_.push_back(&t); }
  void AddObject(const XData& object) { objects_.push_back(&object); }
  // Refuses (and writes nothing) when a string cannot be written, e.g. one holding a double quote.
  bool WriteToString(std::string& out) const;

 private:
  std::vector<const XTemplate*> templates_;
  std::vector<const XData*> objects_;
};

// Builds a data object of a template from values given in declaration order.
XDataPtr MakeXData(const XTemplate& t, std::string name, std::vector<XInit> values);
XInit XDWord(uint32_t v);
XInit XString(std::string v);
XInit XFloat(float v);

}  // namespace velmora
