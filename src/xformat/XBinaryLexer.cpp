// The binary encoding: 16-bit tokens, records after some of them, lists expanded value by value.
#include <array>
#include <utility>

#include "xformat/XLexer.h"

namespace velmora::xfile {

// Comparing with the bytes left, not with pos_ + 2, relies on pos_ never passing the end. A failed
// read leaves pos_ alone, which NextBinary uses to tell a cut token from the end of the file.
bool Lexer::Read16(uint16_t& v) {
  if (s_.size() - pos_ < 2) return false;
  v = bytes::Le16(reinterpret_cast<const uint8_t*>(s_.data() + pos_));
  pos_ += 2;
  return true;
}

bool Lexer::Read32(uint32_t& v) {
  if (s_.size() - pos_ < 4) return false;
  v = bytes::Le32(reinterpret_cast<const uint8_t*>(s_.data() + pos_));  // the file's order, not the machine's
  pos_ += 4;
  return true;
}

namespace {

// The tokens that stand alone (punctuation, keywords, types) by their codes; Eof marks a code that is none.
struct Mark {
  Tok kind = Tok::Eof;
  XType type = XType::DWord;
};
// Indexed directly by token code, so 53 entries reach the highest one, 52. Codes not listed below,
// such as 48, keep the default kind Eof.
constexpr std::array<Mark, 53> kMarks = [] {
  std::array<Mark, 53> m{};
  const std::pair<uint16_t, Tok> marks[] = {{10, Tok::OBrace},   {11, Tok::CBrace},   {12, Tok::OParen},
                                            {13, Tok::CParen},   {14, Tok::OBracket}, {15, Tok::CBracket},
                                            {18, Tok::Dot},      {19, Tok::Comma},    {20, Tok::Semicolon},
                                            {31, Tok::Template}, {52, Tok::Array}};
  for (const auto& [code, kind] : marks) m[code].kind = kind;
  const std::pair<uint16_t, XType> types[] = {{40, XType::Word},   {41, XType::DWord},  {42, XType::Float},
                                              {43, XType::Double}, {44, XType::Char},   {45, XType::UChar},
                                              {46, XType::SWord},  {47, XType::SDWord}, {49, XType::String},
                                              {50, XType::String}, {51, XType::String}};
  for (const auto& [code, type] : types) m[code] = {Tok::Type, type};
  return m;
}();

}  // namespace

// A list under way comes first: its elements are raw values without token codes, so reading a code
// here would take one from the middle of the data.
Token Lexer::NextBinary() {
  if (listLeft_ > 0) return ListElement();
  Token t;
  t.offset = base_ + pos_;
  uint16_t code;
  if (!Read16(code)) {
    // One leftover byte cannot hold a code and is an error; no bytes left is a normal end.
    if (pos_ < s_.size()) return Fail("truncated token");
    return t;  // end of file
  }
  switch (code) {
    case 1:
    case 2: return NameOrString(code == 2, t);
    case 3: return Integer(t);
    case 5: return BinaryGuid(t);
    case 6:
    case 7: return StartList(code == 7);
    default: break;
  }
  // Codes of 53 and above get an empty Mark instead of reading past the table.
  const Mark mark = code < kMarks.size() ? kMarks[code] : Mark{};
  if (mark.kind == Tok::Eof) return Fail("unknown binary token");
  t.kind = mark.kind;
  t.type = mark.type;
  return t;
}

// Reads without a length check, because StartList has already made sure that the whole list fits.
// The fromList flag lets the parser accept the next value without a separator.
Token Lexer::ListElement() {
  Token t;
  t.offset = base_ + pos_;
  t.fromList = true;
  --listLeft_;
  if (listFloat_) {
    t.kind = Tok::Float;
    if (doubles_) {
      std::memcpy(&t.fval, s_.data() + pos_, 8);
      pos_ += 8;
    } else {
      float f;
      std::memcpy(&f, s_.data() + pos_, 4);
      t.fval = f;
      pos_ += 4;
    }
  } else {
    const uint32_t v = bytes::Le32(reinterpret_cast<const uint8_t*>(s_.data() + pos_));  // the file's order
    pos_ += 4;
    t.kind = Tok::Int;
    t.ival = v;
    t.fval = v;
  }
  return t;
}

// The offset in t was set by NextBinary at the token's code, so it points before the count and not
// at the text.
Token Lexer::NameOrString(bool string, Token& t) {
  uint32_t count;
  if (!Read32(count) || count > s_.size() - pos_) return Fail("truncated name or string");
  if (count > limits_.maxStringBytes) return Fail("string too long");
  t.text = s_.substr(pos_, count);
  pos_ += count;
  // KeywordType fills kind and type when the text is a keyword. A name spelled like a type is
  // turned back into a plain name; another keyword keeps the kind it was given.
  if (string) {
    t.kind = Tok::String;
  } else if (!KeywordType(t.text, t.kind, t.type) || t.kind == Tok::Type) {
    t.kind = Tok::Name;  // in binary, keywords have tokens of their own
  }
  return t;
}

Token Lexer::Integer(Token& t) {
  uint32_t v;
  if (!Read32(v)) return Fail("truncated integer");
  t.kind = Tok::Int;
  t.ival = v;
  t.fval = v;
  return t;
}

// The 16 bytes are laid out as 4, 2, 2 and 8, checked together before the first copy.
Token Lexer::BinaryGuid(Token& t) {
  if (s_.size() - pos_ < 16) return Fail("truncated GUID");
  std::memcpy(&t.guid.data1, s_.data() + pos_, 4);
  std::memcpy(&t.guid.data2, s_.data() + pos_ + 4, 2);
  std::memcpy(&t.guid.data3, s_.data() + pos_ + 6, 2);
  std::memcpy(t.guid.data4, s_.data() + pos_ + 8, 8);
  pos_ += 16;
  t.kind = Tok::GuidTok;
  return t;
}

// A list's count: its values then come one token each.
Token Lexer::StartList(bool floats) {
  uint32_t count;
  if (!Read32(count)) return Fail("truncated list");
  const size_t width = floats && doubles_ ? 8 : 4;
  // Dividing avoids an overflow that count * width could have. With 20 bytes left and 8-byte
  // doubles, 2 elements pass and 3 are refused.
  if (count > (s_.size() - pos_) / width) return Fail("list longer than the file");
  listLeft_ = count;
  listFloat_ = floats;
  // Gives the first element, or, for a count of 0, whatever token follows the empty list.
  return NextBinary();
}

}  // namespace velmora::xfile
