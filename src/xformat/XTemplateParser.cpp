// Template declarations: members, arrays and their dimensions, restrictions.
#include "xformat/XParser.h"

namespace velmora::xfile {

// Reads template declarations from the token stream and looks templates up by name. ParseTemplate
// collects members and restrictions into a new XTemplate, handing '[' to ParseRestriction and
// other tokens to ParseMember, and adds it to the file's list once it is whole. Lookups try a
// small cache by exact spelling, then the file's own templates, newest first and ignoring case,
// then the registry. The returned Shape lives in that cache, so the pointer lasts only until the
// next uncached lookup or declaration.
const Parser::Shape* Parser::FindShape(std::string_view name) const {
  for (const Found& f : found_)
    if (f.name == name) return &f.shape;
  const XTemplate* found = nullptr;
  for (auto it = file_.declared.rbegin(); it != file_.declared.rend() && found == nullptr; ++it)
    if (EqualNoCase((*it)->name, name)) found = it->get();
  if (found == nullptr) found = reg_.Find(name);
  if (found == nullptr) return nullptr;
  Found f{std::string(name), {found, true, 0}};
  for (const XMemberDecl& m : found->members) {
    // One array or nested member is enough to clear `flat`; { DWORD a; STRING b; } stays flat with
    // texts = 1.
    f.shape.flat = f.shape.flat && m.dims.empty() && m.type != XType::Template;
    f.shape.texts += m.type == XType::String && m.dims.empty();
  }
  if (found_.size() >= 16) found_.erase(found_.begin());  // a file with many templates: keep the latest
  found_.push_back(std::move(f));
  return &found_.back().shape;
}

const XTemplate* Parser::FindTemplate(std::string_view name) const {
  const Shape* f = FindShape(name);
  // The template itself is owned outside the cache, so this pointer outlives the Shape it came
  // from.
  return f != nullptr ? f->templ : nullptr;
}

bool Parser::ParseTemplate() {
  lx_.Next();
  Token name = lx_.Next();
  if (name.kind != Tok::Name) return Fail("expected a template name", name.offset);
  if (!Expect(Tok::OBrace, "'{'")) return false;
  auto t = std::make_unique<XTemplate>();
  t->name = std::string(name.text);
  if (lx_.Peek().kind == Tok::GuidTok) t->guid = lx_.Next().guid;
  for (;;) {
    const Token m = lx_.Next();
    if (m.kind == Tok::CBrace) break;
    // End of input has no exit of its own here: ParseMember refuses it, which ends the loop on a
    // truncated declaration.
    const bool read = m.kind == Tok::OBracket ? ParseRestriction(*t) : ParseMember(m, *t);
    if (!read) return false;
  }
  // Added only after the closing brace, so a member cannot refer to the template being declared,
  // only to an earlier one.
  file_.declared.push_back(std::move(t));
  found_.clear();  // the new template may hide one found before
  return true;
}

bool Parser::ParseMember(Token m, XTemplate& t) {
  XMemberDecl decl;
  const bool isArray = m.kind == Tok::Array;
  if (isArray) m = lx_.Next();
  if (!ParseMemberType(m, decl)) return false;
  if (lx_.Peek().kind == Tok::Name) decl.name = std::string(lx_.Next().text);
  if (isArray && !ParseDimensions(t, decl)) return false;
  if (isArray && decl.dims.empty()) return Fail("array without dimension", m.offset);
  // The ';' may be missing after an array's last ']', but a scalar needs it; `DWORD x[3];` without
  // `array` therefore fails here.
  if (lx_.Peek().kind == Tok::Semicolon)
    lx_.Next();
  else if (!isArray)
    return Fail("expected ';' after member", lx_.Peek().offset);
  t.members.push_back(std::move(decl));
  if (t.members.size() > 4096) return Fail("too many members", m.offset);
  return true;
}

bool Parser::ParseMemberType(const Token& m, XMemberDecl& decl) {
  if (m.kind == Tok::Type) {
    decl.type = m.type;
    return true;
  }
  if (m.kind != Tok::Name) return Fail(m.kind == Tok::Error ? lx_.Error() : "expected a member declaration", m.offset);
  const XTemplate* sub = FindTemplate(m.text);
  if (sub == nullptr) return Fail("unknown member type " + std::string(m.text), m.offset);
  decl.type = XType::Template;
  // Keeps the spelling of the declaration found, which may differ in case from the one used here.
  decl.typeName = sub->name;
  return true;
}

bool Parser::ParseDimensions(const XTemplate& t, XMemberDecl& decl) {
  while (lx_.Peek().kind == Tok::OBracket) {
    lx_.Next();
    XDimension dim;
    if (!ParseDimension(lx_.Next(), t, dim)) return false;
    decl.dims.push_back(dim);
    if (!Expect(Tok::CBracket, "']'")) return false;
  }
  return true;
}

// A number, or an earlier member that can hold one (a scalar number: not a string, not a structure).
bool Parser::ParseDimension(const Token& d, const XTemplate& t, XDimension& dim) {
  // Zero is accepted. A negative number or one above 4294967295 falls through and is reported as
  // malformed.
  if (d.kind == Tok::Int && d.ival >= 0 && d.ival <= 0xFFFFFFFF) {
    dim.literal = static_cast<uint32_t>(d.ival);
    return true;
  }
  if (d.kind != Tok::Name) return Fail("malformed array dimension", d.offset);
  // The member being declared is not in the list yet, so it cannot size itself. The scan does not
  // stop at a match: of two members with the same name, the later one counts.
  for (size_t i = 0; i < t.members.size(); ++i) {
    const XMemberDecl& m = t.members[i];
    if (m.name == d.text && m.dims.empty() && m.type != XType::Template && m.type != XType::String)
      dim.memberIndex = static_cast<int>(i);
  }
  if (dim.memberIndex < 0) return Fail("array dimension names no earlier member", d.offset);
  return true;
}

bool Parser::ParseRestriction(XTemplate& t) {
  if (lx_.Peek().kind == Tok::Dot) {
    for (int i = 0; i < 3; ++i)
      if (!Expect(Tok::Dot, "'...'")) return false;
    t.children = XTemplate::Children::Open;
    return Expect(Tok::CBracket, "']'");
  }
  t.children = XTemplate::Children::Restricted;
  for (;;) {
    Token n = lx_.Next();
    if (n.kind == Tok::CBracket) return true;
    // Commas and GUIDs are passed over, so `[Mesh <guid>, Frame]` allows Mesh and Frame; `[]`
    // leaves the list empty but still Restricted.
    if (n.kind == Tok::Comma || n.kind == Tok::GuidTok) continue;
    if (n.kind == Tok::Name || n.kind == Tok::Type) {
      t.allowed.emplace_back(n.text);
      continue;
    }
    return Fail("malformed restriction", n.offset);
  }
}

}  // namespace velmora::xfile
