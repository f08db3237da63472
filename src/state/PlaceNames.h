#pragma once
// The names a player knows the story's places by, for its location files: one home for the save and load screen,
// the game's messages and the tests.
#include <string>
#include <string_view>

namespace velmora::story {

struct PlaceName {
  const char* file;
  const char* name;
};
inline constexpr PlaceName kPlaceNames[] = {
    {"AncientRoom.X", "Domed chamber"}, {"GreatHall.X", "Hall of fires"},  {"GreatHall1.X", "Hall of fires"},
    {"GreatHall2.X", "Hall of fires"},  {"GreatHall3.X", "Hall of fires"}, {"Sanctum.X", "Courtyard"},
};

// A location file's place name; for a file of another world, the file's own name without its extension.
inline std::string NameOfPlace(std::string_view file) {
  for (const PlaceName& p : kPlaceNames)
    if (file == p.file) return p.name;
  const size_t dot = file.rfind('.');
  return std::string(file.substr(0, dot == std::string_view::npos ? file.size() : dot));
}

}  // namespace velmora::story
