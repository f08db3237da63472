#pragma once
// Names are UTF-8 everywhere in the game. The standard library takes a narrow path in the system's code page on
// Windows, so paths are made from names, and names read back from paths, through these (plain copies elsewhere).
// In the bottom layer, so that every layer reads names alike.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace velmora
