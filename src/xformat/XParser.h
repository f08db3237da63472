#pragma once
// Templates and data objects read from the token stream into an XFile; references resolved after the whole file.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xformat/XLexer.h"

namespace velmora::xfile {

class Parser {
 public:
  Parser(Lexer& lx, const XTemplateRegistry& reg, XFile& file, const XLimits& limits)
      : lx_(lx), reg_(reg), file_(file), limits_(limits) {}

  void Run();
  void ResolveReferences();

 private:
  bool Fail(const std::string& why, size_t offset);
  const XTemplate* FindTemplate(std::string_view name) const;
  bool Expect(Tok kind, const char* what);
  bool ParseTemplate();
  bool ParseRestriction(XTemplate& t);
  // One member's declaration from its first token (`array`, or its type) to its ';'.
  bool ParseMember(Token m, XTemplate& t);
  bool ParseMemberType(const Token& m, XMemberDecl& decl);
  bool ParseDimensions(const XTemplate& t, XMemberDecl& decl);
  bool ParseDimension(const Token& d, const XTemplate& t, XDimension& dim);
  bool SkipObject(size_t offset);
  bool ParseObject(uint32_t depth, XDataPtr& out);
  // The same once its template's name (at `offset`) has been read.
  bool ParseNamedObject(uint32_t depth, XDataPtr& out, std::string_view typeName, size_t offset);
  bool ParseObjectHead(XData& obj);
  // What reading an object of a template needs to know of it.
  struct Shape {
    const XTemplate* templ;
    bool flat;       // every member one primitive value: no arrays, no nested templates
    uint32_t texts;  // its STRING members
  };
  bool ParseValues(const Shape& shape, XData& obj, uint32_t depth);
  bool ParseChildren(XData& obj, uint32_t depth);
  bool ParseReference(XData& obj);
  bool ParseMembers(const XTemplate& t, XData& obj, bool topLevel, uint32_t depth);
  bool ElementCount(const XMemberDecl& m, const XData& obj, const uint32_t* first, uint64_t maxElements,
                    uint64_t& count);
  bool ParseElements(XType type, const XTemplate* sub, uint64_t count, XData& obj, uint32_t depth);
  // One value of a data block: the fast paths for text, else the token path and its separators.
  bool ReadPrimitive(XType type, XData& obj);
  bool ReadPrimitiveToken(XType type, XData& obj);
  bool TokenValue(const Token& t, XData& obj, XValue& v);
  bool ReadSeparators();
  void Index(const XData& o, std::unordered_map<std::string_view, const XData*>& byName,
             std::vector<const XData*>& all);
  void Resolve(XData& o, const std::unordered_map<std::string_view, const XData*>& byName,
               const std::vector<const XData*>& all);

  Lexer& lx_;
  const XTemplateRegistry& reg_;
  XFile& file_;
  const XLimits& limits_;
  std::vector<std::string> skippedNames_;
  // Templates looked up by their names as the file spells them: a file uses a handful, over and over. Forgotten when
  // a template is declared (it may hide one found before).
  struct Found {
    std::string name;
    Shape shape;
  };
  mutable std::vector<Found> found_;
  // The template of that name and its shape; null when unknown.
  const Shape* FindShape(std::string_view name) const;
};

// MSZIP: chunks of raw DEFLATE, each allowed to refer back into the output before it.
bool Decompress(const uint8_t* d, size_t n, std::string& out, const XLimits& limits, std::string& error);

}  // namespace velmora::xfile
