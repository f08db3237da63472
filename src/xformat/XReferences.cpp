// References to other data objects, by name or by GUID, resolved once the whole file is read.
#include "xformat/XParser.h"

namespace velmora::xfile {

// Two passes, because a reference may name an object that comes later in the file or sits inside
// another one, so the index must be complete first.
void Parser::ResolveReferences() {
  std::unordered_map<std::string_view, const XData*> byName;
  std::vector<const XData*> all;
  for (auto& o : file_.objects) Index(*o, byName, all);
  for (auto& o : file_.objects) Resolve(*o, byName, all);
}

void Parser::Index(const XData& o, std::unordered_map<std::string_view, const XData*>& byName,
                   std::vector<const XData*>& all) {
  all.push_back(&o);
  // emplace keeps the first object of a repeated name, parents before children; the key is a view
  // into o.name, so names must not change while the map is in use.
  if (!o.name.empty()) byName.emplace(o.name, &o);
  for (const XChild& c : o.children)
    if (c.data) Index(*c.data, byName, all);
}

void Parser::Resolve(XData& o, const std::unordered_map<std::string_view, const XData*>& byName,
                     const std::vector<const XData*>& all) {
  for (XChild& c : o.children) {
    if (c.data) {
      Resolve(*c.data, byName, all);
      continue;
    }
    if (c.kind != XChild::Kind::Reference) continue;
    if (!c.refName.empty()) {
      auto it = byName.find(c.refName);
      // When both a name and a GUID are given they must agree, otherwise target is left as it was.
      if (it != byName.end() && (c.refGuid.IsNull() || it->second->id == c.refGuid)) c.target = it->second;
    } else {
      for (const XData* d : all)
        if (d->id == c.refGuid) {
          c.target = d;
          break;
        }
    }
  }
}

}  // namespace velmora::xfile
