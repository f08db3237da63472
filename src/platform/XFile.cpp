/*
 * Reads .X files, text or binary, plain or compressed, into trees of typed data objects, and
 * writes templates and objects out as text. Input passes the header checks and, if needed,
 * decompression; the Lexer then turns either encoding into one token stream, and the Parser stores
 * each object's values flat, in the order its template declares them. References between objects
 * are linked in a second pass, because they may point forward. Objects keep raw pointers to their
 * templates, so the registry must outlive the files read with it. A parse failure keeps its first
 * message and offset in the XFile.
 */
#include "platform/XFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/Picture.h"

namespace velmora {
namespace {

// Folds ASCII letters alone, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Returns -1 for anything but a hexadecimal digit, which Guid::Parse relies on to reject bad text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The tokens shared by both encodings. Type covers all primitive type words, with the exact type
// in Token::type; the default kind, Eof, is what a lexer returns when its input runs out.
enum class Tok : uint8_t {
  Eof,
  Error,
  Name,
  String,
  Int,
  Float,
  GuidTok,
  OBrace,
  CBrace,
  OBracket,
  CBracket,
  OParen,
  CParen,
  Comma,
  Semicolon,
  Dot,
  Template,
  Array,
  Type
};

// The text is a view into the lexer's input, so it must be copied before that input goes away.
// Integer tokens fill both ival and fval, which lets a whole number stand where a float is
// expected.
struct Token {
  Tok kind = Tok::Eof;
  bool fromList = false;  // a binary list element: its separator is implied
  XType type = XType::DWord;
  std::string_view text;
  int64_t ival = 0;
  double fval = 0.0;
  Guid guid;
  size_t offset = 0;
};

// Leaves kind and type untouched when the word is no keyword, so callers set Tok::Name themselves.
// Several spellings share one type: BYTE reads as UChar, and CSTRING and UNICODE read as String.
bool KeywordType(std::string_view w, Tok& kind, XType& type) {
  struct Kw {
    const char* word;
    Tok kind;
    XType type;
  };
  static const Kw kKeywords[] = {
      {"template", Tok::Template, XType::DWord}, {"array", Tok::Array, XType::DWord},
      {"WORD", Tok::Type, XType::Word},          {"DWORD", Tok::Type, XType::DWord},
      {"FLOAT", Tok::Type, XType::Float},        {"DOUBLE", Tok::Type, XType::Double},
      {"CHAR", Tok::Type, XType::Char},          {"UCHAR", Tok::Type, XType::UChar},
      {"BYTE", Tok::Type, XType::UChar},         {"SWORD", Tok::Type, XType::SWord},
      {"SDWORD", Tok::Type, XType::SDWord},      {"STRING", Tok::Type, XType::String},
      {"CSTRING", Tok::Type, XType::String},     {"UNICODE", Tok::Type, XType::String},
  };
  // The shortest keywords, such as WORD, have four letters and the longest, template, has eight.
  // The length test also makes reading w[0] below valid for an empty word.
  if (w.size() < 4 || w.size() > 8) return false;
  // Every keyword starts with one of these letters; most names do not.
  const char first = static_cast<char>(w[0] | 0x20);
  if (first != 't' && first != 'a' && first != 'w' && first != 'd' && first != 'f' && first != 'c' && first != 'u' &&
      first != 'b' && first != 's')
    return false;
  for (const Kw& k : kKeywords)
    if (EqualNoCase(w, k.word)) {
      kind = k.kind;
      type = k.type;
      return true;
    }
  return false;
}

// One token stream over both encodings; binary lists are expanded into single values.
class Lexer {
 public:
  // base is where the body starts in the file, so token offsets are file positions: 16 when the
  // body follows the header directly, 0 for decompressed data. The limits are held by reference
  // and must outlive the lexer.
  Lexer(std::string_view body, size_t base, bool binary, bool doubles, const XLimits& limits)
      : s_(body), base_(base), binary_(binary), doubles_(doubles), limits_(limits) {}

  // Hands over the token Peek has already scanned, if there is one; otherwise scans a new one.
  Token Next() {
    if (havePeek_) {
      havePeek_ = false;
      return peek_;
    }
    return binary_ ? NextBinary() : NextText();
  }
  // The reference points at the single peek slot, which the next scan by Peek overwrites; copy
  // whatever has to last longer. Repeated calls without Next return the same token.
  const Token& Peek() {
    if (!havePeek_) {
      peek_ = binary_ ? NextBinary() : NextText();
      havePeek_ = true;
    }
    return peek_;
  }
  // Bytes not yet scanned. A token held by Peek has already been taken off this number.
  size_t Remaining() const { return s_.size() - pos_; }

  // Separators after a value read by a fast path: one comma, or semicolons then at most one comma.
  bool FastSeparator(size_t p) {
    const size_t n = s_.size();
    bool separated = false;
    while (p < n && IsSpace(s_[p])) ++p;
    while (p < n && s_[p] == ';') {
      separated = true;
      ++p;
      while (p < n && IsSpace(s_[p])) ++p;
    }
    if (p < n && s_[p] == ',') separated = true, ++p;
    // The position moves only once a separator is found, so on failure the caller's value is still
    // unread and the token path can start over. After 1.5 in "1.5;; ,2" both semicolons and the
    // comma are taken, leaving the position at 2.
    if (separated) pos_ = p;
    return separated;
  }

  // A quoted string and its separator, without building tokens; false (nothing consumed) for anything else.
  bool FastString(std::string_view& out) {
    // With a token held by Peek, pos_ already stands behind it, and reading from there would lose
    // that token.
    if (binary_ || havePeek_) return false;
    size_t p = pos_;
    while (p < s_.size() && IsSpace(s_[p])) ++p;
    if (p >= s_.size() || s_[p] != '"') return false;
    const size_t end = s_.find('"', p + 1);
    // Unterminated and overlong strings are left for NextText, which reports them as errors.
    if (end == std::string_view::npos || end - p - 1 > limits_.maxStringBytes) return false;
    const std::string_view text = s_.substr(p + 1, end - p - 1);
    if (!FastSeparator(end + 1)) return false;
    out = text;
    return true;
  }

