#pragma once
// The checks of each location file's records: its header and nodes, and each node's picture, puzzle, animations and
// hotspots with their flag rules and where they lead.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "check/CheckedFolder.h"

namespace velmora::check {

class LocationCheck {
 public:
  explicit LocationCheck(CheckedFolder& folder) : folder_(folder) {}

  void CheckFile(const std::string& name, const LocationFile& f);
  // Every full panorama should turn at one angular scale: a view that spans 68 degrees at one node and 180 at
  // the next makes rooms change size as the player walks.
  void AngularScale();
  int Nodes() const { return nodes_; }

 private:
  void CheckNode(const std::string& name, const LocationFile& f, const NodeEntry& node);
  const Picture& CheckPanorama(const NodeRecord& n, const std::string& where);
  void CheckBoard(const NodeRecord& n, const std::string& where);

  struct FullPanorama {
    std::string where, picture;
    uint32_t width;
  };
  CheckedFolder& folder_;
  std::vector<FullPanorama> full_;
  std::set<uint32_t> checkedBoards_;  // each board's pieces are told once, however many nodes show it
  int nodes_ = 0;
};

}  // namespace velmora::check
