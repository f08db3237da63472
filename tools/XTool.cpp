// velmora-x: a tool for content authors to look inside .X files.
//   velmora-x dump FILE   prints the object tree, or the first error with its position.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system/OsFiles.h"
#include "xformat/XFile.h"

using namespace velmora;

namespace {

// Writes an object's members as name=value. The values lie in one flat array, where memberStart
// gives a member's first element and memberCount its length. An object without a template has no
// member names to go by and gives an empty string.
std::string Values(const XData& d) {
  std::string out;
  if (d.templ == nullptr) return out;
  for (size_t m = 0; m < d.memberStart.size(); ++m) {
    out += ' ';
    out += d.templ->members[m].name.empty() ? "?" : d.templ->members[m].name;
    out += '=';
    const uint32_t n = d.memberCount[m];
    // One value is printed bare; another count gets brackets, so an empty array shows as []. An
    // array of 12 prints its first eight values, then ",... (12)".
    if (n != 1) out += '[';
    for (uint32_t e = 0; e < n && e < 8; ++e) {
      const XValue& v = d.values[d.memberStart[m] + e];
      if (e) out += ',';
      if (v.type == XType::String)
        out += '"' + std::string(d.Text(v)) + '"';
      else if (v.type == XType::Float || v.type == XType::Double)
        out += std::to_string(v.d);
      else if (v.type == XType::SDWord || v.type == XType::SWord || v.type == XType::Char)
        out += std::to_string(v.i);
      else
        out += std::to_string(v.u);
    }
    if (n > 8) out += ",... (" + std::to_string(n) + ")";
    if (n != 1) out += ']';
  }
  return out;
}

// Prints an object and, two spaces deeper, its children. References are printed by name or GUID
// and not followed, so objects that refer to each other cannot make this recurse forever.
void Dump(const XData& d, int depth) {
  std::printf("%*s%s%s%s%s\n", depth * 2, "", d.templ ? d.templ->name.c_str() : d.type.ToString().c_str(),
              d.name.empty() ? "" : (" " + d.name).c_str(), d.id.IsNull() ? "" : (" <" + d.id.ToString() + ">").c_str(),
              Values(d).c_str());
  for (const XChild& c : d.children) {
    if (c.data) {
      Dump(*c.data, depth + 1);
    } else if (c.kind == XChild::Kind::Reference) {
      std::printf("%*s{ %s }%s\n", (depth + 1) * 2, "",
                  c.refName.empty() ? c.refGuid.ToString().c_str() : c.refName.c_str(),
                  c.target ? "" : "  (unresolved)");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = os::Arguments(argc, argv);  // UTF-8, as the game takes them
  if (args.size() != 3 || args[1] != "dump") {
    std::fprintf(stderr, "usage: velmora-x dump FILE\n");
    return 2;
  }
  XTemplateRegistry registry;
  registry.RegisterTemplates(StandardTemplates());
  auto file = ReadXFromFile(args[2].c_str(), registry);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read the file\n", args[2].c_str());
    return 1;
  }
  // Printed before ok is tested, so a file with an error still shows the objects kept from it.
  for (const auto& o : file->objects) Dump(*o, 0);
  if (!file->ok) {
    // Without a line number the message gives the byte offset alone.
    if (file->errorLine > 0)
      std::fprintf(stderr, "%s:%d: %s (byte %zu)\n", args[2].c_str(), file->errorLine, file->error.c_str(),
                   file->errorOffset);
    else
      std::fprintf(stderr, "%s: %s at byte %zu\n", args[2].c_str(), file->error.c_str(), file->errorOffset);
    return 1;
  }
  return 0;
}