  // The common case of text data, without building tokens: "[space]number[space]" followed by its separator
  // (one comma, or semicolons and then at most one comma). Consumes nothing and returns false for anything else
  // (comments, exponents, missing separators, a float where an integer is wanted), which the token path handles.
  bool FastNumber(bool allowFloat, int64_t& ival, double& fval) {
    if (binary_ || havePeek_) return false;
    static constexpr double kPow10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    const size_t n = s_.size();
    size_t p = pos_;
    while (p < n && IsSpace(s_[p])) ++p;
    bool negative = false;
    if (p < n && (s_[p] == '-' || s_[p] == '+')) negative = s_[p++] == '-';
    uint64_t mantissa = 0;
    // fraction counts the digits after the point and is -1 until a point is seen. For "-12.50,"
    // the mantissa ends as 1250 and fraction as 2, so the result is 1250 / 100 = 12.5, then
    // negated.
    int digits = 0, fraction = -1;
    for (; p < n; ++p) {
      const char c = s_[p];
      if (c >= '0' && c <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        // Fifteen digits stay below 2^53, so the mantissa is exact as a double and the division
        // rounds just once. The cap also keeps fraction within kPow10. Leading zeros count as
        // digits too.
        if (++digits > 15) return false;
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    if (digits == 0 || (fraction >= 0 && !allowFloat)) return false;
    // Whatever else touches the digits, such as the e of 1e5, the # of 1.#IND or a closing brace,
    // sends the value to the token path.
    if (p < n && !IsSpace(s_[p]) && s_[p] != ';' && s_[p] != ',') return false;
    if (!FastSeparator(p)) return false;
    const int64_t whole = static_cast<int64_t>(mantissa);
    ival = negative ? -whole : whole;
    fval = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
    if (negative) fval = -fval;
    return true;
  }
  size_t Offset() const { return base_ + pos_; }
  const std::string& Error() const { return error_; }

 private:
  // Records the message and returns an Error token; the parser fetches the message through Error()
  // when it meets that token.
  Token Fail(const char* why) {
    error_ = why;
    Token t;
    t.kind = Tok::Error;
    t.offset = base_ + pos_;
    return t;
  }

  // One table lookup per byte instead of a chain of comparisons.
  static constexpr uint8_t kSpace = 1, kPunct = 2;
  // NUL counts as space, so zero padding after the text is skipped like blanks. The dot, minus,
  // slash and # are in neither class, so once a name has begun they belong to it: "a.b-1" is one
  // name.
  static constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : {' ', '\t', '\r', '\n', '\0'}) t[c] = kSpace;
    for (unsigned char c : {'{', '}', '[', ']', '(', ')', ',', ';', '"', '<', '>'}) t[c] = kPunct;
    return t;
  }();
  static bool IsSpace(char c) { return kClass[static_cast<unsigned char>(c)] == kSpace; }
  static bool IsPunct(char c) { return kClass[static_cast<unsigned char>(c)] == kPunct; }

  Token NextText() {
    for (;;) {
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) break;
      const char c = s_[pos_];
      // Both comment styles run to the end of the line. The loop goes round again because a
      // comment may be followed by more blanks or another comment.
      if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
        while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
        continue;
      }
      break;
    }
    Token t;
    t.offset = base_ + pos_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    switch (c) {
      case '{':
        ++pos_;
        t.kind = Tok::OBrace;
        return t;
      case '}':
        ++pos_;
        t.kind = Tok::CBrace;
        return t;
      case '[':
        ++pos_;
        t.kind = Tok::OBracket;
        return t;
      case ']':
        ++pos_;
        t.kind = Tok::CBracket;
        return t;
      case '(':
        ++pos_;
        t.kind = Tok::OParen;
        return t;
      case ')':
        ++pos_;
        t.kind = Tok::CParen;
        return t;
      case ',':
        ++pos_;
        t.kind = Tok::Comma;
        return t;
      case ';':
        ++pos_;
        t.kind = Tok::Semicolon;
        return t;
      case '.':
        // A dot with a digit behind it starts a number, such as .5; otherwise it is a token by
        // itself, three of which make the "..." of an open template.
        if (pos_ + 1 < s_.size() && (s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9')) break;
        ++pos_;
        t.kind = Tok::Dot;
        return t;
      case '"': {
        // There are no escapes: the string ends at the next quote and may span lines.
        size_t end = s_.find('"', pos_ + 1);
        if (end == std::string_view::npos) return Fail("unterminated string");
        if (end - pos_ - 1 > limits_.maxStringBytes) return Fail("string too long");
        t.kind = Tok::String;
        t.text = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return t;
      }
      case '<': {
        // Blanks inside the brackets are dropped, and exactly 36 other characters must remain: 32
        // digits and 4 hyphens. The check inside the loop stops a 37th from being written past the
        // array.
        char hex[36];
        size_t n = 0, p = pos_ + 1;
        while (p < s_.size() && s_[p] != '>' && n <= 36) {
          if (!IsSpace(s_[p])) {
            if (n == 36) return Fail("malformed GUID");
            hex[n++] = s_[p];
          }
          ++p;
        }
        if (p >= s_.size() || n != 36 || !Guid::Parse(std::string_view(hex, 36), t.guid)) return Fail("malformed GUID");
        pos_ = p + 1;
        t.kind = Tok::GuidTok;
        return t;
      }
      default: break;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return Number(t);
    size_t start = pos_;
    while (pos_ < s_.size() && !IsSpace(s_[pos_]) && !IsPunct(s_[pos_])) ++pos_;
    // Reached for a stray '>', the one punctuation character the switch does not handle. Without
    // this test the lexer would return empty names forever and not advance.
    if (pos_ == start) return Fail("unexpected character");
    t.text = s_.substr(start, pos_ - start);
    // Keywords win over names in text, whatever their case, so an object cannot be called "array"
    // or "Float".
    if (!KeywordType(t.text, t.kind, t.type)) t.kind = Tok::Name;
    return t;
  }

  // Finds the extent of the number first and converts it afterwards. A point or an exponent makes
  // it a Float; plain digits give an Int unless they overflow.
  Token Number(Token& t) {
    size_t start = pos_;
    if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
    const size_t digitsStart = pos_;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    bool isFloat = false;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      isFloat = true;
      ++pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    }
    if (pos_ == digitsStart || (pos_ == digitsStart + 1 && s_[digitsStart] == '.')) {
      // A sign alone or a lone dot: read it as a name so the parser can report it.
      while (pos_ < s_.size() && !IsSpace(s_[pos_]) && !IsPunct(s_[pos_])) ++pos_;
      t.kind = Tok::Name;
      t.text = s_.substr(start, pos_ - start);
      return t;
    }
    bool special = false;
    if (pos_ < s_.size() && s_[pos_] == '#') {  // 1.#IND00, -1.#QNAN0: exporters' NaN; read as 0
      special = true;
      while (pos_ < s_.size() && !IsSpace(s_[pos_]) && !IsPunct(s_[pos_])) ++pos_;
    } else if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      // The exponent is taken only when a digit follows, with or without a sign. "2e-3" is one
      // Float, while "2em" gives the Int 2 and leaves "em" for the next token.
      size_t p = pos_ + 1;
      if (p < s_.size() && (s_[p] == '-' || s_[p] == '+')) ++p;
      if (p < s_.size() && s_[p] >= '0' && s_[p] <= '9') {
        while (p < s_.size() && s_[p] >= '0' && s_[p] <= '9') ++p;
        pos_ = p;
        isFloat = true;
      }
    }
    t.text = s_.substr(start, pos_ - start);
    if (special) {
      t.kind = Tok::Float;
      t.fval = 0.0;
      return t;
    }
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    const char* b = t.text.data() + (t.text[0] == '+' ? 1 : 0);
    const char* e = t.text.data() + t.text.size();
    if (!isFloat) {
      auto r = std::from_chars(b, e, t.ival);
      // An integer too large for 64 bits is not an error here; it is read again below as a Float,
      // which a float member accepts and an integer member refuses.
      if (r.ec != std::errc()) {
        t.ival = 0;
        isFloat = true;
      } else {
        t.kind = Tok::Int;
        t.fval = static_cast<double>(t.ival);
        return t;
      }
    }
    t.kind = Tok::Float;
    if (FastDecimal(t.text, t.fval)) return t;
    auto r = std::from_chars(b, e, t.fval);
    // Out of range is tolerated: from_chars then leaves fval as it was, so both 1e999 and 1e-999
    // read as 0.
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return Fail("malformed number");
    return t;
  }

