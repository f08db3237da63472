#include <cmath>
#include <functional>
#include <memory>

#include "Paint.h"
#include "Pictures.h"
#include "Places.h"
#include "Sounds.h"
#include "media/Picture.h"
#include "puzzles/PuzzleAssets.h"

namespace world {

namespace assets = velmora::assets;
using velmora::PixelBuffer;

namespace {

// ---- The domed chamber where the player wakes -------------------------------------------------------------

constexpr Box3 kDoor{{-1.5f, 0, 6.3f}, {1.5f, 3.6f, 7.2f}};
constexpr Box3 kKeypad{{1.75f, 1.2f, 6.42f}, {2.35f, 2.0f, 6.6f}};
constexpr Box3 kTablet{{5.0f, 0, -0.95f}, {5.6f, 2.7f, 0.95f}};
constexpr Box3 kPegTable{{-5.5f, 0, -0.9f}, {-3.7f, 1.0f, 0.9f}};
// The flames of the two torches on the chamber's wall and of the passage's lamp: the boxes their animated fires
// cover, a little larger than the rendered glow.
constexpr float kTorchX[2] = {-4.6f, 4.6f};
Box3 TorchFlame(int k) { return {{kTorchX[k] - 0.17f, 2.4f, 4.96f}, {kTorchX[k] + 0.17f, 2.9f, 5.26f}}; }
constexpr Box3 kLampFlame{{1.24f, 2.28f, 11.38f}, {1.48f, 2.64f, 11.62f}};

Scene ChamberScene(const PixelBuffer& inscription) {
  Scene s;
  const int floor = s.AddMaterial(Mat(Pattern::Tiles, 0x9A8F7E));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA8946F, 1.2f));
  const int dome = s.AddMaterial(Mat(Pattern::Plaster, 0x9C8E78, 1.5f));
  const int dark = s.AddMaterial(Mat(Pattern::Stone, 0x7A7266));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x6E4628, 0.8f));
  const int metal = s.AddMaterial(Mat(Pattern::Metal, 0x70767E, 0.3f, 0.5f));
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0xA8782E, 0.5f, 0.7f));
  Material tablet = Mat(Pattern::Stone, 0xC2B8A2, 0.7f);
  tablet.decal = &inscription;
  tablet.decalMin = {5.3f, 1.15f, -0.85f}, tablet.decalMax = {5.3f, 2.6f, 0.85f}, tablet.decalNormal = {-1, 0, 0};
  const int tab = s.AddMaterial(tablet);
  const int flame = s.AddMaterial(Glow({3.0f, 1.6f, 0.5f}));
  const int skyGlow = s.AddMaterial(Glow({2.2f, 2.4f, 2.6f}));

  s.Plane(0, floor);
  s.Cylinder({0, 0, 0}, 7.0f, 5.0f, wall, 0, true);
  s.Sphere({0, 5.0f, 0}, 7.0f, dome, 0, true);
  s.objects.push_back({Shape::Cylinder, {0, 4.85f, 0}, {6.92f, 0.35f, 6.92f}, dark, true, 0, false});     // cornice
  s.objects.push_back({Shape::Cylinder, {0, 11.92f, 0}, {0.9f, 0.06f, 0.9f}, skyGlow, false, 0, false});  // oculus
  for (float a : {0.25f, 0.75f, 1.25f, 1.75f})
    s.Cylinder({6.1f * std::sin(a * kPi), 0, 6.1f * std::cos(a * kPi)}, 0.38f, 5.0f, dark);
  // The door in its frame, the keypad beside it.
  s.Box({-1.5f, 0, 6.3f}, {-1.1f, 3.4f, 7.2f}, dark, 1);
  s.Box({1.1f, 0, 6.3f}, {1.5f, 3.4f, 7.2f}, dark, 1);
  s.Box({-1.5f, 3.0f, 6.3f}, {1.5f, 3.6f, 7.2f}, dark, 1);
  s.Box({-1.1f, 0, 6.6f}, {1.1f, 3.0f, 6.95f}, wood, 2);
  s.Box({-1.1f, 0.7f, 6.55f}, {1.1f, 0.85f, 6.6f}, metal, 2);
  s.Box({-1.1f, 2.15f, 6.55f}, {1.1f, 2.3f, 6.6f}, metal, 2);
  s.Box(kKeypad.min, kKeypad.max, metal, 3);
  // The tablet on its pedestal.
  s.Box({5.0f, 0, -0.5f}, {5.5f, 1.0f, 0.5f}, dark, 4);
  s.Box({5.3f, 1.0f, -0.95f}, {5.6f, 2.7f, 0.95f}, tab, 4);
  // A round table with the peg board.
  s.Cylinder({-4.6f, 0, 0}, 0.85f, 0.85f, wood, 5);
  s.Cylinder({-4.6f, 0.85f, 0}, 0.7f, 0.04f, bronze, 5);
  for (int i = 0; i < 7; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 6.0f;
    const V3 c = i == 6 ? V3{-4.6f, 0.94f, 0} : V3{-4.6f + 0.35f * std::cos(a), 0.94f, 0.35f * std::sin(a)};
    s.Sphere(c, 0.055f, bronze, 5);
  }
  // Torches on the walls.
  for (float x : kTorchX) {
    s.Box({x - 0.08f, 2.1f, 5.05f}, {x + 0.08f, 2.4f, 5.25f}, metal);
    s.objects.push_back({Shape::Sphere, {x, 2.55f, 5.1f}, {0.11f, 0, 0}, flame, false, 0, false});
    s.lights.push_back({{x, 2.7f, 4.8f}, {3.4f, 1.9f, 0.8f}, 0.12f, false});
  }
  s.lights.push_back({{0, 10.5f, 0}, {2.4f, 2.5f, 2.6f}, 0.9f, false});  // daylight through the oculus
  s.ambient = {0.05f, 0.045f, 0.04f};
  s.fogColour = {0.05f, 0.04f, 0.03f};
  s.fogDensity = 0.03f;
  s.exposure = 1.0f;
  return s;
}

