#pragma once
// The game's command line, one table: each option's names, its value, its help line and what it sets. The usage,
// the help and the parser are all made from it.
#include <optional>
#include <string>
#include <vector>

#include "panorama/PanoramaView.h"

namespace velmora {

struct CommandLine {
  std::optional<bool> fullscreen;
  std::optional<Projection> projection;
  std::string data, saves, record;
  bool noCredits = false;
  bool author = false;
};

struct OptionRow {
  const char* names[2];  // one option, or two that choose between each other (the second may be null)
  const char* value;     // what follows it ("DIR"), or null for none
  const char* help;      // lines after the first are indented under it
  // Sets what `name` (one of `names`) asks for; an exit status when the program ends here (--version, --help).
  std::optional<int> (*apply)(CommandLine& line, const std::string& name, const std::string& value);
};

extern const std::vector<OptionRow> kOptionRows;

std::string UsageText();
// The usage, every option's help line and a word about the keys in the game.
std::string HelpText();
// Nothing for a valid command line (`argv[0]` is the program); otherwise the exit status, after the usage or what
// was asked for was printed.
std::optional<int> ParseCommandLine(const std::vector<std::string>& argv, CommandLine& line);

}  // namespace velmora