  // Plain "-123.456789": digits as an exact integer over an exact power of ten, so the one division
  // rounds correctly. Anything longer or with an exponent goes to from_chars.
  static bool FastDecimal(std::string_view text, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t mantissa = 0;
    int digits = 0, fraction = -1;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '.' && fraction < 0) {
        fraction = 0;
        continue;
      }
      if (c < '0' || c > '9') return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      // Same bound as in FastNumber: up to 15 digits are exact in a double. The output is written
      // only on success, so a failed try leaves the caller's value alone.
      if (++digits > 15) return false;
      if (fraction >= 0) ++fraction;
    }
    if (digits == 0) return false;
    out = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
    if (negative) out = -out;
    return true;
  }

  // The low byte comes first: 0A 00 gives 10, the code of an opening brace. pos_ does not exceed
  // the size, so the subtraction in the test cannot wrap around.
  bool Read16(uint16_t& v) {
    if (s_.size() - pos_ < 2) return false;
    v = static_cast<uint16_t>(static_cast<uint8_t>(s_[pos_]) | (static_cast<uint8_t>(s_[pos_ + 1]) << 8));
    pos_ += 2;
    return true;
  }
  bool Read32(uint32_t& v) {
    if (s_.size() - pos_ < 4) return false;
    std::memcpy(&v, s_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }

  // Reads one record, or one element of the list being expanded. Elements come out as ordinary Int
  // and Float tokens, so the parser handles "three floats in a list" like three separate values.
  Token NextBinary() {
    Token t;
    // No bounds check is needed in this branch: the list's whole length was compared with the
    // remaining bytes when its header was read.
    if (listLeft_ > 0) {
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
        uint32_t v;
        std::memcpy(&v, s_.data() + pos_, 4);
        pos_ += 4;
        t.kind = Tok::Int;
        t.ival = v;
        t.fval = v;
      }
      return t;
    }
    t.offset = base_ + pos_;
    uint16_t code;
    // Nothing left is a normal end of file, while a single left-over byte means a token was cut
    // off.
    if (!Read16(code)) {
      if (pos_ < s_.size()) return Fail("truncated token");
      return t;  // end of file
    }
    uint32_t count;
    switch (code) {
      case 1:
      case 2:
        // The length is checked against the bytes that remain before the view is taken, so a
        // damaged count cannot reach past the input.
        if (!Read32(count) || count > s_.size() - pos_) return Fail("truncated name or string");
        if (count > limits_.maxStringBytes) return Fail("string too long");
        t.text = s_.substr(pos_, count);
        pos_ += count;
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
        if (s_.size() - pos_ < 16) return Fail("truncated GUID");
        // The first three fields are stored as little-endian numbers and the last eight bytes in
        // plain order. Guid::Parse reads the same fields from text with the highest digits first.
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
        const size_t width = code == 7 && doubles_ ? 8 : 4;
        // Dividing the remaining bytes avoids the overflow that count * width could cause. With
        // 100 bytes left, a list may hold 25 floats, or 12 when the file uses doubles.
        if (count > (s_.size() - pos_) / width) return Fail("list longer than the file");
        listLeft_ = count;
        listFloat_ = code == 7;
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
      case 49:
      case 50:
      case 51: t.kind = Tok::Type, t.type = XType::String; return t;
      default: return Fail("unknown binary token");
    }
  }

  std::string_view s_;
  size_t base_;
  size_t pos_ = 0;
  bool binary_;
  bool doubles_;
  const XLimits& limits_;
  // Elements of the current list still to be returned. While it is above 0, pos_ stands at raw
  // element data rather than at a token code.
  uint32_t listLeft_ = 0;
  bool listFloat_ = false;
  bool havePeek_ = false;
  Token peek_;
  std::string error_;
};

// Recursive descent over the token stream, filling the XFile it was given. Methods returning bool
// stop at the first failure and pass false upward; the message is already stored by then. Run must
// come before ResolveReferences.
class Parser {
 public:
  Parser(Lexer& lx, const XTemplateRegistry& reg, XFile& file, const XLimits& limits)
      : lx_(lx), reg_(reg), file_(file), limits_(limits) {}

