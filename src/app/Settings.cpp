#include "app/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"

namespace velmora {
namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool Plain(const std::string& s) { return s.find_first_of("=\n#") == std::string::npos; }

}  // namespace

Settings Settings::Load(const std::string& path) {
  Settings settings;
  std::vector<uint8_t> bytes;
  if (path.empty() || !ReadWholeFile(path.c_str(), bytes, 1u << 20)) return settings;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  for (int lineNo = 1; start < text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (Trim(line).empty()) continue;
    const size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    if (key.empty()) {
      std::fprintf(stderr, "velmora: %s line %d: not \"key = value\"; ignored\n", path.c_str(), lineNo);
      continue;
    }
    settings.values_[key] = Trim(line.substr(eq + 1));
  }
  return settings;
}

bool Settings::Save(const std::string& path) const {
  if (path.empty()) return false;
  std::string text = "# Velmora's settings, written by the game.\n";
  for (const auto& [key, value] : values_)
    if (Plain(key) && Plain(value)) text += key + " = " + value + "\n";
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return WriteFileAtomically(path, text);
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/velmora/velmora.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/velmora/velmora.conf";
  return "";
}

}  // namespace velmora
