// The text writer: canonical separators, and nothing written when a value cannot be expressed in text.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "xformat/XFile.h"
#include "xformat/XLexer.h"

namespace velmora {

using xfile::EqualNoCase;

namespace {

const char* TypeName(XType t) {
  switch (t) {
    case XType::Word: return "WORD";
    case XType::DWord: return "DWORD";
    case XType::Float: return "FLOAT";
    case XType::Double: return "DOUBLE";
    case XType::Char: return "CHAR";
    case XType::UChar: return "UCHAR";
    case XType::SWord: return "SWORD";
    case XType::SDWord: return "SDWORD";
    case XType::String: return "STRING";
    // A member whose type is another template has no keyword here; WriteTemplate prints its
    // typeName instead and does not ask for this case.
    case XType::Template: break;
  }
  return "";
}

// Appends one value and tells whether it could be expressed. Each check comes before the first
// append, so a refused value adds nothing to `out`.
bool WriteValue(const XData& d, const XValue& v, std::string& out) {
  char buf[64];
  switch (v.type) {
    case XType::String: {
      // A string value carries an index into the object's string table, not the text itself.
      if (v.u >= d.strings.size()) return false;
      const std::string_view text = d.strings[v.u];
      // Strings go out between plain quotes with no escape form, so an inner quote would end the
      // text early.
      if (text.find('"') != std::string::npos) return false;
      out += '"';
      out += text;
      out += '"';
      return true;
    }
    case XType::Float:
    case XType::Double: {
      // Fixed notation without a precision gives the shortest digits that read back as the same
      // number. A double such as 1e100 needs 101 characters, more than `buf` holds, so to_chars
      // reports an error and the write fails.
      auto r = v.type == XType::Float ? std::to_chars(buf, buf + sizeof buf, v.f, std::chars_format::fixed)
                                      : std::to_chars(buf, buf + sizeof buf, v.d, std::chars_format::fixed);
      if (r.ec != std::errc()) return false;
      out.append(buf, r.ptr);
      // Whole numbers come out of to_chars without a point: 3 gives "3" and is written as "3.0".
      if (std::string_view(buf, r.ptr - buf).find('.') == std::string_view::npos) out += ".0";
      return true;
    }
    case XType::SDWord:
    case XType::SWord:
    case XType::Char: out += std::to_string(v.i); return true;
    default: out += std::to_string(v.u); return true;
  }
}

// The template of that name among those the writer was given (the last, if several are); null when absent.
const XTemplate* KnownTemplate(const std::vector<const XTemplate*>& known, const std::string& name) {
  const XTemplate* found = nullptr;
  for (const XTemplate* k : known)
    if (EqualNoCase(k->name, name)) found = k;
  return found;
}

// One object's values in order, as its template lays them out, with canonical separators: ';' after scalars, ','
// between array elements and ';' after the last, one more ';' closing each structure.
class ValueWriter {
 public:
  ValueWriter(const XData& d, const std::vector<const XTemplate*>& known, std::string& out)
      : d_(d), known_(known), out_(out) {}

  bool Members(const XTemplate& t, bool topLevel, const std::string& indent) {
    for (size_t i = 0; i < t.members.size(); ++i) {
      const XMemberDecl& m = t.members[i];
      if (topLevel) out_ += indent;
      // Only the object's own members have a stored count, at the same index as the template's
      // member; a plain member inside a structure is one value.
      const uint32_t count = topLevel ? d_.memberCount[i] : (m.dims.empty() ? 1 : 0);
      if (!topLevel && !m.dims.empty()) return false;  // nested arrays are not written
      const bool array = !m.dims.empty();
      if (m.type == XType::Template) {
        const XTemplate* sub = KnownTemplate(known_, m.typeName);
        if (sub == nullptr || !Structures(*sub, count, array, indent)) return false;
      } else if (!Scalars(count, array)) {
        return false;
      }
      if (topLevel) out_ += '\n';
    }
    return true;
  }

