#pragma once
// The .X token stream, one for both encodings (text and binary); binary lists are expanded into single values.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Bytes.h"
#include "xformat/XFile.h"

namespace velmora::xfile {

using bytes::EqualNoCase;

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

bool KeywordType(std::string_view w, Tok& kind, XType& type);

// One token stream over both encodings; binary lists are expanded into single values.
class Lexer {
 public:
  Lexer(std::string_view body, size_t base, bool binary, bool doubles, const XLimits& limits)
      : s_(body), base_(base), binary_(binary), doubles_(doubles), limits_(limits) {}

  Token Next() {
    if (havePeek_) {
      havePeek_ = false;
      return peek_;
    }
    return binary_ ? NextBinary() : NextText();
  }
  const Token& Peek() {
    if (!havePeek_) {
      peek_ = binary_ ? NextBinary() : NextText();
      havePeek_ = true;
    }
    return peek_;
  }
  size_t Remaining() const { return s_.size() - pos_; }

  // Text without a pending token: whether the next character past spaces is `c` (comments are left to the token
  // path, which then answers). Spares building a token, and leaves none pending, so fast paths stay open.
  bool NextCharIs(char c) const {
    size_t p;
    return NextChar(p) && s_[p] == c;
  }
  bool MayPeekWithoutToken() const { return !binary_ && !havePeek_; }
  // Where the next character past spaces is, for the fast paths: false when the token path must answer (binary, a
  // token pending) or nothing is left.
  bool NextChar(size_t& p) const {
    if (binary_ || havePeek_) return false;
    p = pos_;
    while (p < s_.size() && IsSpace(s_[p])) ++p;
    return p < s_.size();
  }
  // Text without a pending token: a plain name (a data object's template) read as the token path reads it, without
  // building the token. False, with nothing consumed, for anything else: keywords, numbers, comments, punctuation.
  bool FastName(std::string_view& name, size_t& offset) {
    size_t p;
    if (!NextChar(p)) return false;
    const char c = s_[p];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) return false;
    const size_t start = p;
    while (p < s_.size() && !IsSpace(s_[p]) && !IsPunct(s_[p])) ++p;
    const std::string_view text = s_.substr(start, p - start);
    Tok kind;
    XType type;
    if (KeywordType(text, kind, type)) return false;
    name = text;
    offset = base_ + start;
    pos_ = p;
    return true;
  }
  // Text without a pending token: consumes `c` (a brace) when it is the next character past spaces, without building
  // a token. False, with nothing consumed, for anything else (comments included: the token path answers them).
  bool SkipChar(char c) {
    size_t p;
    if (!NextChar(p) || s_[p] != c) return false;
    pos_ = p + 1;
    return true;
  }
  // The separators after a value read by the token path, without a pending token; false when none is there
  // (or a comment comes first) and nothing was consumed.
  bool SkipTextSeparators() { return MayPeekWithoutToken() && FastSeparator(pos_); }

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
    if (separated) pos_ = p;
    return separated;
  }

  // A quoted string and its separator, without building tokens; false (nothing consumed) for anything else.
  bool FastString(std::string_view& out) {
    size_t p;
    if (!NextChar(p) || s_[p] != '"') return false;
    const size_t end = s_.find('"', p + 1);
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
    size_t p;
    if (!NextChar(p)) return false;
    static constexpr double kPow10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    const size_t n = s_.size();
    bool negative = false;
    if (p < n && (s_[p] == '-' || s_[p] == '+')) negative = s_[p++] == '-';
    uint64_t mantissa = 0;
    int digits = 0, fraction = -1;
    for (; p < n; ++p) {
      const char c = s_[p];
      if (c >= '0' && c <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        if (++digits > 15) return false;
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    if (digits == 0 || (fraction >= 0 && !allowFloat)) return false;
    if (p < n && !IsSpace(s_[p]) && s_[p] != ';' && s_[p] != ',') return false;
    if (!FastSeparator(p)) return false;
    const int64_t whole = static_cast<int64_t>(mantissa);
    ival = negative ? -whole : whole;
    // An integer needs no division (one of the slowest instructions there is, once per value).
    fval = fraction <= 0 ? static_cast<double>(mantissa) : static_cast<double>(mantissa) / kPow10[fraction];
    if (negative) fval = -fval;
    return true;
  }
  size_t Offset() const { return base_ + pos_; }
  const std::string& Error() const { return error_; }

 private:
  Token Fail(const char* why) {
    error_ = why;
    Token t;
    t.kind = Tok::Error;
    t.offset = base_ + pos_;
    return t;
  }

  // One table lookup per byte instead of a chain of comparisons.
  static constexpr uint8_t kSpace = 1, kPunct = 2;
  static constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : {' ', '\t', '\r', '\n', '\0'}) t[c] = kSpace;
    for (unsigned char c : {'{', '}', '[', ']', '(', ')', ',', ';', '"', '<', '>'}) t[c] = kPunct;
    return t;
  }();
  static bool IsSpace(char c) { return kClass[static_cast<unsigned char>(c)] == kSpace; }
  static bool IsPunct(char c) { return kClass[static_cast<unsigned char>(c)] == kPunct; }

  Token NextText();
  // The text tokens past punctuation, each read from its first character.
  void SkipSpacesAndComments();
  Token QuotedString(Token& t);
  Token TextGuid(Token& t);
  Token Word(Token& t);
  Token Number(Token& t);
  Token IntegerNumber(Token& t);
  Token FloatNumber(Token& t);
  void SkipWord();
  void SkipDigits();
  bool SkipExponent();

  // Plain "-123.456789": digits as an exact integer over an exact power of ten, so the one division
  // rounds correctly. Anything longer or with an exponent goes to from_chars.
  static bool FastDecimal(std::string_view text, double& out);
  bool Read16(uint16_t& v);
  bool Read32(uint32_t& v);
  Token NextBinary();
  // A binary list's next value, and the tokens with records after their codes.
  Token ListElement();
  Token NameOrString(bool string, Token& t);
  Token Integer(Token& t);
  Token BinaryGuid(Token& t);
  Token StartList(bool floats);

  std::string_view s_;
  size_t base_;
  size_t pos_ = 0;
  bool binary_;
  bool doubles_;
  const XLimits& limits_;
  uint32_t listLeft_ = 0;
  bool listFloat_ = false;
  bool havePeek_ = false;
  Token peek_;
  std::string error_;
};

}  // namespace velmora::xfile