  // Reads top-level items until the input ends. ok is set only on reaching Eof; after a failure
  // the templates and objects completed so far stay in the file.
  void Run() {
    for (;;) {
      const Token& t = lx_.Peek();
      switch (t.kind) {
        case Tok::Eof: file_.ok = true; return;
        case Tok::Error: Fail(lx_.Error(), t.offset); return;
        case Tok::Template:
          if (!ParseTemplate()) return;
          break;
        case Tok::Name: {
          std::unique_ptr<XData> obj;
          if (!ParseObject(0, obj)) return;
          // The pointer is null after a successful parse when the object's template was unknown
          // and its contents were skipped.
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

  // Collects every object before linking any, so a reference may name an object that comes later.
  // The map's keys are views of the objects' own names; this works because the tree is not changed
  // between the two passes.
  void ResolveReferences() {
    std::unordered_map<std::string_view, const XData*> byName;
    std::vector<const XData*> all;
    for (auto& o : file_.objects) Index(*o, byName, all);
    for (auto& o : file_.objects) Resolve(*o, byName, all);
  }

 private:
  // Keeps the first error, which is the one nearest the cause, and returns false so that callers
  // can write "return Fail(...)".
  bool Fail(const std::string& why, size_t offset) {
    if (file_.error.empty()) {
      file_.error = why;
      file_.errorOffset = offset;
    }
    return false;
  }

  // Templates declared in the file hide those of the registry, and a later declaration hides an
  // earlier one with the same name, hence the backward search.
  const XTemplate* FindTemplate(std::string_view name) const {
    for (auto it = file_.declared.rbegin(); it != file_.declared.rend(); ++it)
      if (EqualNoCase((*it)->name, name)) return it->get();
    return reg_.Find(name);
  }

  // The token is used up even when it is the wrong one; that is harmless because a mismatch ends
  // the parse. A lexer error keeps its own message instead of "expected ...".
  bool Expect(Tok kind, const char* what) {
    Token t = lx_.Next();
    if (t.kind == kind) return true;
    return Fail(t.kind == Tok::Error ? lx_.Error() : std::string("expected ") + what, t.offset);
  }

  // Called with the template keyword still waiting, which the first Next removes. The template
  // joins file_.declared only when complete, so a failed declaration leaves nothing behind.
  bool ParseTemplate() {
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
        // Member types must be known by now: a template has to be declared before the templates
        // that contain it. The name is stored rather than the pointer, and ParseMembers looks it
        // up again.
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
        // A dimension is a literal or the name of an earlier single-valued member. In "DWORD n;
        // array FLOAT v[n];" the second member gets memberIndex 0, and its length is read from
        // each object's data.
        if (d.kind == Tok::Int && d.ival >= 0 && d.ival <= 0xFFFFFFFF) {
          dim.literal = static_cast<uint32_t>(d.ival);
        } else if (d.kind == Tok::Name) {
          // Names are compared with case here. Arrays, strings and nested templates are passed
          // over, as they do not supply one number to use as a length.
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
      // The semicolon may be left out after an array member, but not after a single one.
      if (lx_.Peek().kind == Tok::Semicolon)
        lx_.Next();
      else if (!isArray)
        return Fail("expected ';' after member", lx_.Peek().offset);
      t->members.push_back(std::move(decl));
      if (t->members.size() > 4096) return Fail("too many members", m.offset);
    }
    file_.declared.push_back(std::move(t));
    return true;
  }

  // Handles what follows '[': three dots leave the template open to any child, otherwise a list of
  // names runs up to ']'. Commas and GUIDs in the list are passed over and only the names are
  // kept. A template without brackets keeps the default setting.
  bool ParseRestriction(XTemplate& t) {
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
      if (n.kind == Tok::Comma || n.kind == Tok::GuidTok) continue;
      if (n.kind == Tok::Name || n.kind == Tok::Type) {
        t.allowed.emplace_back(n.text);
        continue;
      }
      return Fail("malformed restriction", n.offset);
    }
  }

  // The caller has already read the opening brace, so the count starts at 1 and the object ends
  // when it returns to 0. Tokens are still scanned, so braces inside strings do not count and
  // lexer errors still surface.
  bool SkipObject(size_t offset) {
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

  // Reads "Type [name] { [<guid>] members children }". It returns true with out left empty for an
  // unknown template, so callers must test the pointer as well as the result.
  bool ParseObject(uint32_t depth, std::unique_ptr<XData>& out) {
    if (depth >= limits_.maxDepth) return Fail("nesting too deep", lx_.Peek().offset);
    Token type = lx_.Next();
    auto obj = std::make_unique<XData>();
    obj->offset = type.offset;
    if (lx_.Peek().kind == Tok::Name) obj->name = std::string(lx_.Next().text);
    if (!Expect(Tok::OBrace, "'{'")) return false;
    if (lx_.Peek().kind == Tok::GuidTok) obj->id = lx_.Next().guid;
    // The lookup comes after the name and GUID are read, since those have the same form for known
    // and unknown templates.
    const XTemplate* t = FindTemplate(type.text);
    if (t == nullptr) {
      if (!SkipObject(type.offset)) return false;
      if (!obj->name.empty() || !obj->id.IsNull()) skippedNames_.push_back(obj->name);
      return true;
    }
    obj->templ = t;
    obj->type = t->guid;
    obj->memberStart.reserve(t->members.size());
    obj->memberCount.reserve(t->members.size());
    obj->values.reserve(t->members.size());
    // The members come first because their number follows from the template; whatever stands
    // between them and the closing brace must be a child, a reference or a stray separator.
    if (!ParseMembers(*t, *obj, true, depth)) return false;
    for (;;) {
      const Token& c = lx_.Peek();
      if (c.kind == Tok::CBrace) {
        lx_.Next();
        break;
      }
      if (c.kind == Tok::Semicolon || c.kind == Tok::Comma) {
        lx_.Next();
        continue;
      }
      // A brace without a type before it is a reference to another object, by name, GUID or both.
      // Its target is filled in later by Resolve.
      if (c.kind == Tok::OBrace) {
        lx_.Next();
        XChild child;
        child.kind = XChild::Kind::Reference;
        if (lx_.Peek().kind == Tok::Name) child.refName = std::string(lx_.Next().text);
        if (lx_.Peek().kind == Tok::GuidTok) child.refGuid = lx_.Next().guid;
        if (child.refName.empty() && child.refGuid.IsNull()) return Fail("empty reference", c.offset);
        if (!Expect(Tok::CBrace, "'}' after a reference")) return false;
        obj->children.push_back(std::move(child));
        continue;
      }
      if (c.kind == Tok::Name) {
        std::unique_ptr<XData> sub;
        // The type name was only peeked at, so the nested call reads it again as its first token.
        if (!ParseObject(depth + 1, sub)) return false;
        if (sub) {
          XChild child;
          child.data = std::move(sub);
          obj->children.push_back(std::move(child));
        }
        continue;
      }
      if (c.kind == Tok::Error) return Fail(lx_.Error(), c.offset);
      if (c.kind == Tok::Eof) return Fail("unexpected end of file", c.offset);
      return Fail("unexpected token among child objects", c.offset);
    }
    out = std::move(obj);
    return true;
  }

  // Appends the values of one template to obj.values, calling itself for members that are
  // templates. Only the outermost call records where members start and how many values they have:
  // an array of two structures of three floats is one member with a count of 6.
  bool ParseMembers(const XTemplate& t, XData& obj, bool topLevel, uint32_t depth) {
    // A redeclared template can contain an older one of the same name, and the lookup by name then
    // finds the new one again. The depth limit ends such a recursion.
    if (depth >= limits_.maxDepth) return Fail("template nesting too deep", lx_.Peek().offset);
    // First value of each member at this level, for array sizes named by earlier members.
    uint32_t firstSmall[16];
    std::vector<uint32_t> firstLarge;
    // Templates of up to 16 members use the stack array, which spares an allocation for each
    // nested structure; larger ones switch to the vector.
    uint32_t* first = firstSmall;
    if (t.members.size() > 16) {
      firstLarge.resize(t.members.size());
      first = firstLarge.data();
    }
    for (size_t i = 0; i < t.members.size(); ++i) {
      const XMemberDecl& m = t.members[i];
      uint64_t count = 1;
      for (const XDimension& d : m.dims) {
        uint64_t n = d.literal;
        if (d.memberIndex >= 0) {
          // A dimension refers only to an earlier member, so its entry in first is already set.
          // The index counts from the start of obj.values, which is why it also works inside
          // nested structures.
          const XValue& v = obj.values[first[d.memberIndex]];
          // A negative length in a signed member counts as 0, giving an empty array instead of a
          // huge one.
          n = v.type == XType::SDWord || v.type == XType::SWord || v.type == XType::Char
                  ? static_cast<uint64_t>(std::max<int32_t>(0, v.i))
                  : v.u;
        }
        count *= n;
        // Checked after each dimension, so the product is stopped as soon as it passes the limit
        // and does not keep growing through the remaining ones.
        if (count > limits_.maxArrayElements) return Fail("array too large", lx_.Offset());
      }
      // Catches a false length before memory is reserved for it. The added 1 lets a single value
      // through even at the end of the input, where reading it gives the more exact error.
      if (count > lx_.Remaining() + 1) return Fail("array larger than the rest of the file", lx_.Offset());
      first[i] = static_cast<uint32_t>(obj.values.size());
      const XTemplate* sub = nullptr;
      if (m.type == XType::Template) {
        sub = FindTemplate(m.typeName);
        if (sub == nullptr) return Fail("unknown member template " + m.typeName, lx_.Offset());
      }
      // Room for the whole array at once: growing value by value would copy the block over and over.
      const size_t needed = obj.values.size() + count * (sub ? std::max<size_t>(1, sub->members.size()) : 1);
      // Growing to at least twice the old capacity keeps many small members cheap. With room for
      // 100 values and 101 needed, 200 are reserved.
      if (needed > obj.values.capacity()) obj.values.reserve(std::max(needed, obj.values.capacity() * 2));
      for (uint64_t e = 0; e < count; ++e) {
        if (sub != nullptr) {
          if (!ParseMembers(*sub, obj, false, depth + 1)) return false;
        } else if (!ReadPrimitive(m.type, obj)) {
          return false;
        }
      }
      // The element limit applies to one array; this one bounds all values of the object together,
      // including those of nested structures.
      if (obj.values.size() > limits_.maxArrayElements * 4ull) return Fail("data block too large", lx_.Offset());
      if (topLevel) {
        obj.memberStart.push_back(first[i]);
        obj.memberCount.push_back(static_cast<uint32_t>(obj.values.size() - first[i]));
      }
    }
    return true;
  }

  // Reads one value and its separator. The fast readers are tried first and consume nothing on
  // failure, so the token path below starts at the same place and deals with comments, exponents,
  // binary input and errors.
  bool ReadPrimitive(XType type, XData& obj) {
    std::string_view text;
    if (type == XType::String && lx_.FastString(text)) {
      XValue v;
      v.type = type;
      // String values hold an index into obj.strings; the text itself is copied there and so
      // survives the input buffer.
      v.u = static_cast<uint32_t>(obj.strings.size());
      obj.strings.emplace_back(text);
      obj.values.push_back(v);
      return true;
    }
    if (type != XType::String) {
      int64_t ival;
      double fval;
      const bool real = type == XType::Float || type == XType::Double;
      if (lx_.FastNumber(real, ival, fval)) {
        XValue v;
        v.type = type;
        if (real) {
          v.d = fval;
          v.f = static_cast<float>(fval);
        } else {
          // Takes the low 32 bits, so -1 becomes 0xFFFFFFFF. WORD and UCHAR are cut further: 70000
          // in a WORD is stored as 4464. v.d keeps the number as it was written.
          v.u = static_cast<uint32_t>(ival);
          if (type == XType::Word || type == XType::UChar) v.u &= type == XType::Word ? 0xFFFF : 0xFF;
          v.d = static_cast<double>(ival);
        }
        obj.values.push_back(v);
        return true;
      }
    }
    Token t = lx_.Next();
    XValue v;
    v.type = type;
    switch (type) {
      case XType::String:
        if (t.kind != Tok::String) return Fail(t.kind == Tok::Error ? lx_.Error() : "expected a string", t.offset);
        v.u = static_cast<uint32_t>(obj.strings.size());
        obj.strings.emplace_back(t.text);
        break;
      case XType::Float:
      case XType::Double:
        if (t.kind != Tok::Float && t.kind != Tok::Int)
          return Fail(t.kind == Tok::Error ? lx_.Error() : "expected a number", t.offset);
        v.d = t.fval;
        v.f = static_cast<float>(t.fval);
        break;
      default:
        // A Float token is refused for integer members, even for a whole number such as 3.0.
        if (t.kind != Tok::Int) return Fail(t.kind == Tok::Error ? lx_.Error() : "expected an integer", t.offset);
        v.u = static_cast<uint32_t>(t.ival);
        if (type == XType::Word || type == XType::UChar) v.u &= type == XType::Word ? 0xFFFF : 0xFF;
        v.d = static_cast<double>(t.ival);
        break;
    }
    obj.values.push_back(v);
    // Elements of a binary list follow each other directly, so looking for a separator would only
    // meet the next value.
    if (t.fromList) return true;
    // A separator is one comma, or semicolons optionally followed by one comma.
    bool any = false;
    // The run of semicolons includes those closing the structures around the value, as in
    // "1.0;;,". ParseMembers therefore does not look for closing separators itself.
    while (lx_.Peek().kind == Tok::Semicolon) {
      lx_.Next();
      any = true;
    }
    if (lx_.Peek().kind == Tok::Comma) {
      lx_.Next();
      any = true;
    }
    // The last value before a closing brace may go without a separator, and so may a value
    // followed by a binary list.
    if (!any && lx_.Peek().kind != Tok::CBrace && !lx_.Peek().fromList)
      return Fail("expected ';' or ',' after a value", lx_.Peek().offset);
    return true;
  }

  // Walks the tree with parents before children. emplace does not replace an existing entry, so of
  // several objects with the same name the first one in the file is found.
  void Index(const XData& o, std::unordered_map<std::string_view, const XData*>& byName,
             std::vector<const XData*>& all) {
    all.push_back(&o);
    if (!o.name.empty()) byName.emplace(o.name, &o);
    for (const XChild& c : o.children)
      if (c.data) Index(*c.data, byName, all);
  }

  void Resolve(XData& o, const std::unordered_map<std::string_view, const XData*>& byName,
               const std::vector<const XData*>& all) {
    for (XChild& c : o.children) {
      if (c.data) {
        Resolve(*c.data, byName, all);
        continue;
      }
      if (c.kind != XChild::Kind::Reference) continue;
      if (!c.refName.empty()) {
        auto it = byName.find(c.refName);
        // When a reference gives both a name and a GUID, both must fit the same object. If not,
        // the target is left unset, and no error is raised.
        if (it != byName.end() && (c.refGuid.IsNull() || it->second->id == c.refGuid)) c.target = it->second;
      } else {
        // Without a name, the first object in file order that carries the GUID is taken.
        for (const XData* d : all)
          if (d->id == c.refGuid) {
            c.target = d;
            break;
          }
      }
    }
  }

  Lexer& lx_;
  const XTemplateRegistry& reg_;
  XFile& file_;
  const XLimits& limits_;
  std::vector<std::string> skippedNames_;
};

// MSZIP: chunks of raw DEFLATE, each allowed to refer back into the output before it.
bool Decompress(const uint8_t* d, size_t n, std::string& out, const XLimits& limits, std::string& error) {
  // The 16-byte file header is followed by 4 bytes of total size, so the first chunk starts at
  // byte 20.
  if (n < 20) {
    error = "truncated compressed header";
    return false;
  }
  uint32_t total;
  std::memcpy(&total, d + 16, 4);
  if (total < 16 || total - 16 > limits.maxFileBytes) {
    error = "compressed size out of range";
    return false;
  }
  // The declared total includes the 16-byte file header: 1016 means 1000 bytes of content. The
  // check above keeps this subtraction from wrapping.
  const size_t want = total - 16;
  out.clear();
  out.reserve(want);
  size_t pos = 20;
  while (pos < n && out.size() < want) {
    if (n - pos < 4) {
      error = "truncated chunk header";
      return false;
    }
    // Each chunk starts with two little-endian 16-bit sizes: its length after inflating, then its
    // stored length including the two letters CK.
    const uint16_t rawSize = static_cast<uint16_t>(d[pos] | (d[pos + 1] << 8));
    const uint16_t packed = static_cast<uint16_t>(d[pos + 2] | (d[pos + 3] << 8));
    pos += 4;
    // The order of the tests matters: the first two make sure that the two signature bytes exist
    // before they are read. The last keeps the output within the declared size.
    if (packed < 2 || packed > n - pos || d[pos] != 'C' || d[pos + 1] != 'K' || rawSize > 32768 ||
        rawSize > want - out.size()) {
      error = "malformed compressed chunk";
      return false;
    }
    z_stream z{};
    // A negative window size tells zlib to expect raw DEFLATE without its own header and checksum;
    // 15 stands for a window of 32 KB.
    if (inflateInit2(&z, -15) != Z_OK) {
      error = "inflate failed";
      return false;
    }
    if (!out.empty()) {
      // Every chunk gets a fresh inflater, so the output so far is handed over as its dictionary.
      // The last 32 KB are enough, because DEFLATE cannot refer back further.
      const size_t dict = std::min<size_t>(out.size(), 32768);
      inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out.data() + out.size() - dict), static_cast<uInt>(dict));
    }
    const size_t before = out.size();
    out.resize(before + rawSize);
    z.next_in = const_cast<Bytef*>(d + pos + 2);
    z.avail_in = packed - 2u;
    z.next_out = reinterpret_cast<Bytef*>(&out[before]);
    z.avail_out = rawSize;
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = rawSize - z.avail_out;
    // Comes before the result is judged, so zlib's memory is freed on the failing path too.
    inflateEnd(&z);
    // zlib may stop with Z_OK or Z_BUF_ERROR once the output is full but the end marker is unread.
    // Such a chunk is accepted if it produced exactly the bytes it declared.
    if ((rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) || produced != rawSize) {
      error = "corrupt compressed chunk";
      out.resize(before);
      return false;
    }
    pos += packed;
  }
  if (out.size() != want) {
    error = "compressed data shorter than declared";
    return false;
  }
  return true;
}

}  // namespace

bool Guid::operator==(const Guid& o) const {
  return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}

bool Guid::Parse(std::string_view text, Guid& out) {
  // Drops the first and last character when the text opens with a bracket. The length test that
  // follows rejects anything that is not 36 characters long afterwards.
  if (!text.empty() && (text.front() == '{' || text.front() == '<')) text = text.substr(1, text.size() - 2);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  uint8_t bytes[16];
  size_t b = 0;
  // Takes two digits at a time: the body steps over the second digit and the loop over the first,
  // while hyphens are skipped singly. A text starting 01020304 gives data1 = 0x01020304. out is
  // written only when all digits are valid.
  for (size_t i = 0; i < 36 && b < 16; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
    ++i;
  }
  out.data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  out.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  out.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(out.data4, bytes + 8, 8);
  return true;
}

// Gives 36 upper-case characters without brackets, a form that Parse accepts; with the closing
// zero they fit the 40-byte buffer.
std::string Guid::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return buf;
}