Scene CorridorScene() {
  Scene s;
  const int floor = s.AddMaterial(Mat(Pattern::Tiles, 0x8E8474));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xA49884));
  const int wood = s.AddMaterial(Mat(Pattern::Wood, 0x6E4628, 0.8f));
  const int metal = s.AddMaterial(Mat(Pattern::Metal, 0x70767E, 0.3f, 0.5f));
  const int beyond = s.AddMaterial(Glow({1.5f, 1.35f, 1.05f}));
  const int flame = s.AddMaterial(Glow({3.0f, 1.6f, 0.5f}));
  s.Box({-1.6f, 0, 7.2f}, {1.6f, 3.6f, 16.4f}, wall, 0, true);
  s.Plane(0.002f, floor);
  s.Box({-1.1f, 0, 7.2f}, {1.1f, 3.0f, 7.35f}, wood, 2);  // the back of the keypad door
  s.Box({-1.1f, 0.7f, 7.35f}, {1.1f, 0.85f, 7.4f}, metal, 2);
  s.Box({-1.2f, 0, 16.25f}, {1.2f, 3.0f, 16.39f}, beyond, 6);  // daylight from the hall beyond
  // The passage's lamp: a flame in a cup on an iron bracket from the wall.
  s.Box({1.38f, 2.22f, 11.46f}, {1.6f, 2.28f, 11.54f}, metal);
  s.Cone({1.36f, 2.2f, 11.5f}, 0.05f, 0.12f, 0.1f, metal);
  s.objects.push_back({Shape::Sphere, {1.36f, 2.4f, 11.5f}, {0.08f, 0, 0}, flame, false, 0, false});
  s.lights.push_back({{1.2f, 2.5f, 11.5f}, {2.2f, 1.3f, 0.6f}, 0.1f, false});
  s.lights.push_back({{0, 2.2f, 15.6f}, {2.2f, 2.0f, 1.6f}, 0.6f, false});
  s.ambient = {0.06f, 0.055f, 0.05f};
  return s;
}

}  // namespace

