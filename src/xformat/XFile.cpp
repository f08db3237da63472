/*
 * Reads .X files into objects, gives typed access to their values, keeps the templates that
 * describe them, and builds objects in memory. ReadXFromFile loads the bytes and passes them to
 * ReadXFromMemory, which checks the 16-byte header, inflates the body if needed, and runs a Lexer
 * and a Parser over it with the registry's templates. An object keeps its values in one flat list:
 * memberStart and memberCount mark each top-level member's share, and a string value holds an
 * index into strings. The getters and MakeXData both rely on that layout.
 */
#include "xformat/XFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Utf8Path.h"
#include "xformat/XParser.h"

namespace velmora {

using xfile::Decompress;
using xfile::EqualNoCase;
using xfile::HexDigit;
using xfile::Lexer;
using xfile::Parser;

bool Guid::operator==(const Guid& o) const {
  return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}

// Takes the 36-character form, with or without brackets. out is written only after every digit has
// been read, so a failure leaves it as it was.
bool Guid::Parse(std::string_view text, Guid& out) {
  // For a lone bracket the length wraps round to a huge number, substr clips it to an empty text,
  // and the size check below refuses it.
  if (!text.empty() && (text.front() == '{' || text.front() == '<')) text = text.substr(1, text.size() - 2);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  uint8_t bytes[16];
  size_t b = 0;
  // Each pass takes two digits. The groups between the dashes have even lengths, so a pair never
  // straddles a dash.
  for (size_t i = 0; i < 36 && b < 16; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
    ++i;
  }
  // The text has the highest byte first: "01234567-89AB-..." gives data1 0x01234567 and data2
  // 0x89AB. The first byte is widened before its shift, as 0x80 or more would otherwise reach the
  // sign bit of an int.
  out.data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  out.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  out.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(out.data4, bytes + 8, 8);
  return true;
}

// Upper case without brackets, a form that Parse reads back. Its 36 characters and the closing
// zero fit the buffer.
std::string Guid::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return buf;
}

// Names must match in case here, unlike template names in the registry. The -1 for an unknown
// member can go straight to the getters, which refuse it.
int XData::MemberIndex(std::string_view member) const {
  if (templ == nullptr) return -1;
  for (size_t i = 0; i < templ->members.size() && i < memberStart.size(); ++i)
    if (templ->members[i].name == member) return static_cast<int>(i);
  return -1;
}

// element counts flat values, not structures: a member holding two vectors of three floats has 6
// values, and element 3 is the second vector's first. The pointer holds until values changes.
const XValue* XData::Value(int member, uint32_t element) const {
  if (member < 0 || static_cast<size_t>(member) >= memberStart.size() || element >= memberCount[member]) return nullptr;
  return &values[memberStart[member] + element];
}

uint32_t XData::ElementCount(int member) const {
  if (member < 0 || static_cast<size_t>(member) >= memberCount.size()) return 0;
  return memberCount[member];
}

// Accepts every integer type and gives its stored 32 bits; strings and reals are refused, and out
// is then untouched.
bool XData::GetDWord(int member, uint32_t& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || v->type == XType::String || v->type == XType::Float || v->type == XType::Double) return false;
  out = v->u;
  return true;
}

// Keeps the low 16 bits of a wider value: 0x12345 comes out as 0x2345.
bool XData::GetWord(int member, uint16_t& out, uint32_t element) const {
  uint32_t v;
  if (!GetDWord(member, v, element)) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// Reads the double, which is filled in for both real types; integers are not converted but
// refused.
bool XData::GetFloat(int member, float& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || (v->type != XType::Float && v->type != XType::Double)) return false;
  out = static_cast<float>(v->d);
  return true;
}

// The text belongs to this object, so the pointer must not outlive it.
bool XData::GetString(int member, const char*& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || v->type != XType::String || v->u >= strings.size()) return false;
  out = strings[v->u].c_str();
  return true;
}

// Reads the text encoding, with or without the 16-byte header. Templates gathered before an error
// are still added, so false does not mean that the registry is unchanged. Data objects among the
// templates also make the result false.
bool XTemplateRegistry::RegisterTemplates(std::string_view text) {
  if (text.size() >= 16 && text.substr(0, 4) == "xof ") text.remove_prefix(16);
  XLimits limits;
  Lexer lx(text, 0, false, false, limits);
  XFile file;
  Parser parser(lx, *this, file, limits);
  parser.Run();
  for (auto& t : file.declared) Add(std::move(*t));
  return file.ok && file.objects.empty();
}

// A template of the same name is overwritten in place, and each has its own allocation, so
// pointers handed out by Find stay valid as the registry grows but see the new contents.
void XTemplateRegistry::Add(XTemplate t) {
  for (auto& existing : templates_)
    if (EqualNoCase(existing->name, t.name)) {
      *existing = std::move(t);
      return;
    }
  templates_.push_back(std::make_unique<XTemplate>(std::move(t)));
}

const XTemplate* XTemplateRegistry::Find(std::string_view name) const {
  for (auto& t : templates_)
    if (EqualNoCase(t->name, name)) return t.get();
  return nullptr;
}

const XTemplate* XTemplateRegistry::Find(const Guid& guid) const {
  for (auto& t : templates_)
    if (t->guid == guid) return t.get();
  return nullptr;
}

