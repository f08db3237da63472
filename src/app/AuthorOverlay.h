#pragma once
// Author mode, an overlay the game owns: it names the location file, the node, the view's position and the picture
// point under the pointer, and labels every outlined hotspot with its target; F9 reloads the location file from
// disk, keeping node and view, and shows the checker's findings for that file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Font.h"
#include "input/MouseDevice.h"
#include "location/Location.h"

namespace velmora {

class AuthorOverlay {
 public:
  // The findings for the world folder ("File.X: ...").
  using WorldCheck = std::function<std::vector<std::string>()>;
  // F9 presses this close together (ms on the game's clock) reload once, the last press when the time is up: each
  // reload reads the file and checks the whole world on the main thread.
  static constexpr uint32_t kReloadGap = 500;
  static constexpr uint32_t kColour = 0xFF40E0FF;
  static constexpr int32_t kLineTop = 80;  // just below the menu row's black band (rows 0 to 76)

  AuthorOverlay(RenderDevice* device, WorldCheck check);

  // F9: read at the next frame, once however many presses came.
  void AskReload() { reloadWanted_ = true; }
  // Once a frame, in the update: the reload asked for, once its gap is up; what to tell the author, if anything.
  std::optional<std::string> Update(Location* location, uint32_t now);
  // Reads the location file again where the author stands, or, while the file read last could not be read (an edit
  // half made), where they stood; what to tell the author, or nothing when there is no file to read.
  std::optional<std::string> Reload(Location& location);
  void Draw(Location& location, const MouseDevice* mouse);
  const std::vector<std::string>& Findings() const { return findings_; }

 private:
  // An author's line of text with its shadow, each drawn once into a picture and laid over every frame.
  struct Line {
    TextImage shadow, ink;
  };
  void Text(Line& line, std::string_view text, int32_t x, int32_t y, uint32_t ink);
  // Each hotspot's target, made once per node, not per frame.
  void LabelNode(const NodeEntry& node);
  void DrawLabels(const std::vector<Location::Outlined>& outlined);
  void DrawPlace(const Location& location, const MouseDevice* mouse);
  void DrawFindings();

  RenderDevice* device_;
  WorldCheck check_;
  std::unique_ptr<Font> font_;
  bool reloadWanted_ = false;
  std::optional<uint32_t> lastReload_;  // the frame's time of the last reload
  std::vector<std::string> findings_;
  struct {
    std::string file;
    uint32_t node = 0, view = 0;
  } reloadPlace_;
  std::vector<std::string> labels_;  // per hotspot of labelledNode_, its target
  const void* labelledNode_ = nullptr;
  std::vector<Line> labelLines_, findingLines_;
  Line infoLine_;
};

}  // namespace velmora