// Compares with case, unlike the lookup of templates. The second bound covers objects whose
// template has more members than were recorded; -1 can be passed straight to the getters, which
// then fail.
int XData::MemberIndex(std::string_view member) const {
  if (templ == nullptr) return -1;
  for (size_t i = 0; i < templ->members.size() && i < memberStart.size(); ++i)
    if (templ->members[i].name == member) return static_cast<int>(i);
  return -1;
}

// element counts single values, not structures: in an array of three-float structures, the second
// float of the second structure is element 1 * 3 + 1 = 4. The pointer is valid until the object's
// values change.
const XValue* XData::Value(int member, uint32_t element) const {
  if (member < 0 || static_cast<size_t>(member) >= memberStart.size() || element >= memberCount[member]) return nullptr;
  return &values[memberStart[member] + element];
}

uint32_t XData::ElementCount(int member) const {
  if (member < 0 || static_cast<size_t>(member) >= memberCount.size()) return 0;
  return memberCount[member];
}

// Works for all integer types and refuses floats and strings, leaving out untouched. Negative
// numbers arrive as their 32-bit pattern.
bool XData::GetDWord(int member, uint32_t& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || v->type == XType::String || v->type == XType::Float || v->type == XType::Double) return false;
  out = v->u;
  return true;
}

