#include <cmath>
#include <functional>
#include <memory>

#include "Paint.h"
#include "Pictures.h"
#include "Places.h"
#include "Sounds.h"
#include "media/Picture.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/PuzzleAssets.h"

namespace world {

namespace assets = velmora::assets;
using velmora::PixelBuffer;

namespace {

// ---- The courtyard under the sky, where the ways end ----------------------------------------------------

constexpr Box3 kFountain{{-2.2f, 0, 1.8f}, {2.2f, 2.2f, 6.2f}};
constexpr Box3 kPlaque{{-1.5f, 0.8f, 11.3f}, {1.5f, 2.3f, 11.5f}};
constexpr Box3 kGate{{-1.5f, 0, -11.9f}, {1.5f, 3.2f, -11.3f}};
// The fountain's still water, the top of its basin's inner drum, where the ripples shine.
constexpr Box3 kWater{{-2.0f, 0.6f, 2.0f}, {2.0f, 0.64f, 6.0f}};
constexpr V3 kSpout{0, 0.62f, 4.0f};

// `water`: the material of the fountain's water, for its ripples.
Scene CourtyardScene(const PixelBuffer& words, int& water) {
  Scene s;
  const int grass = s.AddMaterial(Mat(Pattern::Grass, 0x4E7A34, 1.5f));
  const int path = s.AddMaterial(Mat(Pattern::Tiles, 0xA49A88));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xB8AA90, 1.1f));
  const int stone = s.AddMaterial(Mat(Pattern::Stone, 0xBDB4A2, 0.8f));
  water = s.AddMaterial(Mat(Pattern::Water, 0x3A6A8A, 0.5f, 1.2f));
  const int bark = s.AddMaterial(Mat(Pattern::Wood, 0x4A3424, 0.3f));
  const int leaves = s.AddMaterial(Mat(Pattern::Leaves, 0x3E6A2A, 0.8f));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x5A3A22, 0.8f));
  Material plaque = Mat(Pattern::Stone, 0xD8CCB0, 0.6f);
  plaque.decal = &words;
  plaque.decalMin = {-1.4f, 0.9f, 11.3f}, plaque.decalMax = {1.4f, 2.2f, 11.3f}, plaque.decalNormal = {0, 0, -1};
  const int plaqueMat = s.AddMaterial(plaque);

  s.Plane(0, grass);
  s.Box({-1.3f, 0, -12}, {1.3f, 0.03f, 11.3f}, path);
  s.Box({-12, 0, 11.5f}, {12, 2.4f, 12.2f}, wall);
  s.Box({-12, 0, -12.2f}, {12, 2.4f, -11.5f}, wall);
  s.Box({-12.2f, 0, -12}, {-11.5f, 2.4f, 12}, wall);
  s.Box({11.5f, 0, -12}, {12.2f, 2.4f, 12}, wall);
  // The gate leads back into the hall: a gatehouse of the hall's stone rises behind it, over the low wall.
  s.Box({-2.8f, 0, -14.5f}, {2.8f, 4.6f, -11.5f}, wall);
  s.Box({-3.0f, 4.6f, -14.7f}, {3.0f, 4.9f, -11.35f}, stone);
  s.Box({-1.8f, 0, -11.55f}, {-1.5f, 3.5f, -11.2f}, stone);
  s.Box({1.5f, 0, -11.55f}, {1.8f, 3.5f, -11.2f}, stone);
  s.Box({-1.8f, 3.2f, -11.55f}, {1.8f, 3.5f, -11.2f}, stone);
  s.Box(kGate.min, kGate.max, wood, 30);
  s.Cylinder({0, 0, 4}, 2.2f, 0.6f, stone, 31);
  s.Cylinder({0, 0, 4}, 2.0f, 0.62f, water, 31);
  s.Cylinder({0, 0, 4}, 0.3f, 1.7f, stone, 31);
  s.Cone({0, 1.7f, 4}, 0.3f, 0.35f, 0.8f, stone, 31);
  for (V3 t : {V3{-7, 0, 2}, V3{7, 0, 2}, V3{-6.5f, 0, 8.5f}, V3{6.5f, 0, 8.5f}, V3{-7.5f, 0, -6}, V3{7.5f, 0, -6}}) {
    s.Cylinder(t, 0.22f, 2.6f, bark);
    s.Sphere({t.x, 3.5f, t.z}, 1.5f, leaves);
    s.Sphere({t.x + 0.6f, 3.0f, t.z - 0.4f}, 1.0f, leaves);
  }
  // The plaque stands on the wall without a hard shadow of its own: the sun's would be a dark block beside it.
  s.objects.push_back({Shape::Box, kPlaque.min, kPlaque.max, plaqueMat, false, 32, false});
  s.lights.push_back({{0.45f, 0.75f, -0.5f}, {2.6f, 2.4f, 2.0f}, 0.01f, true});
  s.ambient = {0.32f, 0.36f, 0.42f};
  s.skyTop = {0.2f, 0.42f, 0.85f};
  s.skyHorizon = {0.78f, 0.86f, 0.95f};
  s.fogColour = {0.7f, 0.78f, 0.88f};
  s.fogDensity = 0.004f;
  s.exposure = 0.95f;
  return s;
}

}  // namespace