 private:
  // Calls back into Members for each element. An array of two structures with two floats each
  // gives "1.0;2.0;;,3.0;4.0;;;": one ';' per float, one per structure, ',' between them and a
  // last ';' for the array.
  bool Structures(const XTemplate& sub, uint32_t count, bool array, const std::string& indent) {
    for (uint32_t e = 0; e < count; ++e) {
      if (!Members(sub, false, indent)) return false;
      out_ += ';';
      if (array && e + 1 < count) out_ += ',';
    }
    if (array && count > 0) out_ += ';';
    return true;
  }

  // Three array elements give "1, 2, 3;", while an empty array writes nothing, not even its ';'.
  bool Scalars(uint32_t count, bool array) {
    for (uint32_t e = 0; e < count; ++e) {
      if (at_ >= d_.values.size() || !WriteValue(d_, d_.values[at_++], out_)) return false;
      out_ += (!array || e + 1 == count) ? ";" : ", ";
    }
    return true;
  }

  const XData& d_;
  const std::vector<const XTemplate*>& known_;
  std::string& out_;
  // Nested structures draw from this same position, so values are taken in one flat run; each
  // object needs a new ValueWriter to start from zero.
  size_t at_ = 0;  // the next of the object's values
};

// Writes the object's own values first, then its children one level deeper. On failure `out` keeps
// the part already written, so the caller must discard it.
bool WriteObject(const XData& d, const std::vector<const XTemplate*>& known, std::string& out, int depth) {
  // Roots are at depth 0, so 65 levels can be written; a deeper tree fails rather than recursing
  // further.
  if (d.templ == nullptr || depth > 64) return false;
  const std::string indent(static_cast<size_t>(depth), ' ');
  out += indent + d.templ->name;
  if (!d.name.empty()) out += ' ' + d.name;
  out += " {\n";
  if (!d.id.IsNull()) out += indent + " <" + d.id.ToString() + ">\n";
  if (!ValueWriter(d, known, out).Members(*d.templ, true, indent + " ")) return false;
  for (const XChild& c : d.children) {
    if (c.data) {
      if (!WriteObject(*c.data, known, out, depth + 1)) return false;
    } else if (c.kind == XChild::Kind::Reference) {
      out += indent + " { " + c.refName + " }\n";
    }
  }
  out += indent + "}\n";
  return true;
}

// A template's declaration as the reader reads it back: GUID, members with their dimensions, restriction.
void WriteTemplate(const XTemplate& t, std::string& text) {
  text += "template " + t.name + " {\n <" + t.guid.ToString() + ">\n";
  for (const XMemberDecl& m : t.members) {
    text += ' ';
    if (!m.dims.empty()) text += "array ";
    text += m.type == XType::Template ? m.typeName : TypeName(m.type);
    text += ' ' + m.name;
    // A dimension is either another member's name, found through memberIndex, or a fixed number
    // when the index is negative: "[count]" as against "[4]".
    for (const XDimension& d : m.dims)
      text += '[' + (d.memberIndex >= 0 ? t.members[d.memberIndex].name : std::to_string(d.literal)) + ']';
    text += ";\n";
  }
  if (t.children == XTemplate::Children::Open) text += " [...]\n";
  if (t.children == XTemplate::Children::Restricted) {
    text += " [";
    for (size_t i = 0; i < t.allowed.size(); ++i) text += (i ? ", " : "") + t.allowed[i];
    text += "]\n";
  }
  text += "}\n\n";
}

}  // namespace

// Everything is built in a local string and moved to `out` only after the last object succeeds, so
// a failure leaves the caller's string as it was.
bool XTextWriter::WriteToString(std::string& out) const {
  std::string text = "xof 0303txt 0032\n";
  for (const XTemplate* t : templates_) WriteTemplate(*t, text);
  for (const XData* d : objects_)
    if (!WriteObject(*d, templates_, text, 0)) return false;
  out = std::move(text);
  return true;
}

}  // namespace velmora