// Keeps the low 16 bits of a wider member without reporting the loss.
bool XData::GetWord(int member, uint16_t& out, uint32_t element) const {
  uint32_t v;
  if (!GetDWord(member, v, element)) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// Reads the double, which is filled for both float types, so a DOUBLE member can be fetched here
// with reduced precision.
bool XData::GetFloat(int member, float& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || (v->type != XType::Float && v->type != XType::Double)) return false;
  out = static_cast<float>(v->d);
  return true;
}

bool XData::GetDouble(int member, double& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || (v->type != XType::Float && v->type != XType::Double)) return false;
  out = v->d;
  return true;
}

// The pointer refers to the object's own string and is valid only while the object lives and its
// strings stay unchanged.
bool XData::GetString(int member, const char*& out, uint32_t element) const {
  const XValue* v = Value(member, element);
  if (v == nullptr || v->type != XType::String || v->u >= strings.size()) return false;
  out = strings[v->u].c_str();
  return true;
}

// Runs the normal text parser over declarations, with or without the 16-byte file header.
// Templates completed before an error are added all the same. The result is false if parsing
// failed or the text also held data objects.
bool XTemplateRegistry::RegisterTemplates(std::string_view text) {
  if (text.size() >= 16 && text.substr(0, 4) == "xof ") text.remove_prefix(16);
  XLimits limits;
  Lexer lx(text, 0, false, false, limits);
  XFile file;
  Parser parser(lx, *this, file, limits);
  parser.Run();
  for (auto& t : file.declared) Add(std::move(*t));
  return file.ok && file.objects.empty();
}