bool AncientRoom(Builder& b) {
  PixelBuffer inscription = TextBlock(
      900, 820,
      {"THE CIRCLE KEEPS", "ITS MEASURE", "", "three  one  four  one", "five  nine  two", "", "speak it to the door"},
      64, velmora::kSerifBoldFont);
  const Scene chamber = ChamberScene(inscription);
  LocationPlan loc{"AncientRoom.X", "chamber.wav", {}};
  bool ok = true;
  // The start view (512) faces the door, and so does the door's node; the passage's fixed view (1019, where the
  // keypad's door opens) looks down the passage.
  const Camera middle = Around({0, 1.6f, 0}, 512), atDoor = Around({0, 1.6f, 2.2f}, 512);
  const Camera passage = Around({0, 1.6f, 9.0f}, 1019), passageEnd = PassageEndCamera();

  {  // 7: the middle of the chamber, where the player wakes facing the door
    NodePlan n{"chamber_7.jpg", 7, NodeType::Panorama, {}, {}};
    AddHotspots(n, middle, kKeypad, Go(1, Facing(atDoor, 0)));
    AddHotspots(n, middle, kDoor, Go(1, Facing(atDoor, 0)));
    AddHotspots(n, middle, kTablet, Go(5, 512));
    AddHotspots(n, middle, kPegTable, Go(4, 512));
    for (int k = 0; k < 2; ++k)
      ok &= AddFlames(b, n, middle, TorchFlame(k), 5 + k, "torch_7_" + std::to_string(k + 1) + ".dds");
    ok &= b.Picture(n.panorama, chamber, middle);
    loc.nodes.push_back(n);
  }
  {  // 1: before the door, keypad at hand
    NodePlan n{"chamber_1.jpg", 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, atDoor, kKeypad, Go(2, 512, ""));
    HotspotPlan door = Go(3, 1019, "creak.wav");
    door.passDelay = 1200;  // the old door takes a moment
    door.failSound = assets::kLockedSound;
    door.failNode = 1;
    door.rules.push_back({0, kDialSolved, 1});
    AddHotspots(n, atDoor, {{-1.1f, 0, 6.55f}, {1.1f, 3.0f, 6.95f}}, door);
    AddBackArea(n, atDoor, kPi, 25, Go(7, Facing(middle, kPi)));
    // Turning back towards the sides of the chamber from the door: the lower corners of the view facing it.
    const int c = static_cast<int>(Facing(atDoor, 0));
    HotspotPlan west = Go(7, Facing(middle, -kPi / 2)), east = Go(7, Facing(middle, kPi / 2));
    west.cursor = 1, east.cursor = 2;
    west.left = c - 472, west.right = c - 252, west.top = 520, west.bottom = kFullHeight - 1;
    east.left = c + 252, east.right = c + 472, east.top = 520, east.bottom = kFullHeight - 1;
    n.hotspots.push_back(west);
    n.hotspots.push_back(east);
    for (int k = 0; k < 2; ++k)
      ok &= AddFlames(b, n, atDoor, TorchFlame(k), 5 + k, "torch_1_" + std::to_string(k + 1) + ".dds");
    ok &= b.Picture(n.panorama, chamber, atDoor);
    loc.nodes.push_back(n);
  }
  {  // 5: close to the tablet
    Camera cam{{3.25f, 1.85f, 0}, kPi / 2, 2048, 512, true, 56.0f, -0.02f};
    NodePlan n{"chamber_5_tablet.jpg", 5, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(7, Facing(middle, kPi / 2)));
    ok &= b.Picture(n.panorama, chamber, cam);
    loc.nodes.push_back(n);
  }
  {  // 2: the keypad
    NodePlan n{"chamber_2_keypad.jpg", 2, NodeType::Dial, {}, {}};
    AddBottomBand(n, Go(1, Facing(atDoor, 0), ""));
    ok &= b.SaveJpg(n.panorama, DialBoard());
    loc.nodes.push_back(n);
  }
  {  // 4: the peg board
    NodePlan n{"chamber_4_pegs.jpg", 4, NodeType::Pegs, {}, {}};
    HotspotPlan back = Go(7, Facing(middle, -kPi / 2), "");
    back.cursor = kBackwards;
    AddBottomBand(n, back, 716);                                        // the lowest holes take clicks down to row 714
    back.left = 0, back.right = 100, back.top = 90, back.bottom = 769;  // below the menu row
    n.hotspots.push_back(back);
    back.left = 896, back.right = 1024;
    n.hotspots.push_back(back);
    ok &= b.SaveJpg(n.panorama, PegBoard());
    loc.nodes.push_back(n);
  }
  const Scene corridor = CorridorScene();
  const Box3 opening{{-1.2f, 0, 16.2f}, {1.2f, 3.0f, 16.4f}};
  {  // 3: beyond the door, a passage towards daylight
    NodePlan n{"passage_3.jpg", 3, NodeType::Panorama, {}, {}};
    // The passage's end comes in two copies: one leads into the hall of no fire or one, the other into the hall of
    // two or three (a hotspot tells two cases apart, so four take two steps).
    HotspotPlan on = Go(kPassageEndLate, Facing(passageEnd, 0));
    on.failNode = kPassageEnd;
    on.rules.push_back({0, velmora::story::kFireLit[1], 1});
    AddHotspots(n, passage, opening, on);
    HotspotPlan back = Go(1, Facing(atDoor, kPi), "creak.wav");
    back.cursor = kBackwards;
    AddHotspots(n, passage, {{-1.1f, 0, 7.2f}, {1.1f, 3.0f, 7.4f}}, back);
    ok &= AddFlames(b, n, passage, kLampFlame, 7, "lamp_3.dds");
    ok &= b.Picture(n.panorama, corridor, passage);
    loc.nodes.push_back(n);
  }
  const Camera hall = HallEntranceCamera();
  for (const uint32_t id : {kPassageEnd, kPassageEndLate}) {  // 8, 9: the end of the passage, the hall's light ahead
    NodePlan n{"passage_8.jpg", id, NodeType::Panorama, {}, {}};
    const int early = id == kPassageEnd ? 0 : 2;
    HotspotPlan into = Fade(HallFile(early + 1).c_str(), 1, Facing(hall, 0));
    into.failFile = HallFile(early);
    into.rules.push_back({0, velmora::story::kFireLit[early], 1});
    AddHotspots(n, passageEnd, opening, into);
    AddBackArea(n, passageEnd, kPi, 25, Go(3, Facing(passage, kPi)));
    ok &= AddFlames(b, n, passageEnd, kLampFlame, 7, "lamp_8.dds");  // the two copies share the picture and its frames
    if (id == kPassageEnd) ok &= b.Picture(n.panorama, corridor, passageEnd);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace world
