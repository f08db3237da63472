// Data objects: members read as their template declares them, children, unknown objects skipped whole.
#include <numeric>

#include "xformat/XParser.h"

namespace velmora::xfile {

namespace {

// In the file's arena, with the file.
XDataPtr NewObject(XFile& file, size_t offset) {
  std::pmr::memory_resource* arena = file.arena.get();
  XDataPtr obj(new (arena->allocate(sizeof(XData), alignof(XData))) XData(arena), XDataDeleter{true});
  obj->offset = offset;
  return obj;
}

void AddChild(XData& obj, XDataPtr& sub) {
  if (!sub) return;  // an object of an unknown template, skipped
  XChild child;
  child.data = std::move(sub);
  obj.children.push_back(std::move(child));
}

// An integer as a value of its type: WORD and UCHAR keep their low bits.
uint32_t Narrowed(XType type, int64_t i) {
  const uint32_t u = static_cast<uint32_t>(i);
  if (type == XType::Word) return u & 0xFFFF;
  if (type == XType::UChar) return u & 0xFF;
  return u;
}

// The fast paths of text values, without building tokens: false, with nothing read, for anything else. Local to
// this file, so that the compiler folds them into the loops over a block's values.
bool ReadFastString(Lexer& lx, XData& obj) {
  std::string_view text;
  if (!lx.FastString(text)) return false;
  XValue v;
  v.type = XType::String;
  v.u = static_cast<uint32_t>(obj.strings.size());
  obj.strings.emplace_back(text);
  obj.values.push_back(v);
  return true;
}

bool ReadFastNumber(Lexer& lx, XType type, XData& obj) {
  int64_t ival;
  double fval;
  const bool real = type == XType::Float || type == XType::Double;
  if (!lx.FastNumber(real, ival, fval)) return false;
  XValue v;
  v.type = type;
  if (real) {
    v.d = fval;
    v.f = static_cast<float>(fval);
  } else {
    v.u = Narrowed(type, ival);
    v.d = static_cast<double>(ival);
  }
  obj.values.push_back(v);
  return true;
}

}  // namespace

void Parser::Run() {
  for (;;) {
    const Token& t = lx_.Peek();
    switch (t.kind) {
      case Tok::Eof: file_.ok = true; return;
      case Tok::Error: Fail(lx_.Error(), t.offset); return;
      case Tok::Template:
        if (!ParseTemplate()) return;
        break;
      case Tok::Name: {
        XDataPtr obj;
        if (!ParseObject(0, obj)) return;
        if (obj) file_.objects.push_back(std::move(obj));
        break;
      }
      case Tok::Semicolon:
      case Tok::Comma:
      case Tok::CBrace: lx_.Next(); break;  // strays between objects
      default: Fail("expected a template or a data object", t.offset); return;
    }
  }
}

bool Parser::Fail(const std::string& why, size_t offset) {
  if (file_.error.empty()) {
    file_.error = why;
    file_.errorOffset = offset;
  }
  return false;
}

bool Parser::Expect(Tok kind, const char* what) {
  Token t = lx_.Next();
  if (t.kind == kind) return true;
  return Fail(t.kind == Tok::Error ? lx_.Error() : std::string("expected ") + what, t.offset);
}

bool Parser::SkipObject(size_t offset) {
  // An object of a template we do not know: skip it and everything below it.
  uint32_t depth = 1;
  while (depth > 0) {
    Token t = lx_.Next();
    if (t.kind == Tok::Eof) return Fail("unexpected end of file", t.offset);
    if (t.kind == Tok::Error) return Fail(lx_.Error(), t.offset);
    if (t.kind == Tok::OBrace && ++depth > limits_.maxDepth) return Fail("nesting too deep", offset);
    if (t.kind == Tok::CBrace) --depth;
  }
  return true;
}

bool Parser::ParseObject(uint32_t depth, XDataPtr& out) {
  if (depth >= limits_.maxDepth) return Fail("nesting too deep", lx_.Peek().offset);
  const Token type = lx_.Next();
  return ParseNamedObject(depth, out, type.text, type.offset);
}

bool Parser::ParseNamedObject(uint32_t depth, XDataPtr& out, std::string_view typeName, size_t offset) {
  if (depth >= limits_.maxDepth) return Fail("nesting too deep", offset);
  XDataPtr obj = NewObject(file_, offset);
  if (!ParseObjectHead(*obj)) return false;
  const Shape* found = FindShape(typeName);
  if (found == nullptr) {
    if (!SkipObject(offset)) return false;
    if (!obj->name.empty() || !obj->id.IsNull()) skippedNames_.push_back(obj->name);
    return true;
  }
  const Shape shape = *found;  // copied out: later look-ups (members, children) may move the remembered shapes
  if (!ParseValues(shape, *obj, depth) || !ParseChildren(*obj, depth)) return false;
  out = std::move(obj);
  return true;
}

// The three parts of an object below (head, values, children) are folded into ParseNamedObject: they run once for
// every object of a file, and a call each made a location file's parse 2 % slower.

// The object's name, its brace and its GUID.
[[gnu::always_inline]] inline bool Parser::ParseObjectHead(XData& obj) {
  if (!lx_.SkipChar('{')) {  // the usual case, without building tokens: no name, the brace
    if (lx_.Peek().kind == Tok::Name) obj.name = std::string(lx_.Next().text);
    if (!Expect(Tok::OBrace, "'{'")) return false;
  }
  // Without a GUID the data starts here: peeking a token would close the values' fast paths to the whole object.
  const bool maybeGuid =
      !lx_.MayPeekWithoutToken() || lx_.NextCharIs('<') || lx_.NextCharIs('#') || lx_.NextCharIs('/');
  if (maybeGuid && lx_.Peek().kind == Tok::GuidTok) obj.id = lx_.Next().guid;
  return true;
}

[[gnu::always_inline]] inline bool Parser::ParseValues(const Shape& shape, XData& obj, uint32_t depth) {
  const XTemplate& t = *shape.templ;
  obj.templ = &t;
  obj.type = t.guid;
  const size_t members = t.members.size();
  obj.memberStart.reserve(members);
  obj.memberCount.reserve(members);
  obj.values.reserve(members);
  obj.strings.reserve(shape.texts);  // growing them one by one would move them over and over
  if (!shape.flat || members > uint64_t{limits_.maxArrayElements} * 4) return ParseMembers(t, obj, true, depth);
  // One value per member (most objects of a location file): no sizes to work out, no limits to reach.
  const XMemberDecl* decls = t.members.data();
  for (size_t i = 0; i < members; ++i)
    if (!ReadPrimitive(decls[i].type, obj)) return false;
  obj.memberStart.resize(members);
  std::iota(obj.memberStart.begin(), obj.memberStart.end(), 0u);
  obj.memberCount.assign(members, 1u);
  return true;
}

// Child objects and references, up to the object's closing brace.
[[gnu::always_inline]] inline bool Parser::ParseChildren(XData& obj, uint32_t depth) {
  for (;;) {
    if (lx_.SkipChar('}')) return true;
    std::string_view childType;
    size_t childOffset = 0;
    if (lx_.FastName(childType, childOffset)) {  // a child object, read without building tokens
      XDataPtr sub;
      if (!ParseNamedObject(depth + 1, sub, childType, childOffset)) return false;
      AddChild(obj, sub);
      continue;
    }
    const Token& c = lx_.Peek();
    switch (c.kind) {
      case Tok::CBrace: lx_.Next(); return true;
      case Tok::Semicolon:
      case Tok::Comma: lx_.Next(); break;
      case Tok::OBrace:
        if (!ParseReference(obj)) return false;
        break;
      case Tok::Name: {
        XDataPtr sub;
        if (!ParseObject(depth + 1, sub)) return false;
        AddChild(obj, sub);
        break;
      }
      case Tok::Error: return Fail(lx_.Error(), c.offset);
      case Tok::Eof: return Fail("unexpected end of file", c.offset);
      default: return Fail("unexpected token among child objects", c.offset);
    }
  }
}

// "{ name }", "{ <GUID> }" or both.
bool Parser::ParseReference(XData& obj) {
  // The pending token, which moves on as the reference is read: an empty one is named where the reading stopped.
  const Token& pending = lx_.Peek();
  lx_.Next();
  XChild child;
  child.kind = XChild::Kind::Reference;
  if (lx_.Peek().kind == Tok::Name) child.refName = std::string(lx_.Next().text);
  if (lx_.Peek().kind == Tok::GuidTok) child.refGuid = lx_.Next().guid;
  if (child.refName.empty() && child.refGuid.IsNull()) return Fail("empty reference", pending.offset);
  if (!Expect(Tok::CBrace, "'}' after a reference")) return false;
  obj.children.push_back(std::move(child));
  return true;
}

// Folded into the member loop, which runs for every value of a file (as the object's parts are).
// A member's elements: the product of its dimensions, each a number or an earlier member's value.
[[gnu::always_inline]] inline bool Parser::ElementCount(const XMemberDecl& m, const XData& obj, const uint32_t* first,
                                                        uint64_t maxElements, uint64_t& count) {
  for (const XDimension& d : m.dims) {
    uint64_t n = d.literal;
    if (d.memberIndex >= 0) {
      const XValue& v = obj.values[first[d.memberIndex]];
      n = v.type == XType::SDWord || v.type == XType::SWord || v.type == XType::Char
              ? static_cast<uint64_t>(std::max<int32_t>(0, v.i))
              : v.u;
    }
    count *= n;
    if (count > maxElements) return Fail("array too large", lx_.Offset());
  }
  return true;
}

// `count` elements of a member, each a primitive or a structure of `sub`.
[[gnu::always_inline]] inline bool Parser::ParseElements(XType type, const XTemplate* sub, uint64_t count, XData& obj,
                                                         uint32_t depth) {
  // Room for the whole array at once: growing value by value would copy the block over and over.
  const size_t needed = obj.values.size() + count * (sub ? std::max<size_t>(1, sub->members.size()) : 1);
  if (needed > obj.values.capacity()) obj.values.reserve(std::max(needed, obj.values.capacity() * 2));
  for (uint64_t e = 0; e < count; ++e) {
    if (sub != nullptr) {
      if (!ParseMembers(*sub, obj, false, depth + 1)) return false;
    } else if (!ReadPrimitive(type, obj)) {
      return false;
    }
  }
  return true;
}

bool Parser::ParseMembers(const XTemplate& t, XData& obj, bool topLevel, uint32_t depth) {
  if (depth >= limits_.maxDepth) return Fail("template nesting too deep", lx_.Peek().offset);
  // Sizes and limits in locals: the values written below could alias them as far as the compiler knows, and this
  // loop runs for every value of a file.
  const size_t members = t.members.size();
  const XMemberDecl* decls = t.members.data();
  const uint64_t maxElements = limits_.maxArrayElements;
  // First value of each member at this level, for array sizes named by earlier members.
  uint32_t firstSmall[16];
  std::vector<uint32_t> firstLarge;
  uint32_t* first = firstSmall;
  if (members > 16) {
    firstLarge.resize(members);
    first = firstLarge.data();
  }
  for (size_t i = 0; i < members; ++i) {
    const XMemberDecl& m = decls[i];
    uint64_t count = 1;
    if (!ElementCount(m, obj, first, maxElements, count)) return false;
    if (count > lx_.Remaining() + 1) return Fail("array larger than the rest of the file", lx_.Offset());
    const size_t before = obj.values.size();
    first[i] = static_cast<uint32_t>(before);
    const XTemplate* sub = nullptr;
    if (m.type == XType::Template) {
      sub = FindTemplate(m.typeName);
      if (sub == nullptr) return Fail("unknown member template " + m.typeName, lx_.Offset());
    }
    if (!ParseElements(m.type, sub, count, obj, depth)) return false;
    const size_t after = obj.values.size();
    if (after > maxElements * 4) return Fail("data block too large", lx_.Offset());
    if (topLevel) {
      obj.memberStart.push_back(static_cast<uint32_t>(before));
      obj.memberCount.push_back(static_cast<uint32_t>(after - before));
    }
  }
  return true;
}

bool Parser::ReadPrimitive(XType type, XData& obj) {
  if (type == XType::String ? ReadFastString(lx_, obj) : ReadFastNumber(lx_, type, obj)) return true;
  return ReadPrimitiveToken(type, obj);
}

// The token path: anything the fast paths leave (comments, exponents, binary, faults).
bool Parser::ReadPrimitiveToken(XType type, XData& obj) {
  Token t = lx_.Next();
  XValue v;
  v.type = type;
  if (!TokenValue(t, obj, v)) return false;
  obj.values.push_back(v);
  return t.fromList || ReadSeparators();
}

bool Parser::TokenValue(const Token& t, XData& obj, XValue& v) {
  switch (v.type) {
    case XType::String:
      if (t.kind != Tok::String) return Fail(t.kind == Tok::Error ? lx_.Error() : "expected a string", t.offset);
      v.u = static_cast<uint32_t>(obj.strings.size());
      obj.strings.emplace_back(t.text);
      return true;
    case XType::Float:
    case XType::Double:
      if (t.kind != Tok::Float && t.kind != Tok::Int)
        return Fail(t.kind == Tok::Error ? lx_.Error() : "expected a number", t.offset);
      v.d = t.fval;
      v.f = static_cast<float>(t.fval);
      return true;
    default:
      if (t.kind != Tok::Int) return Fail(t.kind == Tok::Error ? lx_.Error() : "expected an integer", t.offset);
      v.u = Narrowed(v.type, t.ival);
      v.d = static_cast<double>(t.ival);
      return true;
  }
}

// A separator is one comma, or semicolons optionally followed by one comma. Read without a token when it can be,
// so that the next value's fast path stays open.
bool Parser::ReadSeparators() {
  if (lx_.SkipTextSeparators()) return true;
  bool any = false;
  while (lx_.Peek().kind == Tok::Semicolon) {
    lx_.Next();
    any = true;
  }
  if (lx_.Peek().kind == Tok::Comma) {
    lx_.Next();
    any = true;
  }
  if (!any && lx_.Peek().kind != Tok::CBrace && !lx_.Peek().fromList)
    return Fail("expected ';' or ',' after a value", lx_.Peek().offset);
  return true;
}

}  // namespace velmora::xfile
