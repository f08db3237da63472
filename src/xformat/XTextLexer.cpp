// The text encoding: words, numbers, strings, GUIDs and punctuation.
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

#include "xformat/XLexer.h"

namespace velmora::xfile {

// Turns .X text into tokens. NextText skips spaces and comments, records the offset, then picks a
// reader by the first character; that reader fills in the token and moves pos_ past it. Words go
// through KeywordType, which ignores case, and numbers end as Int or Float. Token text is a view
// into the input, so the input must outlive the tokens. Failures come back as an Error token, with
// the reason kept in error_.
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
  // The bounds are the shortest and longest keywords, WORD (4) and template (8). A new keyword
  // must fit them and the first-letter test below, or the table is never searched for it.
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

namespace {

// Single-character punctuation; Eof marks a character that is none.
constexpr std::array<Tok, 256> kPunctuation = [] {
  // Value-initialised entries are zero, which is Tok::Eof, so only the marks listed below need
  // setting.
  std::array<Tok, 256> t{};
  const std::pair<char, Tok> marks[] = {{'{', Tok::OBrace},   {'}', Tok::CBrace},   {'[', Tok::OBracket},
                                        {']', Tok::CBracket}, {'(', Tok::OParen},   {')', Tok::CParen},
                                        {',', Tok::Comma},    {';', Tok::Semicolon}};
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (const auto& [ch, kind] : marks) t[static_cast<unsigned char>(ch)] = kind;
  return t;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Token Lexer::NextText() {
  SkipSpacesAndComments();
  Token t;
  t.offset = base_ + pos_;
  // The token still has its default kind, Eof, and its offset is the end of the input.
  if (pos_ >= s_.size()) return t;
  const char c = s_[pos_];
  if (const Tok mark = kPunctuation[static_cast<unsigned char>(c)]; mark != Tok::Eof) {
    ++pos_;
    t.kind = mark;
    return t;
  }
  if (c == '"') return QuotedString(t);
  if (c == '<') return TextGuid(t);
  // A dot followed by a digit starts a number, as in `.5`; otherwise it stands alone, so `...`
  // gives three Dot tokens.
  if (c == '.' && !(pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) {
    ++pos_;
    t.kind = Tok::Dot;
    return t;
  }
  if (IsDigit(c) || c == '-' || c == '+' || c == '.') return Number(t);
  return Word(t);
}

void Lexer::SkipSpacesAndComments() {
  for (;;) {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    // Comments are recognised only where a token could start: SkipWord does not stop at '#' or
    // '/', so `abc//x` is one name.
    if (c != '#' && !(c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) return;
    while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
  }
}

Token Lexer::QuotedString(Token& t) {
  // There are no escapes: the next quote ends the string, even on a later line. pos_ stays on the
  // opening quote until success, so errors point there.
  const size_t end = s_.find('"', pos_ + 1);
  if (end == std::string_view::npos) return Fail("unterminated string");
  if (end - pos_ - 1 > limits_.maxStringBytes) return Fail("string too long");
  t.kind = Tok::String;
  t.text = s_.substr(pos_ + 1, end - pos_ - 1);
  pos_ = end + 1;
  return t;
}

// "<...>": 36 characters of GUID, spaces anywhere among them.
Token Lexer::TextGuid(Token& t) {
  char hex[36];
  size_t n = 0, p = pos_ + 1;
  for (; p < s_.size() && s_[p] != '>' && n <= 36; ++p) {
    if (IsSpace(s_[p])) continue;
    // A 37th character other than a space fails here, before it could be written past the end of
    // hex.
    if (n == 36) return Fail("malformed GUID");
    hex[n++] = s_[p];
  }
  if (p >= s_.size() || n != 36 || !Guid::Parse(std::string_view(hex, 36), t.guid)) return Fail("malformed GUID");
  pos_ = p + 1;
  t.kind = Tok::GuidTok;
  return t;
}

// A name or a keyword: everything up to a space or punctuation.
Token Lexer::Word(Token& t) {
  const size_t start = pos_;
  SkipWord();
  // Nothing was taken, as with a stray '>', which is punctuation to SkipWord but has no token of
  // its own. Failing here keeps the lexer from returning empty names without advancing.
  if (pos_ == start) return Fail("unexpected character");
  t.text = s_.substr(start, pos_ - start);
  if (!KeywordType(t.text, t.kind, t.type)) t.kind = Tok::Name;
  return t;
}

void Lexer::SkipWord() {
  while (pos_ < s_.size() && !IsSpace(s_[pos_]) && !IsPunct(s_[pos_])) ++pos_;
}

void Lexer::SkipDigits() {
  while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
}

// An exponent ('e', an optional sign, digits) after a number's digits; false, with nothing read, when there is
// none whole.
bool Lexer::SkipExponent() {
  if (pos_ >= s_.size() || (s_[pos_] != 'e' && s_[pos_] != 'E')) return false;
  size_t p = pos_ + 1;
  if (p < s_.size() && (s_[p] == '-' || s_[p] == '+')) ++p;
  // An exponent without digits is left unread: `1.5e+` gives the number 1.5, then the name `e+`.
  if (p >= s_.size() || !IsDigit(s_[p])) return false;
  while (p < s_.size() && IsDigit(s_[p])) ++p;
  pos_ = p;
  return true;
}

Token Lexer::Number(Token& t) {
  const size_t start = pos_;
  if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
  const size_t digitsStart = pos_;
  SkipDigits();
  bool isFloat = false;
  if (pos_ < s_.size() && s_[pos_] == '.') {
    isFloat = true;
    ++pos_;
    SkipDigits();
  }
  // With a sign, digitsStart is just past it: `-` stops right there and `-.` one character on,
  // while `-.5` goes further and stays a number.
  if (pos_ == digitsStart || (pos_ == digitsStart + 1 && s_[digitsStart] == '.')) {
    // A sign alone or a lone dot: read it as a name so the parser can report it.
    SkipWord();
    t.kind = Tok::Name;
    t.text = s_.substr(start, pos_ - start);
    return t;
  }
  // This has to be tested before the number is returned; otherwise the next token would start at
  // '#' and the rest of the line, separators included, would be skipped as a comment.
  if (pos_ < s_.size() && s_[pos_] == '#') {  // 1.#IND00, -1.#QNAN0: exporters' NaN; read as 0
    SkipWord();
    t.text = s_.substr(start, pos_ - start);
    t.kind = Tok::Float;
    t.fval = 0.0;
    return t;
  }
  if (SkipExponent()) isFloat = true;
  t.text = s_.substr(start, pos_ - start);
  return isFloat ? FloatNumber(t) : IntegerNumber(t);
}

// Digits that overflow 64 bits read as a float.
Token Lexer::IntegerNumber(Token& t) {
  // from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
  const char* b = t.text.data() + (t.text[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.text.data() + t.text.size(), t.ival);
  // The text holds at least one digit, so the only failure left is range: 9223372036854775808 is
  // one too many for int64_t and becomes a Float.
  if (r.ec != std::errc()) {
    t.ival = 0;
    return FloatNumber(t);
  }
  t.kind = Tok::Int;
  // Both fields are filled, so a reader wanting a float can take an Int token's fval directly.
  t.fval = static_cast<double>(t.ival);
  return t;
}

Token Lexer::FloatNumber(Token& t) {
  t.kind = Tok::Float;
  if (FastDecimal(t.text, t.fval)) return t;
  const char* b = t.text.data() + (t.text[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.text.data() + t.text.size(), t.fval);
  // A value outside double's range, such as 1e999, is let through instead of stopping the parse.
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return Fail("malformed number");
  return t;
}

bool Lexer::FastDecimal(std::string_view text, double& out) {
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
    // Fifteen digits stay below 2^53, so the mantissa converts to double exactly. Leading zeros
    // count too, and longer texts go to from_chars.
    if (++digits > 15) return false;
    if (fraction >= 0) ++fraction;
  }
  if (digits == 0) return false;
  // For `-12.50` the mantissa is 1250 and fraction is 2, giving 1250 / 100 = 12.5 before the sign.
  // Without a dot, fraction is still -1 and the divisor is 1.
  out = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
  if (negative) out = -out;
  return true;
}

}  // namespace velmora::xfile