std::unique_ptr<XFile> ReadXFromMemory(std::span<const uint8_t> data, const XTemplateRegistry& registry,
                                       const XLimits& limits) {
  const uint8_t* bytes = data.data();
  const size_t size = data.size();
  auto file = std::make_unique<XFile>();
  // Gives file away, so each use has to return at once.
  auto fail = [&file](const char* why) {
    file->error = why;
    return std::move(file);
  };
  // Has to come first: the checks below read the header's four 4-byte fields without looking at
  // the size again.
  if (bytes == nullptr || size < 16) return fail("file shorter than its header");
  if (size > limits.maxFileBytes) return fail("file too large");
  if (std::memcmp(bytes, "xof ", 4) != 0) return fail("not an .X file");
  const std::string_view version(reinterpret_cast<const char*>(bytes) + 4, 4);
  if (version != "0302" && version != "0303") return fail("unsupported .X version");
  const std::string_view format(reinterpret_cast<const char*>(bytes) + 8, 4);
  const std::string_view floats(reinterpret_cast<const char*>(bytes) + 12, 4);
  if (floats != "0032" && floats != "0064") return fail("unsupported float size");
  const bool doubles = floats == "0064";
  // Declared out here because body may view it until the parser has finished.
  std::string inflated;
  std::string_view body(reinterpret_cast<const char*>(bytes) + 16, size - 16);
  size_t base = 16;
  if (format == "tzip" || format == "bzip") {
    std::string error;
    if (!Decompress(bytes, size, inflated, limits, error)) {
      file->error = error;
      return file;
    }
    body = inflated;
    // Offsets now count from the start of the inflated text, no longer from the start of the file.
    base = 0;
  } else if (format != "txt " && format != "bin ") {
    return fail("unknown .X format");
  }
  file->binary = format == "bin " || format == "bzip";
  Lexer lx(body, base, file->binary, doubles, limits);
  Parser parser(lx, registry, *file, limits);
  parser.Run();
  parser.ResolveReferences();
  if (!file->error.empty() && !file->binary && base == 16 && file->errorOffset >= 16) {
    file->errorLine = 1 + static_cast<int>(std::count(body.begin(), body.begin() + (file->errorOffset - 16), '\n'));
    std::string_view header(reinterpret_cast<const char*>(bytes), 16);
    file->errorLine += static_cast<int>(std::count(header.begin(), header.end(), '\n'));
  }
  return file;
}

// Null means that the file could not be read at all; faults in its content come back in the error
// field of a file that is not null.
std::unique_ptr<XFile> ReadXFromFile(const char* path, const XTemplateRegistry& registry, const XLimits& limits) {
  // Only a regular file: a FIFO or a device would block the read for ever. The format needs nothing of the system
  // beyond the standard library.
  std::error_code ec;
  if (path == nullptr) return nullptr;
  const std::filesystem::path name = Utf8Path(path);
  if (!std::filesystem::is_regular_file(name, ec)) return nullptr;
  const uintmax_t size = std::filesystem::file_size(name, ec);
  // Tested before the buffer is made, so an oversized file costs no memory.
  if (ec || size > limits.maxFileBytes) return nullptr;
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))))
    return nullptr;
  return ReadXFromMemory(bytes, registry, limits);
}

XInit XDWord(uint32_t v) {
  XInit x;
  x.value.type = XType::DWord;
  x.value.u = v;
  x.value.d = v;
  return x;
}

// The text waits in the XInit; MakeXData moves it to the object's strings and sets the index.
XInit XString(std::string v) {
  XInit x;
  x.value.type = XType::String;
  x.text = std::move(v);
  return x;
}

XInit XFloat(float v) {
  XInit x;
  x.value.type = XType::Float;
  x.value.f = v;
  x.value.d = v;
  return x;
}

// An arena object was built with placement new, so delete would free memory that was never
// allocated on its own. It has to be destroyed before its arena goes.
void XDataDeleter::operator()(XData* p) const {
  if (inArena)
    p->~XData();  // its memory goes with the arena
  else
    delete p;
}

// Returns null when the number of values does not match what the template asks for. The object
// keeps a pointer to t, which must outlive it.
XDataPtr MakeXData(const XTemplate& t, std::string name, std::vector<XInit> values) {
  XDataPtr d(new XData());
  d->templ = &t;
  d->type = t.guid;
  d->name = std::move(name);
  for (XInit& init : values) {
    if (init.value.type == XType::String) {
      init.value.u = static_cast<uint32_t>(d->strings.size());
      d->strings.emplace_back(init.text);
    }
    d->values.push_back(init.value);
  }
  // Only flat templates (scalars and arrays of primitives) are built this way.
  size_t at = 0;
  // An array size may name only an earlier member, whose start is already recorded. For a count
  // followed by an array of that size, the values 3, a, b, c give counts 1 and 3, and at ends on
  // 4, the number of values.
  for (const XMemberDecl& m : t.members) {
    uint32_t count = 1;
    for (const XDimension& dim : m.dims)
      count *= dim.memberIndex >= 0 ? d->values[d->memberStart[static_cast<size_t>(dim.memberIndex)]].u : dim.literal;
    d->memberStart.push_back(static_cast<uint32_t>(at));
    d->memberCount.push_back(count);
    at += count;
  }
  if (at != d->values.size()) return nullptr;
  return d;
}

}  // namespace velmora
