/*
 * Turns the program's arguments into a CommandLine and prints the usage and help. ParseCommandLine
 * walks the arguments from left to right, looks each one up by exact name, takes the next argument
 * as its value where the row wants one, and calls the row's function. That function either writes
 * into the caller's CommandLine or returns an exit status, which stops the walk. UsageText and
 * HelpText go through the same rows in order, so a row's position decides where it is printed.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include "system/Diagnostics.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

// The longest a usage line may grow, in characters, without its newline.
constexpr size_t kUsageWidth = 100;
constexpr size_t kHelpColumn = 28;

constexpr const char* kInGame =
    "\n"
    "In the game: the arrows turn, Tab and Shift+Tab put the pointer on what can be used, Enter or Space clicks,\n"
    "Backspace steps back, holding H outlines what can be clicked. The menu row's last button opens the options.\n"
    "Escape quits, Alt+Enter or F11 switches full screen, F12 takes a screenshot, - and +\n"
    "change the volume.\n";

// Where things are kept, in the words of the player's system.
constexpr const char* kPlacesPosix =
    "Settings live in $XDG_CONFIG_HOME/velmora/velmora.conf, saves in $XDG_DATA_HOME/velmora/.\n";
constexpr const char* kPlacesWindows =
    "Settings live in %APPDATA%\\Velmora\\velmora.conf, saves in %APPDATA%\\Velmora, screenshots in\n"
    "Pictures\\Velmora.\n";

// "--data DIR", or "--windowed | --fullscreen" with `between` " | ".
std::string Spelled(const OptionRow& o, const char* between) {
  std::string s = o.names[0];
  if (o.names[1] != nullptr) s.append(between).append(o.names[1]);
  if (o.value != nullptr) s.append(" ").append(o.value);
  return s;
}

// Names must match exactly, case included. The null check comes first because comparing a
// std::string with a null pointer is undefined.
const OptionRow* Find(const std::string& name) {
  for (const OptionRow& o : kOptionRows)
    for (const char* n : o.names)
      if (n != nullptr && name == n) return &o;
  return nullptr;
}

}  // namespace

// The functions capture nothing, which lets them convert to the plain function pointer in
// OptionRow.
const std::vector<OptionRow> kOptionRows = {
    {{"--windowed", "--fullscreen"},
     nullptr,
     "a 1024 x 768 window, or the whole screen (remembered when switched in the game)",
     [](CommandLine& l, const std::string& name, const std::string&) -> std::optional<int> {
       // The last of the pair given wins: `--windowed --fullscreen` leaves true. With neither
       // given the optional stays empty, so the caller can tell "not asked" from "windowed".
       l.fullscreen = name == "--fullscreen";
       return std::nullopt;
     }},
    {{"--flat", "--perspective"},
     nullptr,
     "how panoramas are shown (F5 switches in the game)",
     [](CommandLine& l, const std::string& name, const std::string&) -> std::optional<int> {
       l.projection = name == "--flat" ? Projection::Flat : Projection::Perspective;
       return std::nullopt;
     }},
    {{"--data", nullptr},
     "DIR",
     "play the world in DIR",
     [](CommandLine& l, const std::string&, const std::string& value) -> std::optional<int> {
       l.data = value;
       return std::nullopt;
     }},
    {{"--saves", nullptr},
     "DIR",
     "keep saved games and screenshots in DIR",
     [](CommandLine& l, const std::string&, const std::string& value) -> std::optional<int> {
       l.saves = value;
       return std::nullopt;
     }},
    {{"--no-credits", nullptr},
     nullptr,
     "no opening message and no message boxes (problems go to standard error only)",
     [](CommandLine& l, const std::string&, const std::string&) -> std::optional<int> {
       l.noCredits = true;
       return std::nullopt;
     }},
    {{"--record", nullptr},
     "FILE",
     "journal every input into FILE, for velmora-replay",
     [](CommandLine& l, const std::string&, const std::string& value) -> std::optional<int> {
       l.record = value;
       return std::nullopt;
     }},
    {{"--author", nullptr},
     nullptr,
     "for content authors: an overlay names the place and outlines every hotspot with\n"
     "its target; F9 reloads the location file from disk and shows the checker's findings",
     [](CommandLine& l, const std::string&, const std::string&) -> std::optional<int> {
       l.author = true;
       return std::nullopt;
     }},
    {{"--version", nullptr},
     nullptr,
     "print the version and exit",
     [](CommandLine&, const std::string&, const std::string&) -> std::optional<int> {
       std::printf("velmora %s\n", VELMORA_VERSION);
       // A status of 0 ends the parse at once, so arguments after this one are not even checked.
       return 0;
     }},
    {{"--help", nullptr},
     nullptr,
     "print this help and exit",
     [](CommandLine&, const std::string&, const std::string&) -> std::optional<int> {
       // Printed through "%s" because the Windows text contains percent signs.
       std::printf("%s", HelpText().c_str());
       return 0;
     }},
};

std::string UsageText() {
  const std::string start = "usage: velmora";
  std::string text = start;
  // Offset in `text` where the current line begins; text.size() - lineStart is that line's length
  // so far.
  size_t lineStart = 0;
  for (const OptionRow& o : kOptionRows) {
    std::string item("[");
    item.append(Spelled(o, " | ")).append("]");
    // The 1 is the space before the item. The first line starts at 14 characters and grows to 42,
    // 67, 80 and 94; "[--no-credits]" would make it 109, so it opens the second line.
    if (text.size() - lineStart + 1 + item.size() > kUsageWidth) {
      text.append("\n");
      lineStart = text.size();
      text.append(start.size(), ' ');
    }
    text.append(" ").append(item);
  }
  return text.append("\n");
}

std::string HelpText() {
  std::string text = UsageText() + "\n";
  for (const OptionRow& o : kOptionRows) {
    std::string names = "  " + Spelled(o, ", ");
    // At least two spaces part the names from the help. "  --windowed, --fullscreen" is 26 long
    // and just fits the column of 28; longer names would push their help to the right.
    names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
    std::string help = o.help;
    // Each search resumes behind the indent just inserted, at the first character of the next help
    // line.
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1 + kHelpColumn))
      help.insert(at + 1, kHelpColumn, ' ');
    text += names + help + "\n";
  }
  return text + kInGame + (os::OnWindows() ? kPlacesWindows : kPlacesPosix);
}

// Options applied before a failing argument stay set in `line`, so a caller that gets a status
// back holds a partly filled one.
std::optional<int> ParseCommandLine(const std::vector<std::string>& argv, CommandLine& line) {
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    const OptionRow* o = Find(a);
    // A value never starts with "--": `--data --windowed` lacks its folder rather than naming one "--windowed".
    const bool hasValue = i + 1 < argv.size() && argv[i + 1].compare(0, 2, "--") != 0 && !argv[i + 1].empty();
    if (o == nullptr || (o->value != nullptr && !hasValue)) {
      Say("%s: %s\n%s", a.c_str(), o != nullptr ? "needs a value" : "unknown option", UsageText().c_str());
      return 2;
    }
    // Stepping `i` here consumes the value, so the loop does not look it up as an option next.
    const std::string value = o->value != nullptr ? argv[++i] : "";
    if (const std::optional<int> exitStatus = o->apply(line, a, value)) return exitStatus;
  }
  return std::nullopt;
}

}  // namespace velmora