bool Sanctum(Builder& b) {
  // The decal's shape (2.8 m by 1.3 m), so that letters keep their proportions.
  PixelBuffer words = TextBlock(
      1400, 650, {"HERE THE WAYS OF VELMORA END", "you have found its heart", "", "thank you for walking its rooms"},
      80, velmora::kSerifBoldFont);
  int water = 0;
  const Scene yard = CourtyardScene(words, water);
  LocationPlan loc{"Sanctum.X", "courtyard.wav", {}};
  bool ok = true;
  // The way to the plaque goes round the fountain, by its east side: the walks from the gate to beside the
  // fountain and from there to before the plaque pass clear of its basin.
  const V3 gateAt{0, 1.6f, -8.0f}, besideAt{2.8f, 1.6f, 2.2f}, plaqueAt{1.4f, 1.6f, 8.0f};
  auto towards = [](V3 from, V3 to) { return std::atan2(to.x - from.x, to.z - from.z); };
  const Camera gate = Around(gateAt, 512), plaque = Around(plaqueAt, 512), fountain = Around(besideAt, 512);
  const V3 fountainCentre{0, 1.6f, 4.0f}, plaqueCentre{0, 1.6f, 11.3f};
  // Beside the fountain the player faces between it and the plaque, both in view.
  const float besideView = 0.5f * (towards(besideAt, fountainCentre) + towards(besideAt, plaqueCentre));
  {
    NodePlan n{"sanctum_1.jpg", 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, gate, kFountain, Go(6, Facing(fountain, besideView)));
    // Back through the gate into the hall: the hall of three fires, or after beginning again the cold one.
    HotspotPlan hall = Fade(HallFile(3).c_str(), 6, Facing(HallMiddleCamera(), kPi), "creak.wav");
    hall.failFile = HallFile(0);
    hall.rules.push_back({0, velmora::story::kFireLit[2], 1});
    hall.cursor = kBackwards;
    AddHotspots(n, gate, kGate, hall);
    ok &= AddRipples(b, n, yard, gate, kWater, water, kSpout, "ripples_1");
    ok &= AddDriftingClouds(b, n, yard, gate, 1, "clouds_1_");
    ok &= b.Picture(n.panorama, yard, gate);
    loc.nodes.push_back(n);
  }
  {  // 6: beside the fountain, the plaque ahead across the grass
    NodePlan n{"sanctum_6.jpg", 6, NodeType::Panorama, {}, {}};
    AddHotspots(n, fountain, kPlaque, Go(2, Facing(plaque, towards(plaqueAt, plaqueCentre))));
    AddBackArea(n, fountain, towards(besideAt, gateAt), 25, Go(1, Facing(gate, kPi)));
    ok &= AddRipples(b, n, yard, fountain, kWater, water, kSpout, "ripples_6");
    ok &= AddDriftingClouds(b, n, yard, fountain, 6, "clouds_6_");
    ok &= b.Picture(n.panorama, yard, fountain);
    loc.nodes.push_back(n);
  }
  {
    NodePlan n{"sanctum_2.jpg", 2, NodeType::Panorama, {}, {}};
    AddHotspots(n, plaque, kPlaque, Go(3, 512, ""));
    AddBackArea(n, plaque, towards(plaqueAt, besideAt), 25, Go(6, Facing(fountain, towards(plaqueAt, besideAt))));
    ok &= AddRipples(b, n, yard, plaque, kWater, water, kSpout, "ripples_2");
    ok &= AddDriftingClouds(b, n, yard, plaque, 2, "clouds_2_");
    ok &= b.Picture(n.panorama, yard, plaque);
    loc.nodes.push_back(n);
  }
  {
    // Far enough back that the whole plaque, with a little wall around it, fills the close-up.
    Camera cam{{0, 1.55f, 8.4f}, 0, 2048, 512, true, 60.0f, 0.0f};
    NodePlan n{"sanctum_3_plaque.jpg", 3, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(2, 512, ""));
    HotspotPlan read = Go(4, 512, "");  // the plaque itself: the ending
    read.left = 60, read.top = 120, read.right = 964, read.bottom = 640;
    n.hotspots.push_back(read);
    ok &= b.Picture(n.panorama, yard, cam);
    loc.nodes.push_back(n);
  }
  {  // 4: the ending, with the credits; begin again sets the story's flags back while still in this file
    NodePlan n{"sanctum_4_ending.jpg", 4, NodeType::Fixed, {}, {}};
    HotspotPlan again = Go(5, 512, "");
    again.left = kBeginAgainButton.left, again.top = kBeginAgainButton.top;
    again.right = kBeginAgainButton.right, again.bottom = kBeginAgainButton.bottom;
    for (uint32_t flag = velmora::story::kFirstFlag; flag <= velmora::story::kLastFlag; ++flag)
      again.rules.push_back({1, flag, velmora::story::StartValue(flag)});
    n.hotspots.push_back(again);
    AddBottomBand(n, Go(3, 512, ""));
    ok &= b.SaveJpg(n.panorama, EndingBoard());
    loc.nodes.push_back(n);
  }
  {  // 5: a new morning; the click leads back to where the story starts
    NodePlan n{"sanctum_5_again.jpg", 5, NodeType::Fixed, {}, {}};
    HotspotPlan wake = Fade("AncientRoom.X", 7, 512, "footsteps.wav");
    wake.left = 0, wake.top = 70, wake.right = 1023, wake.bottom = kBackBandTop - 1;
    n.hotspots.push_back(wake);
    AddBottomBand(n, Go(4, 512, ""));
    ok &= b.SaveJpg(n.panorama, NewMorningBoard());
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace world
