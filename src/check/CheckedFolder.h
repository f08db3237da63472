#pragma once
// The world folder as the checker reads it: each file looked at once, however many records name it, and what was
// found wrong, in the order it was found.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/LocationFile.h"

namespace velmora::check {

struct Picture {
  bool readable = false;
  uint32_t width = 0, height = 0;
  uint64_t decodedBytes = 0;  // what its header says it takes decoded, readable or not; 0 without a header
};

class CheckedFolder {
 public:
  explicit CheckedFolder(std::string dir) : dir_(std::move(dir)) {}

  void Find(const std::string& what) { findings_.push_back(what); }
  std::vector<std::string> TakeFindings() { return std::move(findings_); }

  // Opens every location file the folder holds.
  void OpenLocationFiles();
  // The location file of that name, opened (and its own problems told) the first time it is asked for; null when
  // there is none.
  LocationFile* Open(const std::string& name);
  const LocationFile* Opened(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<LocationFile>>& Files() const { return files_; }

  const Picture& PictureInfo(const std::string& name);
  void NeedPicture(const std::string& name, const std::string& what, const std::string& where = "");
  void NeedSound(const std::string& name, const std::string& where);

  // Names the game refuses to open: they would reach outside the data folder. Names Windows cannot open are told
  // too, and checked on as far as this platform can.
  bool InFolder(const std::string& name, const char* kind, const std::string& where);

  // A view the target node's picture can show.
  void CheckView(const std::string& file, uint32_t node, uint32_t view, const std::string& where);

 private:
  std::string Path(const std::string& name) const;

  std::string dir_;
  std::vector<std::string> findings_;
  std::map<std::string, std::unique_ptr<LocationFile>> files_;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, std::string> sounds_;  // name -> why it cannot be played, empty when it can
};

}  // namespace velmora::check
