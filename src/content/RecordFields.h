#pragma once
// Reading, writing and declaring a record member by member, from its layout (content/LocationRecords.h).
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/LocationRecords.h"
#include "xformat/XFile.h"

namespace velmora::fields {

// Fills `out` from a block whose members are single DWORDs and strings in the layout's order; false when the block
// has another shape, which counts as data that cannot be fetched.
template <class R>
bool Read(const XData& data, R& out) {
  int i = 0;
  for (const RecordField<R>& f : RecordLayout<R>::kFields) {
    if (data.ElementCount(i) != 1) return false;
    const bool ok = std::visit(
        [&](auto member) {
          auto& field = out.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
            const char* s = nullptr;
            if (!data.GetString(i, s)) return false;
            field = s;
            return true;
          } else {
            uint32_t v = 0;
            if (!data.GetDWord(i, v)) return false;
            field = static_cast<std::decay_t<decltype(field)>>(v);
            return true;
          }
        },
        f.member);
    if (!ok) return false;
    ++i;
  }
  return true;
}

// The record's values in the layout's order, as a writer builds its object from them.
template <class R>
std::vector<XInit> Values(const R& record) {
  std::vector<XInit> values;
  for (const RecordField<R>& f : RecordLayout<R>::kFields)
    values.push_back(std::visit(
        [&](auto member) {
          const auto& field = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
            return XString(field);
          else
            return XDWord(static_cast<uint32_t>(field));
        },
        f.member));
  return values;
}

// The record's template declaration, as a location file states it.
template <class R>
void AppendTemplate(std::string& text) {
  using Layout = RecordLayout<R>;
  text += std::string("template ") + Layout::kName + " {\n <" + Layout::kGuid + ">\n";
  for (const RecordField<R>& f : Layout::kFields)
    text += std::string(std::holds_alternative<std::string R::*>(f.member) ? " STRING " : " DWORD ") + f.name + ";\n";
  if (Layout::kHoldsChildren) text += " [...]\n";
  text += "}\n";
}

}  // namespace velmora::fields
