#pragma once
// What the world's three places share: writing node pictures, placing hotspots over what was rendered, materials.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FlatPictures.h"
#include "Render.h"
#include "Text.h"
#include "World.h"
#include "WorldFiles.h"
#include "input/CursorIds.h"
#include "renderer/Surface.h"
#include "state/StoryFlags.h"

namespace world {

inline constexpr float kPi = 3.14159265f;
enum Cursor : uint32_t {
  kNeutral = velmora::CursorNeutral,
  kForward = velmora::CursorForward,
  kBackwards = velmora::CursorBackwards
};
using velmora::story::kCounterSolved, velmora::story::kDialSolved, velmora::story::kMemorySolved,
    velmora::story::kNumberSolved, velmora::story::kStage;

struct Box3 {
  V3 min, max;
};

// Renders the world's pictures and writes them. A planning pass through the places only adds up the pixels each
// rendering would take (nothing is rendered or written through it), the whole of a progress bar; the real pass
// renders and writes, telling the progress of each rendering as it begins.
class Builder {
 public:
  Builder(std::string dir, const WorldOptions& o, WorldProgress* progress = nullptr)
      : dir_(std::move(dir)), opt_(o), progress_(progress) {}
  static Builder Planning(std::string dir, const WorldOptions& o) {
    Builder b(std::move(dir), o);
    b.planning_ = true;
    return b;
  }

  // Renders a node's picture and writes it as JPEG.
  bool Picture(const std::string& name, const Scene& scene, Camera cam) {
    if (!Rendering(name, {0, 0, (cam.pinhole ? 1025 : cam.width) - 1, cam.height - 1}, 1)) return true;
    velmora::PixelBuffer px = RenderPanorama(scene, cam, opt_.threads, opt_.quick);
    return SaveJpg(name, px);
  }
  // A board the ray tracer renders as a close-up, made by `make` and written as JPEG; the planning pass counts a
  // close-up's pixels and makes nothing.
  bool Board(const std::string& name, velmora::PixelBuffer (*make)(const WorldOptions&)) {
    if (!Rendering(name, {0, 0, 1024, kPanoramaHeight - 1}, 1)) return true;
    return SaveJpg(name, make(opt_));
  }
  bool SaveJpg(const std::string& name, const velmora::PixelBuffer& px) {
    if (planning_) return true;
    const bool ok = velmora::SaveJpg((dir_ + "/" + name).c_str(), px.Data(), px.Width(), px.Height(), px.Pitch(), 88);
    if (!ok) std::fprintf(stderr, "velmora-world: cannot write %s\n", name.c_str());
    return ok;
  }
  // Tells of the pixels of `r`, `frames` times over, about to be rendered for `name`. False in the planning pass,
  // which only counts them: the caller then renders and writes nothing.
  bool Rendering(const std::string& name, PictureRect r, uint32_t frames) {
    const bool empty = r.right < r.left || r.bottom < r.top;
    const uint64_t pixels =
        empty ? 0 : static_cast<uint64_t>(r.right - r.left + 1) * static_cast<uint64_t>(r.bottom - r.top + 1) * frames;
    if (planning_) {
      planned_ += pixels;
      return false;
    }
    if (progress_ != nullptr && pixels > 0) progress_->Rendering(name, pixels);
    return true;
  }
  uint64_t PlannedPixels() const { return planned_; }
  const WorldOptions& Options() const { return opt_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  WorldOptions opt_;
  WorldProgress* progress_;
  bool planning_ = false;
  uint64_t planned_ = 0;
};

// A full panorama seen from `eye`, showing the direction `yaw` (radians, 0 = +z, towards +x) at column `centre`.
inline Camera Around(V3 eye, int centre, float yaw = 0.0f) {
  Camera c;
  c.eye = eye, c.yaw = yaw, c.width = kFullWidth, c.centreColumn = centre, c.height = kFullHeight;
  return c;
}
// The view (the column at the middle of the screen) at which a full panorama faces `yaw`.
uint32_t Facing(const Camera& cam, float yaw);

// Standpoints that other places lead to, shared so that an arrival faces the way the player walked.
Camera PassageEndCamera();    // the chamber's passage, by the hall: nodes 8 and 9 of AncientRoom.X
Camera HallEntranceCamera();  // node 1 of every hall file
Camera HallMiddleCamera();    // node 6 of every hall file; view 5300 faces the fires
// The hall as it looks with this many fires lit (0 to 3): one location file each, so that its views show them.
std::string HallFile(int litFires);
inline constexpr uint32_t kPassageEnd = 8, kPassageEndLate = 9;  // the passage's end before and after two fires

// Hotspots covering what a camera sees of a box; one per piece when it straddles the seam.
void AddHotspots(NodePlan& node, const Camera& cam, Box3 box, const HotspotPlan& branch);
// The way back from a panorama node: the lower part of the view facing `yaw`, `halfDegrees` either side.
void AddBackArea(NodePlan& node, const Camera& cam, float yaw, float halfDegrees, const HotspotPlan& branch);
// The way back from a fixed node or a puzzle: the band along the bottom of the view, below anything the node's
// puzzle takes clicks on (hotspots are tested before the puzzle).
void AddBottomBand(NodePlan& node, const HotspotPlan& branch, int top = kBackBandTop);
HotspotPlan Go(uint32_t node, uint32_t view, const char* sound = "footsteps.wav");
HotspotPlan Fade(const char* file, uint32_t node, uint32_t view, const char* sound = "footsteps.wav");
velmora::PixelBuffer TextBlock(int w, int h, const std::vector<std::string>& lines, int size, const char* font);
Material Mat(Pattern p, uint32_t rgb, float scale = 1.0f, float shine = 0.0f);
Material Glow(V3 emission);

// Things that move, painted over a node's picture as its animations, their frames written once under `name`.
// A painted fire in `box` (over a glow the picture shows, which it covers), twelve frames at twelve a second, lit by
// `seed`; nothing when it shows too small, across the seam or mostly cut off by the picture's band.
bool AddFlames(Builder& b, NodePlan& node, const Camera& cam, Box3 box, int seed, const std::string& name);
// The scene's own flames (Pattern::Flame) within `box` flickering: drawn by the renderer as the picture is, so what
// stands in front of them stays in front; twelve frames at twelve a second. Frames already written for the same scene
// and camera under `name` are named again without `write`.
bool AddRenderedFlames(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, Box3 box,
                       const std::string& name, bool write = true);
// Wisps of cloud drifting across the sky of a full panorama, each forming, drifting a little way and fading again
// in one loop, only where `cam` sees the sky; written as `name`1.dds and on.
bool AddDriftingClouds(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, int seed,
                       const std::string& name);
// Rings of light spreading over still water from `centre`: only over the pixels where `cam` sees material `water`
// facing up, within what `box` covers; written as `name`.dds, or `name`a.dds and `name`b.dds across the seam.
bool AddRipples(Builder& b, NodePlan& node, const Scene& scene, const Camera& cam, Box3 box, int water, V3 centre,
                const std::string& name);

// The three places, each writing its location file and its nodes' pictures.
bool AncientRoom(Builder& b);  // the domed chamber where the player wakes
bool GreatHall(Builder& b);    // the pillared hall of the three fires
bool Sanctum(Builder& b);      // the courtyard under the sky, where the ways end

}  // namespace world
