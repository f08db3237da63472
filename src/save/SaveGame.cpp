#include "save/SaveGame.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/XFile.h"

namespace velmora {
namespace {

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
  std::filesystem::path p(path);
  std::string name = p.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return (p.parent_path() / name).string();
}

}  // namespace

bool WriteSaveGame(const char* fileName, const char* sceneName, uint32_t cameraId, uint32_t lookAtPos,
                   const GameFlags& flags) {
  if (fileName == nullptr || sceneName == nullptr) return false;
  XTemplateRegistry registry;
  registry.RegisterTemplates(StandardTemplates());
  if (!registry.RegisterTemplates(kSaveTemplates)) return false;
  const XTemplate* info = registry.Find(kSaveInfo);
  const XTemplate* flag = registry.Find(kFlagInfo);
  if (info == nullptr || flag == nullptr) return false;

  auto root = MakeXData(*info, "SaveGameData", {XString(sceneName), XDWord(cameraId), XDWord(lookAtPos)});
  if (!root) return false;
  for (const GameFlag& f : flags) {
    XChild child;
    child.data = MakeXData(*flag, "SaveGameData", {XDWord(f.id), XDWord(f.value)});
    if (child.data) root->children.push_back(std::move(child));
  }
  XTextWriter writer;
  writer.AddTemplate(*info);
  writer.AddTemplate(*flag);
  writer.AddObject(*root);
  std::string text;
  if (!writer.WriteToString(text)) return false;

  const std::string target = UpperCaseName(fileName);
  const std::string existing = FindFileNoCase(target);
  if (!WriteFileAtomically(target, text)) return false;
  std::error_code ec;  // an old slot of another case that cannot be removed is left; the new one is written
  if (!existing.empty() && existing != target) std::filesystem::remove(existing, ec);
  return true;
}

bool ReadSaveGame(const char* fileName, GameFlags& flags, SavedPlaceTarget& location) {
  // A save that cannot be read whole changes nothing and reports false, so the player can be told.
  if (fileName == nullptr) return false;
  const std::string path = FindFileNoCase(fileName);
  if (path.empty()) return false;
  XTemplateRegistry registry;
  registry.RegisterTemplates(StandardTemplates());
  auto file = ReadXFromFile(path.c_str(), registry);
  if (!file || !file->ok) return false;
  bool loaded = false;
  for (const auto& object : file->objects) {
    if (!(object->type == kSaveInfo)) continue;
    const char* scene = nullptr;
    uint32_t camera = 0, look = 0;
    if (!object->GetString(0, scene) || !object->GetDWord(1, camera) || !object->GetDWord(2, look)) continue;
    if (!NameStaysInFolder(scene)) {
      ReportRefusedOnce("saved place", scene, "names a place outside the data folder");
      continue;
    }
    for (const XChild& child : object->children) {
      if (!child.data || !(child.data->type == kFlagInfo)) continue;
      uint32_t id, value;
      if (child.data->GetDWord(0, id) && child.data->GetDWord(1, value)) flags.Set(id, value);
    }
    location.Load(scene, camera, look);
    loaded = true;
  }
  return loaded;
}

}  // namespace velmora