// A template with the same name, ignoring case, is overwritten in place. Its address stays the
// same, so objects that point to it stay linked but see the new definition.
void XTemplateRegistry::Add(XTemplate t) {
  for (auto& existing : templates_)
    if (EqualNoCase(existing->name, t.name)) {
      *existing = std::move(t);
      return;
    }
  templates_.push_back(std::make_unique<XTemplate>(std::move(t)));
}

const XTemplate* XTemplateRegistry::Find(std::string_view name) const {
  for (auto& t : templates_)
    if (EqualNoCase(t->name, name)) return t.get();
  return nullptr;
}

const XTemplate* XTemplateRegistry::Find(const Guid& guid) const {
  for (auto& t : templates_)
    if (t->guid == guid) return t.get();
  return nullptr;
}

// Returns an XFile in every case, so callers must look at ok and error rather than test for null.
// The header is four fields of four characters: magic, version, format and float size.
std::unique_ptr<XFile> ReadXFromMemory(const uint8_t* bytes, size_t size, const XTemplateRegistry& registry,
                                       const XLimits& limits) {
  auto file = std::make_unique<XFile>();
  // Moves the result out of file, so each use must return at once.
  auto fail = [&file](const char* why) {
    file->error = why;
    return std::move(file);
  };
  if (bytes == nullptr || size < 16) return fail("file shorter than its header");
  if (size > limits.maxFileBytes) return fail("file too large");
  if (std::memcmp(bytes, "xof ", 4) != 0) return fail("not an .X file");
  const std::string_view version(reinterpret_cast<const char*>(bytes) + 4, 4);
  if (version != "0302" && version != "0303") return fail("unsupported .X version");
  const std::string_view format(reinterpret_cast<const char*>(bytes) + 8, 4);
  const std::string_view floats(reinterpret_cast<const char*>(bytes) + 12, 4);
  if (floats != "0032" && floats != "0064") return fail("unsupported float size");
  const bool doubles = floats == "0064";
  std::string inflated;
  std::string_view body(reinterpret_cast<const char*>(bytes) + 16, size - 16);
  size_t base = 16;
  if (format == "tzip" || format == "bzip") {
    std::string error;
    if (!Decompress(bytes, size, inflated, limits, error)) {
      file->error = error;
      return file;
    }
    // The body becomes a view of inflated, which therefore has to live until parsing is done. The
    // XFile keeps its own copies of names and strings.
    body = inflated;
    base = 0;
  } else if (format != "txt " && format != "bin ") {
    return fail("unknown .X format");
  }
  file->binary = format == "bin " || format == "bzip";
  Lexer lx(body, base, file->binary, doubles, limits);
  Parser parser(lx, registry, *file, limits);
  parser.Run();
  parser.ResolveReferences();
  if (!file->error.empty() && !file->binary && base == 16 && file->errorOffset >= 16) {
    file->errorLine = 1 + static_cast<int>(std::count(body.begin(), body.begin() + (file->errorOffset - 16), '\n'));
    std::string_view header(reinterpret_cast<const char*>(bytes), 16);
    file->errorLine += static_cast<int>(std::count(header.begin(), header.end(), '\n'));
  }
  return file;
}

