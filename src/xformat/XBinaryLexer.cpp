// The binary encoding: 16-bit tokens, records after some of them, lists expanded value by value.
#include "xformat/XLexer.h"

namespace velmora::xfile {

// On failure pos_ stays put, which lets NextBinary tell a clean end of input from a single
// leftover byte.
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

Token Lexer::NextBinary() {
  Token t;
  // Values inside a list have no token codes of their own, so a pending list must be emptied
  // before any code is read.
  if (listLeft_ > 0) {
    t.offset = base_ + pos_;
    t.fromList = true;
    --listLeft_;
    if (listFloat_) {
      t.kind = Tok::Float;
      if (doubles_) {
        // No length check is needed here: the whole list was measured against the remaining bytes
        // when its count was read.
        std::memcpy(&t.fval, s_.data() + pos_, 8);
        pos_ += 8;
      } else {
        float f;
        std::memcpy(&f, s_.data() + pos_, 4);
        t.fval = f;
        pos_ += 4;
      }
    } else {
      uint32_t v;
      v = bytes::Le32(reinterpret_cast<const uint8_t*>(s_.data() + pos_));  // the file's order, not the machine's
      pos_ += 4;
      t.kind = Tok::Int;
      t.ival = v;
      // Set as well as ival, so that an integer can fill a member declared as a float.
      t.fval = v;
    }
    return t;
  }
  t.offset = base_ + pos_;
  uint16_t code;
  if (!Read16(code)) {
    if (pos_ < s_.size()) return Fail("truncated token");
    return t;  // end of file
  }
  uint32_t count;
  switch (code) {
    case 1:
    case 2:
      // The count is compared with the bytes left, not added to pos_, so a huge count cannot wrap
      // around.
      if (!Read32(count) || count > s_.size() - pos_) return Fail("truncated name or string");
      if (count > limits_.maxStringBytes) return Fail("string too long");
      t.text = s_.substr(pos_, count);
      pos_ += count;
      // A name that spells a primitive type goes back to being a plain Name, while any other
      // keyword KeywordType finds keeps its kind.
      if (code == 2) {
        t.kind = Tok::String;
      } else if (!KeywordType(t.text, t.kind, t.type) || t.kind == Tok::Type) {
        t.kind = Tok::Name;  // in binary, keywords have tokens of their own
      }
      return t;
    case 3: {
      uint32_t v;
      if (!Read32(v)) return Fail("truncated integer");
      t.kind = Tok::Int;
      t.ival = v;
      t.fval = v;
      return t;
    }
    case 5: {
      // The four fields take 4 + 2 + 2 + 8 bytes, copied one by one so that padding in the struct
      // would not matter.
      if (s_.size() - pos_ < 16) return Fail("truncated GUID");
      std::memcpy(&t.guid.data1, s_.data() + pos_, 4);
      std::memcpy(&t.guid.data2, s_.data() + pos_ + 4, 2);
      std::memcpy(&t.guid.data3, s_.data() + pos_ + 6, 2);
      std::memcpy(t.guid.data4, s_.data() + pos_ + 8, 8);
      pos_ += 16;
      t.kind = Tok::GuidTok;
      return t;
    }
    case 6:
    case 7: {
      if (!Read32(count)) return Fail("truncated list");
      // doubles_ widens float lists only; integers stay at four bytes.
      const size_t width = code == 7 && doubles_ ? 8 : 4;
      // Dividing avoids overflow in count * width. With 11 bytes left and width 4 there is room
      // for 2 values, so a count of 3 fails.
      if (count > (s_.size() - pos_) / width) return Fail("list longer than the file");
      listLeft_ = count;
      listFloat_ = code == 7;
      // Returns the list's first value, or, if the list is empty, whatever token follows it.
      return NextBinary();
    }
    case 10: t.kind = Tok::OBrace; return t;
    case 11: t.kind = Tok::CBrace; return t;
    case 12: t.kind = Tok::OParen; return t;
    case 13: t.kind = Tok::CParen; return t;
    case 14: t.kind = Tok::OBracket; return t;
    case 15: t.kind = Tok::CBracket; return t;
    case 18: t.kind = Tok::Dot; return t;
    case 19: t.kind = Tok::Comma; return t;
    case 20: t.kind = Tok::Semicolon; return t;
    case 31: t.kind = Tok::Template; return t;
    case 52: t.kind = Tok::Array; return t;
    case 40: t.kind = Tok::Type, t.type = XType::Word; return t;
    case 41: t.kind = Tok::Type, t.type = XType::DWord; return t;
    case 42: t.kind = Tok::Type, t.type = XType::Float; return t;
    case 43: t.kind = Tok::Type, t.type = XType::Double; return t;
    case 44: t.kind = Tok::Type, t.type = XType::Char; return t;
    case 45: t.kind = Tok::Type, t.type = XType::UChar; return t;
    case 46: t.kind = Tok::Type, t.type = XType::SWord; return t;
    case 47: t.kind = Tok::Type, t.type = XType::SDWord; return t;
    // Three codes become one type, so the parser cannot tell them apart afterwards.
    case 49:
    case 50:
    case 51: t.kind = Tok::Type, t.type = XType::String; return t;
    // An unknown code may have a record of unknown length behind it, so there is no way to step
    // over it.
    default: return Fail("unknown binary token");
  }
}

}  // namespace velmora::xfile
