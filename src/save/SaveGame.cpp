#include "save/SaveGame.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "base/Utf8Path.h"
#include "system/Files.h"
#include "xformat/XFile.h"

namespace velmora {
namespace {

// The ids here must equal kSaveInfo and kFlagInfo, or Find returns null and every save fails. The
// [...] leaves the first template open, which lets the flag objects nest inside it as children.
constexpr const char* kSaveTemplates = R"(xof 0303txt 0032
template D3DX_SAVEINFO {
 <F2538987-5C46-4fd4-80B4-6EAFDE23F78B>
 STRING Scene;
 DWORD CameraID;
 DWORD LookAtPos;
 [...]
}
template D3DXSAVEFLAGINFO {
 <BC00D669-5CD0-4f93-9070-C89240C1B2E9>
 DWORD Flag;
 DWORD Value;
}
)";

Guid ParseGuid(const char* s) {
  Guid g;
  Guid::Parse(s, g);
  return g;
}
const Guid kSaveInfo = ParseGuid("F2538987-5C46-4fd4-80B4-6EAFDE23F78B");
const Guid kFlagInfo = ParseGuid("BC00D669-5CD0-4f93-9070-C89240C1B2E9");

// Slot names are written upper-case; a differently cased copy of the same name is the same slot.
std::string UpperCaseName(const std::string& path) {
  const std::filesystem::path p = Utf8Path(path);
  std::string name = Utf8Name(p.filename());
  // ASCII letters only: a byte of a longer UTF-8 character is never a letter of its own.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c);
  });
  // Only the file name changes case: saves/slot1.sav becomes saves/SLOT1.SAV.
  return Utf8Name(p.parent_path() / Utf8Path(name));
}

}  // namespace

SavedPlace PlaceToSave(std::string scene, uint32_t camera, uint32_t look, const GameFlags& flags) {
  SavedPlace place{std::move(scene), camera, look, {}};
  place.flags.reserve(flags.Size());
  for (const GameFlag& f : flags) place.flags.emplace_back(f.id, f.value);
  return place;
}

void RestoreFlags(const SavedPlace& place, GameFlags& flags) {
  // Flags the save does not list keep their current values.
  for (const auto& [id, value] : place.flags) flags.Set(id, value);
}

Status WriteSaveGame(const char* fileName, const SavedPlace& place) {
  if (fileName == nullptr) return Status::Missing("no slot was named");
  XTemplateRegistry registry;
  registry.RegisterTemplates(StandardTemplates());
  if (!registry.RegisterTemplates(kSaveTemplates)) return Status::Failed("the save's templates do not read");
  const XTemplate* info = registry.Find(kSaveInfo);
  const XTemplate* flag = registry.Find(kFlagInfo);
  if (info == nullptr || flag == nullptr) return Status::Failed("the save's templates do not read");

  auto root = MakeXData(*info, "SaveGameData", {XString(place.scene), XDWord(place.camera), XDWord(place.look)});
  if (!root) return Status::Refused("the place cannot be written in a save");
  for (const auto& [id, value] : place.flags) {
    XChild child;
    child.data = MakeXData(*flag, "SaveGameData", {XDWord(id), XDWord(value)});
    if (child.data) root->children.push_back(std::move(child));
  }
  XTextWriter writer;
  writer.AddTemplate(*info);
  writer.AddTemplate(*flag);
  writer.AddObject(*root);
  std::string text;
  if (!writer.WriteToString(text)) return Status::Refused("the place cannot be written in a save");

  const std::string target = UpperCaseName(fileName);
  const std::string existing = FindFileNoCase(target);
  if (Status written = WriteFileAtomically(target, text); !written) return written;
  std::error_code ec;  // an old slot of another case that cannot be removed is left; the new one is written
  if (!existing.empty() && existing != target) std::filesystem::remove(Utf8Path(existing), ec);
  return {};
}

namespace {

// A location file's name as a world names it: short, printable, inside the data folder.
bool SaneSceneName(const char* scene) {
  const std::string_view name(scene);
  if (name.empty() || name.size() > kMaxSavedNameBytes) return false;
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return false;
  return NameStaysInFolderOrSay(std::string(name), "saved place");
}

// A saved place's flags, counted against the bound on the whole file (`flags` so far); false past it. They are
// kept only when asked for.
bool ReadFlags(const XData& object, bool withFlags, size_t& flags, SavedPlace& place) {
  for (const XChild& child : object.children) {
    if (!child.data || !(child.data->type == kFlagInfo)) continue;
    uint32_t id, value;
    if (!child.data->GetDWord(0, id) || !child.data->GetDWord(1, value)) continue;
    if (++flags > kMaxSavedFlags) return false;
    if (withFlags) place.flags.emplace_back(id, value);
  }
  return true;
}

// The saved places of an existing file, read within the bounds; the flags only when asked (a slot's label needs
// none).
std::optional<std::vector<SavedPlace>> ReadPlaces(const std::string& path, bool withFlags) {
  XTemplateRegistry registry;
  registry.RegisterTemplates(StandardTemplates());
  XLimits limits;
  limits.maxFileBytes = kMaxSaveBytes;
  limits.maxStringBytes = kMaxSaveBytes;
  auto file = ReadXFromFile(path.c_str(), registry, limits);
  if (!file || !file->ok) return std::nullopt;
  std::vector<SavedPlace> places;
  size_t flags = 0;
  for (const auto& object : file->objects) {
    if (!(object->type == kSaveInfo)) continue;
    if (places.size() == kMaxSavedPlaces) return std::nullopt;
    const char* scene = nullptr;
    uint32_t camera = 0, look = 0;
    if (!object->GetString(0, scene) || !object->GetDWord(1, camera) || !object->GetDWord(2, look)) continue;
    // One unusable place spoils the save: the places after it were saved as following from it.
    if (!SaneSceneName(scene)) return std::nullopt;
    SavedPlace place{scene, camera, look, {}};
    if (!ReadFlags(*object, withFlags, flags, place)) return std::nullopt;
    places.push_back(std::move(place));
  }
  if (places.empty()) return std::nullopt;
  return places;
}

}  // namespace

std::optional<std::vector<SavedPlace>> ReadSaveGame(const char* fileName) {
  // A save that cannot be read whole gives nothing, so the game changes nothing and can tell the player.
  if (fileName == nullptr) return std::nullopt;
  const std::string path = FindFileNoCase(fileName);
  if (path.empty()) return std::nullopt;
  return ReadPlaces(path, true);
}

std::optional<SaveSummary> SummariseSave(const char* fileName) {
  const std::string path = fileName != nullptr ? FindFileNoCase(fileName) : "";
  if (path.empty()) return std::nullopt;
  const std::optional<std::vector<SavedPlace>> places = ReadPlaces(path, false);
  FileIdentity id;
  if (!places || !IdentifyFile(path, id)) return std::nullopt;
  return SaveSummary{places->back().scene, static_cast<std::time_t>(id.modifiedSeconds)};
}

}  // namespace velmora
