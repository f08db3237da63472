// The command line's one table gives the usage, the help and the parser, and the README and the manual page list
// every option in it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/CommandLine.h"

namespace velmora {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `name` in `text` as a whole option: not the start of a longer one ("--data" in "--database").
bool Names(const std::string& text, const std::string& name, const std::string& longer) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if (end == text.size() || longer.find(text[end]) == std::string::npos) return true;
  }
  return false;
}

// As troff spells it: every "-" escaped.
std::string Troff(const std::string& name) {
  std::string out;
  for (const char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// The part of `text` from `from` to the next `to` after it; empty when `from` is not there.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

constexpr const char* kNameLetters = "abcdefghijklmnopqrstuvwxyz0123456789-\\";

TEST(CommandLineTableTest, TheReadmeAndTheManualPageListEveryOption) {
  // The README's command line, and the manual page's synopsis and options.
  const std::string readme =
      Between(Read(std::string(VELMORA_SOURCE_DIR) + "/README.md"), "The command line: `velmora", "`.");
  const std::string manual = Read(std::string(VELMORA_SOURCE_DIR) + "/dist/velmora.6.in");
  const std::string synopsis = Between(manual, ".SH SYNOPSIS", ".SH "),
                    options = Between(manual, ".SH OPTIONS", ".SH ");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(synopsis.empty());
  ASSERT_FALSE(options.empty());
  for (const OptionRow& o : kOptionRows)
    for (const char* name : o.names) {
      if (name == nullptr) continue;
      EXPECT_TRUE(Names(readme, name, kNameLetters)) << name << " is missing from README.md's command line";
      EXPECT_TRUE(Names(synopsis, Troff(name), kNameLetters)) << name << " is missing from velmora.6's synopsis";
      EXPECT_TRUE(Names(options, Troff(name), kNameLetters)) << name << " is missing from velmora.6's options";
    }
}

TEST(CommandLineTableTest, TheUsageTheHelpAndTheParserTakeEveryOptionOfTheTable) {
  const std::string usage = UsageText(), help = HelpText();
  EXPECT_EQ(help.rfind(usage, 0), 0u);  // the help starts with the usage
  for (const OptionRow& o : kOptionRows)
    for (const char* name : o.names) {
      if (name == nullptr) continue;
      EXPECT_TRUE(Names(usage, name, kNameLetters)) << name;
      EXPECT_GE(help.find(std::string("  ") + name), usage.size()) << name << " has no help line";
      if (std::string(name) == "--version" || std::string(name) == "--help") continue;  // they print and end
      CommandLine line;
      std::vector<std::string> argv = {"velmora", name};
      if (o.value != nullptr) argv.push_back("x");
      EXPECT_EQ(ParseCommandLine(argv, line), std::nullopt) << name;
    }
  CommandLine line;
  EXPECT_EQ(ParseCommandLine({"velmora", "--fullscreen", "--perspective", "--data", "w", "--saves", "s", "--record",
                              "j", "--no-credits", "--author"},
                             line),
            std::nullopt);
  EXPECT_EQ(line.fullscreen, true);
  EXPECT_EQ(line.projection, Projection::Perspective);
  EXPECT_EQ(line.data, "w");
  EXPECT_EQ(line.saves, "s");
  EXPECT_EQ(line.record, "j");
  EXPECT_TRUE(line.noCredits);
  EXPECT_TRUE(line.author);
  CommandLine other;
  EXPECT_EQ(ParseCommandLine({"velmora", "--windowed", "--flat"}, other), std::nullopt);
  EXPECT_EQ(other.fullscreen, false);
  EXPECT_EQ(other.projection, Projection::Flat);
  EXPECT_EQ(ParseCommandLine({"velmora", "--bogus"}, other), 2);
  EXPECT_EQ(ParseCommandLine({"velmora", "--saves"}, other), 2);
}

}  // namespace
}  // namespace velmora