// Null means that the file could not be read within the size limit; faults in its contents come
// back inside the XFile instead.
std::unique_ptr<XFile> ReadXFromFile(const char* path, const XTemplateRegistry& registry, const XLimits& limits) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, limits.maxFileBytes)) return nullptr;
  return ReadXFromMemory(bytes.data(), bytes.size(), registry, limits);
}

XInit XDWord(uint32_t v) {
  XInit x;
  x.value.type = XType::DWord;
  x.value.u = v;
  x.value.d = v;
  return x;
}

// The text travels beside the value; MakeXData moves it into the object and fills in its index.
XInit XString(std::string v) {
  XInit x;
  x.value.type = XType::String;
  x.text = std::move(v);
  return x;
}

XInit XFloat(float v) {
  XInit x;
  x.value.type = XType::Float;
  x.value.f = v;
  x.value.d = v;
  return x;
}

// Builds an object in memory from values listed in template order. It keeps a pointer to the
// template, which must outlive it.
std::unique_ptr<XData> MakeXData(const XTemplate& t, std::string name, std::vector<XInit> values) {
  auto d = std::make_unique<XData>();
  d->templ = &t;
  d->type = t.guid;
  d->name = std::move(name);
  for (XInit& init : values) {
    if (init.value.type == XType::String) {
      init.value.u = static_cast<uint32_t>(d->strings.size());
      d->strings.push_back(std::move(init.text));
    }
    d->values.push_back(init.value);
  }
  // Only flat templates (scalars and arrays of primitives) are built this way.
  size_t at = 0;
  // Divides the flat list among the members. For a count member holding 3 and an array sized by
  // it, the starts are 0 and 1 and the lengths 1 and 3.
  for (const XMemberDecl& m : t.members) {
    uint32_t count = 1;
    for (const XDimension& dim : m.dims)
      count *= dim.memberIndex >= 0 ? d->values[d->memberStart[static_cast<size_t>(dim.memberIndex)]].u : dim.literal;
    d->memberStart.push_back(static_cast<uint32_t>(at));
    d->memberCount.push_back(count);
    at += count;
  }
  // Null when the values do not fill the members exactly; in the example above there must be four.
  if (at != d->values.size()) return nullptr;
  return d;
}

namespace {

// The inverse of the keyword table, with one spelling per type. Template members have no keyword,
// so WriteToString prints their type name instead.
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
      if (v.u >= d.strings.size()) return false;
      const std::string& text = d.strings[v.u];
      // The format has no escape for a quote, so such a string would be cut short when read back;
      // the write fails instead.
      if (text.find('"') != std::string::npos) return false;
      out += '"';
      out += text;
      out += '"';
      return true;
    }
    case XType::Float:
    case XType::Double: {
      // Writes the shortest digits that read back to the same value, without an exponent. A double
      // such as 1e300 needs more than the 64 characters available and makes the write fail.
      auto r = v.type == XType::Float ? std::to_chars(buf, buf + sizeof buf, v.f, std::chars_format::fixed)
                                      : std::to_chars(buf, buf + sizeof buf, v.d, std::chars_format::fixed);
      if (r.ec != std::errc()) return false;
      out.append(buf, r.ptr);
      // Keeps a whole number recognisable as a float: 3 becomes 3.0.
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
  for (size_t i = 0; i < t.members.size(); ++i) {
    const XMemberDecl& m = t.members[i];
    if (topLevel) out += indent;
    const uint32_t count = topLevel ? d.memberCount[i] : (m.dims.empty() ? 1 : 0);
    if (!topLevel && !m.dims.empty()) return false;  // nested arrays are not written
    const XTemplate* sub = nullptr;
    if (m.type == XType::Template) {
      // The names are compared without case, and the last match wins, as it does when a file is
      // read.
      for (const XTemplate* k : known)
        if (EqualNoCase(k->name, m.typeName)) sub = k;
      if (sub == nullptr) return false;
    }
    for (uint32_t e = 0; e < count; ++e) {
      if (sub != nullptr) {
        if (!WriteMembers(*sub, d, at, known, out, false, indent)) return false;
        out += ';';
      } else {
        // at is one cursor shared with the nested calls, so values are used up in the flat order
        // in which they are stored.
        if (at >= d.values.size() || !WriteValue(d, d.values[at++], out)) return false;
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
  // Fails for objects without a template, since the names and types of their members are unknown,
  // and for trees nested deeper than 64 levels.
  if (d.templ == nullptr || depth > 64) return false;
  const std::string indent(static_cast<size_t>(depth), ' ');
  out += indent + d.templ->name;
  if (!d.name.empty()) out += ' ' + d.name;
  out += " {\n";
  if (!d.id.IsNull()) out += indent + " <" + d.id.ToString() + ">\n";
  // Every object has its own value list, so the cursor starts again at 0.
  size_t at = 0;
  if (!WriteMembers(*d.templ, d, at, known, out, true, indent + " ")) return false;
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

}  // namespace

// Writes all templates first, then the objects, in the order they were added. A template used as a
// member type should come before its user, because ParseTemplate refuses unknown types. The text
// is built on the side, so out stays unchanged if an object cannot be written.
bool XTextWriter::WriteToString(std::string& out) const {
  std::string text = "xof 0303txt 0032\n";
  for (const XTemplate* t : templates_) {
    text += "template " + t->name + " {\n <" + t->guid.ToString() + ">\n";
    for (const XMemberDecl& m : t->members) {
      text += ' ';
      if (!m.dims.empty()) text += "array ";
      text += m.type == XType::Template ? m.typeName : TypeName(m.type);
      text += ' ' + m.name;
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
