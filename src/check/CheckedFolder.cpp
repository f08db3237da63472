/*
 * Loads location files, pictures and sounds by name, keeps what it learned of them in maps, and
 * gathers the problems as lines of text. A name is tested for staying inside the folder before its
 * file is touched. Location files must be opened through Open before Opened or CheckView can see
 * them. Pictures and sounds are read when first asked for, and later requests get the remembered
 * answer, failures included.
 */
#include "check/CheckedFolder.h"

#include <filesystem>

#include "content/AnimationLimits.h"
#include "media/Picture.h"
#include "system/ContentCheck.h"
#include "system/Files.h"

namespace velmora::check {
namespace {

namespace fs = std::filesystem;

// Why the game could not play a .wav (its own check of the file, before the mixer sees it); empty when it can.
std::string WavProblem(const std::string& path) {
  // The answers are worded to follow the sound's name in NeedSound's finding.
  std::vector<uint8_t> b;
  std::string why;
  if (!ReadWholeFile(path.c_str(), b)) return "is missing or unreadable";
  if (!CheckWav(b, why)) return "cannot be played: " + why;
  return "";
}

}  // namespace

std::string CheckedFolder::Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

LocationFile* CheckedFolder::Open(const std::string& name) {
  auto it = files_.find(name);
  if (it != files_.end()) return it->second.get();
  std::error_code ec;  // a name that cannot be looked at (links in a circle) is as missing as one with no file
  // The name test comes first, so the disk is not asked about a path outside the folder.
  if (!NameStaysInFolder(name) || !fs::exists(Path(name), ec)) return nullptr;
  auto file = std::make_unique<LocationFile>();
  file->Load(Path(name).c_str());
  // Nothing is stored for such a file, so asking for the name again loads it again.
  if (file->Header() == nullptr) return nullptr;  // not a location file (or unreadable): no entry
  if (!file->ReadError().empty()) Find(name + ": the file stops being readable: " + file->ReadError());
  if (file->Header()->FileName != name)
    Find(name + ": its FileName says \"" + file->Header()->FileName + "\", so a saved game would not find it");
  // The map takes ownership below; the LocationFile itself does not move, so this pointer stays
  // good as more files are added.
  LocationFile* raw = file.get();
  files_[name] = std::move(file);
  return raw;
}

void CheckedFolder::OpenLocationFiles() {
  for (const std::string& name : LocationFilesIn(dir_)) Open(name);
}

const LocationFile* CheckedFolder::Opened(const std::string& name) const {
  auto it = files_.find(name);
  return it != files_.end() ? it->second.get() : nullptr;
}

const Picture& CheckedFolder::PictureInfo(const std::string& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second;
  Picture p;
  ImageInfo info;
  PixelBuffer px;
  // A full decode is needed to count as readable. When only the header can be read, the decoded
  // size is kept for the frames budget, but width and height stay 0.
  if (NameStaysInFolder(name) && LoadPictureFromFile(Path(name).c_str(), info, px))
    p = {true, info.width, info.height, DecodedFramesBytes(info.width, info.height)};
  else if (NameStaysInFolder(name) && GetImageInfoFromFile(Path(name).c_str(), info))
    p.decodedBytes = DecodedFramesBytes(info.width, info.height);
  // Failures are stored too. std::map leaves its entries in place as it grows, so callers may hold
  // the returned reference across later calls.
  return pictures_[name] = p;
}

void CheckedFolder::NeedPicture(const std::string& name, const std::string& what, const std::string& where) {
  if (!PictureInfo(name).readable)
    Find((where.empty() ? std::string() : where + ": ") + what + " \"" + name + "\" is missing or unreadable");
}

void CheckedFolder::NeedSound(const std::string& name, const std::string& where) {
  if (name.empty() || !InFolder(name, "sound", where)) return;
  auto it = sounds_.find(name);
  // The file is read once, but the finding below is made again for each place that names a bad
  // sound.
  if (it == sounds_.end()) it = sounds_.emplace(name, WavProblem(Path(name))).first;
  if (!it->second.empty()) Find(where + ": sound \"" + name + "\" " + it->second);
}

bool CheckedFolder::InFolder(const std::string& name, const char* kind, const std::string& where) {
  // This finding alone does not make the result false; only a name that leaves the folder does.
  if (!WindowsRefusedPart(name).empty())
    Find(where + ": " + kind + " \"" + name +
         "\" is a name Windows cannot open (a device name such as AUX or COM1, or one ending in a dot or space)");
  if (NameStaysInFolder(name)) return true;
  Find(where + ": " + kind + " \"" + name + "\" names a place outside the data folder; the game refuses it");
  return false;
}

void CheckedFolder::CheckView(const std::string& file, uint32_t node, uint32_t view, const std::string& where) {
  const LocationFile* f = Opened(file);
  const NodeEntry* n = f != nullptr ? f->FindNode(node) : nullptr;
  // Silent here: the callers report a missing file or node themselves.
  if (n == nullptr) return;
  const Picture& pano = PictureInfo(n->Record()->Panorama);
  // Views count picture columns from 0, so a 2048-wide picture takes views up to 2047.
  if (pano.readable && view >= pano.width)
    Find(where + ": view " + std::to_string(view) + " is beyond the " + std::to_string(pano.width) +
         "-wide picture of node " + std::to_string(node) + " of " + file);
}

}  // namespace velmora::check
