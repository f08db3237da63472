// The text writer: canonical separators, and nothing written when a value cannot be expressed in text.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "xformat/XFile.h"
#include "xformat/XLexer.h"

namespace velmora {

using xfile::EqualNoCase;

namespace {

// Template has no keyword; the writer uses the member's typeName for it instead.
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
    case XType::Template: break;
  }
  return "";
}

bool WriteValue(const XData& d, const XValue& v, std::string& out) {
  char buf[64];
  switch (v.type) {
    case XType::String: {
      // For a string, v.u is an index into the object's strings. Text containing a quote is
      // refused because the format's reader knows no escape and would end the string there.
      if (v.u >= d.strings.size()) return false;
      const std::string_view text = d.strings[v.u];
      if (text.find('"') != std::string::npos) return false;
      out += '"';
      out += text;
      out += '"';
      return true;
    }
    case XType::Float:
    case XType::Double: {
      // Gives the shortest digits that read back to the same value, without an exponent. A value
      // too long for the buffer fails: 1e100 would need 101 digits.
      auto r = v.type == XType::Float ? std::to_chars(buf, buf + sizeof buf, v.f, std::chars_format::fixed)
                                      : std::to_chars(buf, buf + sizeof buf, v.d, std::chars_format::fixed);
      if (r.ec != std::errc()) return false;
      out.append(buf, r.ptr);
      // Keeps the value recognizable as a float: 1 is written as 1.0, where a bare 1 would be read
      // as an integer token.
      if (std::string_view(buf, r.ptr - buf).find('.') == std::string_view::npos) out += ".0";
      return true;
    }
    case XType::SDWord:
    case XType::SWord:
    case XType::Char: out += std::to_string(v.i); return true;
    default: out += std::to_string(v.u); return true;
  }
}

// Canonical separators: ';' after scalars, ',' between array elements and ';' after the last,
// one more ';' closing each structure.
bool WriteMembers(const XTemplate& t, const XData& d, size_t& at, const std::vector<const XTemplate*>& known,
                  std::string& out, bool topLevel, const std::string& indent) {
  // The values of an object lie in one flat list, nested structures included. at is the shared
  // position in it, so the recursion must visit members in declared order.
  for (size_t i = 0; i < t.members.size(); ++i) {
    const XMemberDecl& m = t.members[i];
    if (topLevel) out += indent;
    const uint32_t count = topLevel ? d.memberCount[i] : (m.dims.empty() ? 1 : 0);
    if (!topLevel && !m.dims.empty()) return false;  // nested arrays are not written
    const XTemplate* sub = nullptr;
    if (m.type == XType::Template) {
      // There is no break, so the last template of that name wins, just as the parser prefers the
      // latest declaration.
      for (const XTemplate* k : known)
        if (EqualNoCase(k->name, m.typeName)) sub = k;
      if (sub == nullptr) return false;
    }
    for (uint32_t e = 0; e < count; ++e) {
      if (sub != nullptr) {
        if (!WriteMembers(*sub, d, at, known, out, false, indent)) return false;
        out += ';';
      } else {
        if (at >= d.values.size() || !WriteValue(d, d.values[at++], out)) return false;
        // A single DWORD comes out as "5;", an array of three as "0, 1, 2;", and an empty array
        // adds nothing. A nested ColorRGBA ends in two semicolons, one from its last member and
        // one for the structure.
        out += (m.dims.empty() || e + 1 == count) ? ";" : ", ";
      }
      if (!m.dims.empty() && sub != nullptr && e + 1 < count) out += ',';
    }
    if (!m.dims.empty() && sub != nullptr && count > 0) out += ';';
    if (topLevel) out += '\n';
  }
  return true;
}

bool WriteObject(const XData& d, const std::vector<const XTemplate*>& known, std::string& out, int depth) {
  // The depth limit bounds the recursion. On failure out may already hold part of the object, so
  // the caller has to discard it.
  if (d.templ == nullptr || depth > 64) return false;
  const std::string indent(static_cast<size_t>(depth), ' ');
  out += indent + d.templ->name;
  if (!d.name.empty()) out += ' ' + d.name;
  out += " {\n";
  if (!d.id.IsNull()) out += indent + " <" + d.id.ToString() + ">\n";
  size_t at = 0;
  if (!WriteMembers(*d.templ, d, at, known, out, true, indent + " ")) return false;
  for (const XChild& c : d.children) {
    if (c.data) {
      if (!WriteObject(*c.data, known, out, depth + 1)) return false;
    } else if (c.kind == XChild::Kind::Reference) {
      // References are written by name from refName, so they need not have been resolved to a
      // target.
      out += indent + " { " + c.refName + " }\n";
    }
  }
  out += indent + "}\n";
  return true;
}

}  // namespace

// Everything is built in a local string and moved to out at the end, so a failure leaves out
// unchanged. Templates keep the order they were given in; one used as a member type should come
// before its user, since the parser looks types up at once.
bool XTextWriter::WriteToString(std::string& out) const {
  std::string text = "xof 0303txt 0032\n";
  for (const XTemplate* t : templates_) {
    text += "template " + t->name + " {\n <" + t->guid.ToString() + ">\n";
    for (const XMemberDecl& m : t->members) {
      text += ' ';
      if (!m.dims.empty()) text += "array ";
      text += m.type == XType::Template ? m.typeName : TypeName(m.type);
      text += ' ' + m.name;
      // A dimension tied to a member is written with that member's name, as in [nFaces], and a
      // fixed one as its number, as in [16].
      for (const XDimension& d : m.dims)
        text += '[' + (d.memberIndex >= 0 ? t->members[d.memberIndex].name : std::to_string(d.literal)) + ']';
      text += ";\n";
    }
    if (t->children == XTemplate::Children::Open) text += " [...]\n";
    if (t->children == XTemplate::Children::Restricted) {
      text += " [";
      for (size_t i = 0; i < t->allowed.size(); ++i) text += (i ? ", " : "") + t->allowed[i];
      text += "]\n";
    }
    text += "}\n\n";
  }
  for (const XData* d : objects_)
    if (!WriteObject(*d, templates_, text, 0)) return false;
  out = std::move(text);
  return true;
}

}  // namespace velmora
