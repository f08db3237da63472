// Template declarations: members, arrays and their dimensions, restrictions.
#include "xformat/XParser.h"

namespace velmora::xfile {

// Looks in the cache by exact spelling, then through the file's own templates from newest to
// oldest, ignoring case, so a later declaration hides an earlier one, and last in the registry.
// The pointer returned points into found_, so it holds only until another name is added or a
// template declaration clears the cache.
const Parser::Found* Parser::FindShape(std::string_view name) const {
  for (const Found& f : found_)
    if (f.name == name) return &f;
  const XTemplate* found = nullptr;
  for (auto it = file_.declared.rbegin(); it != file_.declared.rend() && found == nullptr; ++it)
    if (EqualNoCase((*it)->name, name)) found = it->get();
  if (found == nullptr) found = reg_.Find(name);
  if (found == nullptr) return nullptr;
  Found f{std::string(name), found, true, 0};
  // StringProperty, with two STRING members, comes out flat with texts 2; MeshFace is not flat
  // because of its array. An array of STRING is not counted in texts.
  for (const XMemberDecl& m : found->members) {
    f.flat = f.flat && m.dims.empty() && m.type != XType::Template;
    f.texts += m.type == XType::String && m.dims.empty();
  }
  if (found_.size() >= 16) found_.erase(found_.begin());  // a file with many templates: keep the latest
  found_.push_back(std::move(f));
  return &found_.back();
}

const XTemplate* Parser::FindTemplate(std::string_view name) const {
  const Found* f = FindShape(name);
  return f != nullptr ? f->templ : nullptr;
}

// The first token is dropped unchecked, so the caller must already know it is the template
// keyword. The new template joins file_.declared only after its closing brace; a member naming the
// template being declared therefore finds an earlier one of that name or fails.
bool Parser::ParseTemplate() {
  lx_.Next();
  Token name = lx_.Next();
  if (name.kind != Tok::Name) return Fail("expected a template name", name.offset);
  if (!Expect(Tok::OBrace, "'{'")) return false;
  auto t = std::make_unique<XTemplate>();
  t->name = std::string(name.text);
  if (lx_.Peek().kind == Tok::GuidTok) t->guid = lx_.Next().guid;
  for (;;) {
    Token m = lx_.Next();
    if (m.kind == Tok::CBrace) break;
    if (m.kind == Tok::OBracket) {
      if (!ParseRestriction(*t)) return false;
      continue;
    }
    XMemberDecl decl;
    bool isArray = false;
    if (m.kind == Tok::Array) {
      isArray = true;
      m = lx_.Next();
    }
    if (m.kind == Tok::Type) {
      decl.type = m.type;
    } else if (m.kind == Tok::Name) {
      const XTemplate* sub = FindTemplate(m.text);
      if (sub == nullptr) return Fail("unknown member type " + std::string(m.text), m.offset);
      decl.type = XType::Template;
      decl.typeName = sub->name;
    } else {
      return Fail(m.kind == Tok::Error ? lx_.Error() : "expected a member declaration", m.offset);
    }
    if (lx_.Peek().kind == Tok::Name) decl.name = std::string(lx_.Next().text);
    while (isArray && lx_.Peek().kind == Tok::OBracket) {
      lx_.Next();
      Token d = lx_.Next();
      XDimension dim;
      if (d.kind == Tok::Int && d.ival >= 0 && d.ival <= 0xFFFFFFFF) {
        dim.literal = static_cast<uint32_t>(d.ival);
      } else if (d.kind == Tok::Name) {
        // The count must be an earlier single value that is neither a string nor a template. In
        // Mesh, faces[nFaces] gets memberIndex 2, after nVertices and vertices. With repeated
        // names the last one wins.
        for (size_t i = 0; i < t->members.size(); ++i)
          if (t->members[i].name == d.text && t->members[i].dims.empty() && t->members[i].type != XType::Template &&
              t->members[i].type != XType::String)
            dim.memberIndex = static_cast<int>(i);
        if (dim.memberIndex < 0) return Fail("array dimension names no earlier member", d.offset);
      } else {
        return Fail("malformed array dimension", d.offset);
      }
      decl.dims.push_back(dim);
      if (!Expect(Tok::CBracket, "']'")) return false;
    }
    if (isArray && decl.dims.empty()) return Fail("array without dimension", m.offset);
    // The semicolon may be left out after an array, but not after a single member.
    if (lx_.Peek().kind == Tok::Semicolon)
      lx_.Next();
    else if (!isArray)
      return Fail("expected ';' after member", lx_.Peek().offset);
    t->members.push_back(std::move(decl));
    if (t->members.size() > 4096) return Fail("too many members", m.offset);
  }
  file_.declared.push_back(std::move(t));
  found_.clear();  // the new template may hide one found before
  return true;
}

// The opening bracket is already consumed. Three dots mean any child is accepted; otherwise the
// names are collected up to the closing bracket.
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
    // GUIDs are passed over, so [Material <...>] leaves just "Material" in allowed.
    if (n.kind == Tok::Comma || n.kind == Tok::GuidTok) continue;
    if (n.kind == Tok::Name || n.kind == Tok::Type) {
      t.allowed.emplace_back(n.text);
      continue;
    }
    return Fail("malformed restriction", n.offset);
  }
}

}  // namespace velmora::xfile
