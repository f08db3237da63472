#include "World.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "Files.h"
#include "Paint.h"
#include "Pictures.h"
#include "Render.h"
#include "Sounds.h"
#include "puzzles/PuzzleAssets.h"
#include "state/StoryFlags.h"
#include "platform/Picture.h"
#include "Text.h"

namespace world {

namespace assets = velmora::assets;
namespace {

using velmora::PixelBuffer;
constexpr float kPi = 3.14159265f;

enum Cursor : uint32_t { kNeutral = 0, kForward = 3, kBackwards = 5 };
using velmora::story::kCounterSolved, velmora::story::kDialSolved, velmora::story::kMemorySolved,
    velmora::story::kNumberSolved, velmora::story::kStage;

struct Box3 {
  V3 min, max;
};

class Builder {
 public:
  Builder(std::string dir, const WorldOptions& o) : dir_(std::move(dir)), opt_(o) {}

  // Renders a node's picture and writes it as JPEG.
  bool Picture(const std::string& name, const Scene& scene, Camera cam) {
    PixelBuffer px = RenderPanorama(scene, cam, opt_.threads, opt_.quick);
    return SaveJpg(name, px);
  }
  bool SaveJpg(const std::string& name, const PixelBuffer& px) {
    const bool ok = velmora::SaveJpg((dir_ + "/" + name).c_str(), px.Data(), px.Width(), px.Height(), px.Pitch(), 88);
    if (!ok) std::fprintf(stderr, "velmora-world: cannot write %s\n", name.c_str());
    return ok;
  }
  const WorldOptions& Options() const { return opt_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  WorldOptions opt_;
};

// Hotspots covering what a camera sees of a box; one per piece when it straddles the seam.
void AddHotspots(NodePlan& node, const Camera& cam, Box3 box, const HotspotPlan& branch) {
  for (const PictureRect& r : ProjectBox(cam, box.min, box.max)) {
    HotspotPlan h = branch;
    h.left = r.left, h.top = r.top, h.right = r.right, h.bottom = r.bottom;
    node.hotspots.push_back(h);
  }
}

// The way back from a panorama node: the lower part of the view behind the player.
void AddBackArea(NodePlan& node, const Camera& cam, int column, int halfWidth, const HotspotPlan& branch) {
  HotspotPlan h = branch;
  h.cursor = kBackwards;
  const int w = cam.width;
  const int left = column - halfWidth, right = column + halfWidth;
  h.top = 470, h.bottom = 769;
  if (left < 0) {
    h.left = left + w, h.right = w - 1;
    node.hotspots.push_back(h);
    h.left = 0, h.right = right;
  } else if (right >= w) {
    h.left = left, h.right = w - 1;
    node.hotspots.push_back(h);
    h.left = 0, h.right = right - w;
  } else {
    h.left = left, h.right = right;
  }
  node.hotspots.push_back(h);
}

// The way back from a fixed node or a puzzle: the band along the bottom of the view, below anything the node's
// puzzle takes clicks on (hotspots are tested before the puzzle).
void AddBottomBand(NodePlan& node, const HotspotPlan& branch, int top = 712) {
  HotspotPlan h = branch;
  h.cursor = kBackwards;
  h.left = 0, h.right = 1024, h.top = top, h.bottom = 769;
  node.hotspots.push_back(h);
}

HotspotPlan Go(uint32_t node, uint32_t view, const char* sound = "footsteps.wav") {
  HotspotPlan h;
  h.passNode = node, h.passView = view, h.passSound = sound;
  h.failNode = node, h.failView = view;
  return h;
}

HotspotPlan Fade(const char* file, uint32_t node, uint32_t view, const char* sound = "footsteps.wav") {
  HotspotPlan h = Go(node, view, sound);
  h.passFile = file;
  h.failFile = file;
  return h;
}

PixelBuffer TextBlock(int w, int h, const std::vector<std::string>& lines, int size, const char* font) {
  PixelBuffer px = Canvas(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  const float step = static_cast<float>(h) / static_cast<float>(lines.size() + 1);
  for (size_t i = 0; i < lines.size(); ++i)
    DrawText(px, font, size, lines[i], w / 2.0f, step * static_cast<float>(i + 1), Rgba{1, 1, 1, 1}, true);
  return px;
}

Material Mat(Pattern p, uint32_t rgb, float scale = 1.0f, float shine = 0.0f) {
  Material m;
  m.pattern = p;
  m.colour = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
  m.scale = scale;
  m.shine = shine;
  return m;
}

Material Glow(V3 emission) {
  Material m = Mat(Pattern::Plain, 0x000000);
  m.emission = emission;
  return m;
}

// ---- The domed chamber where the player wakes -------------------------------------------------------------

constexpr Box3 kDoor{{-1.5f, 0, 6.3f}, {1.5f, 3.6f, 7.2f}};
constexpr Box3 kKeypad{{1.75f, 1.2f, 6.42f}, {2.35f, 2.0f, 6.6f}};
constexpr Box3 kTablet{{5.0f, 0, -0.95f}, {5.6f, 2.7f, 0.95f}};
constexpr Box3 kPegTable{{-5.5f, 0, -0.9f}, {-3.7f, 1.0f, 0.9f}};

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
  for (float x : {-4.6f, 4.6f}) {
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
  const int beyond = s.AddMaterial(Glow({2.4f, 2.1f, 1.6f}));
  const int flame = s.AddMaterial(Glow({3.0f, 1.6f, 0.5f}));
  s.Box({-1.6f, 0, 7.2f}, {1.6f, 3.6f, 16.4f}, wall, 0, true);
  s.Plane(0.002f, floor);
  s.Box({-1.1f, 0, 7.2f}, {1.1f, 3.0f, 7.35f}, wood, 2);  // the back of the keypad door
  s.Box({-1.1f, 0.7f, 7.35f}, {1.1f, 0.85f, 7.4f}, metal, 2);
  s.Box({-1.2f, 0, 16.25f}, {1.2f, 3.0f, 16.39f}, beyond, 6);  // daylight from the hall beyond
  s.objects.push_back({Shape::Sphere, {1.5f, 2.4f, 11.5f}, {0.1f, 0, 0}, flame, false, 0, false});
  s.lights.push_back({{1.3f, 2.5f, 11.5f}, {2.2f, 1.3f, 0.6f}, 0.1f, false});
  s.lights.push_back({{0, 2.2f, 15.6f}, {2.2f, 2.0f, 1.6f}, 0.6f, false});
  s.ambient = {0.06f, 0.055f, 0.05f};
  return s;
}

bool AncientRoom(Builder& b) {
  PixelBuffer inscription = TextBlock(
      900, 820,
      {"THE CIRCLE KEEPS", "ITS MEASURE", "", "three  one  four  one", "five  nine  two", "", "speak it to the door"},
      64, velmora::kSerifBoldFont);
  const Scene chamber = ChamberScene(inscription);
  LocationPlan loc{"AncientRoom.X", "chamber.wav", {}};
  bool ok = true;

  {  // 7: the middle of the chamber, where the player wakes facing the door
    Camera cam{{0, 1.6f, 0}, 0, 2048, 512};
    NodePlan n{"chamber_7.jpg", 7, 0, {}};
    AddHotspots(n, cam, kKeypad, Go(1, 512));
    AddHotspots(n, cam, kDoor, Go(1, 512));
    AddHotspots(n, cam, kTablet, Go(5, 512));
    AddHotspots(n, cam, kPegTable, Go(4, 512));
    ok &= b.Picture(n.panorama, chamber, cam);
    loc.nodes.push_back(n);
  }
  {  // 1: before the door, keypad at hand
    Camera cam{{0, 1.6f, 4.3f}, 0, 2048, 512};
    NodePlan n{"chamber_1.jpg", 1, 0, {}};
    AddHotspots(n, cam, kKeypad, Go(2, 512, ""));
    HotspotPlan door = Go(3, 1019, "creak.wav");
    door.passDelay = 1200;  // the old door takes a moment
    door.failSound = "lockeddoor.wav";
    door.failNode = 1;
    door.rules.push_back({0, kDialSolved, 1});
    AddHotspots(n, cam, {{-1.1f, 0, 6.55f}, {1.1f, 3.0f, 6.95f}}, door);
    AddBackArea(n, cam, 1536, 380, Go(7, 1536));
    // Turning back towards the sides of the chamber from the door.
    HotspotPlan west = Go(7, 0), east = Go(7, 1024);
    west.cursor = 1, east.cursor = 2;
    west.left = 40, west.right = 260, west.top = 520, west.bottom = 769;
    east.left = 764, east.right = 984, east.top = 520, east.bottom = 769;
    n.hotspots.push_back(west);
    n.hotspots.push_back(east);
    ok &= b.Picture(n.panorama, chamber, cam);
    loc.nodes.push_back(n);
  }
  {  // 5: close to the tablet
    Camera cam{{3.25f, 1.85f, 0}, kPi / 2, 2048, 512, true, 56.0f, -0.02f};
    NodePlan n{"chamber_5_tablet.jpg", 5, 1, {}};
    AddBottomBand(n, Go(7, 1024));
    ok &= b.Picture(n.panorama, chamber, cam);
    loc.nodes.push_back(n);
  }
  {  // 2: the keypad
    NodePlan n{"chamber_2_keypad.jpg", 2, 2, {}};
    AddBottomBand(n, Go(1, 512, ""));
    ok &= b.SaveJpg(n.panorama, DialBoard());
    loc.nodes.push_back(n);
  }
  {  // 4: the peg board
    NodePlan n{"chamber_4_pegs.jpg", 4, 3, {}};
    HotspotPlan back = Go(7, 0, "");
    back.cursor = kBackwards;
    AddBottomBand(n, back, 716);                                        // the lowest holes take clicks down to row 714
    back.left = 0, back.right = 100, back.top = 90, back.bottom = 769;  // below the menu row
    n.hotspots.push_back(back);
    back.left = 896, back.right = 1024;
    n.hotspots.push_back(back);
    ok &= b.SaveJpg(n.panorama, PegBoard());
    loc.nodes.push_back(n);
  }
  {  // 3: beyond the door, a passage towards daylight
    const Scene corridor = CorridorScene();
    Camera cam{{0, 1.6f, 9.0f}, 0, 2048, 1019};
    NodePlan n{"passage_3.jpg", 3, 0, {}};
    AddHotspots(n, cam, {{-1.2f, 0, 16.2f}, {1.2f, 3.0f, 16.4f}}, Fade("GreatHall.X", 1, 512));
    HotspotPlan back = Go(1, 1536, "creak.wav");
    back.cursor = kBackwards;
    AddHotspots(n, cam, {{-1.1f, 0, 7.2f}, {1.1f, 3.0f, 7.4f}}, back);
    ok &= b.Picture(n.panorama, corridor, cam);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

// ---- The pillared hall of the three fires ----------------------------------------------------------------

const V3 kBrazier[3] = {{-3.0f, 0, 19.0f}, {0, 0, 20.0f}, {3.0f, 0, 19.0f}};
constexpr Box3 kSealDoor{{-2.3f, 0, 23.4f}, {2.3f, 5.2f, 24.0f}};
constexpr Box3 kCounterPanel{{-7.99f, 1.0f, 5.0f}, {-7.8f, 2.6f, 6.8f}};
constexpr Box3 kNumberPanel{{7.8f, 1.0f, 5.0f}, {7.99f, 2.6f, 6.8f}};
constexpr Box3 kMemoryPanel{{7.8f, 1.0f, 14.0f}, {7.99f, 2.6f, 15.8f}};

Box3 BrazierBox(int k) {
  const V3 c = kBrazier[k];
  return {{c.x - 0.5f, 0, c.z - 0.5f}, {c.x + 0.5f, 1.35f, c.z + 0.5f}};
}

struct HallDecals {
  PixelBuffer counters, runes, grid, seals;
};

Material Panel(const PixelBuffer& decal, Box3 box, V3 normal) {
  Material m = Mat(Pattern::Wood, 0x5A3A22, 0.6f);
  m.decal = &decal;
  const float face = normal.x > 0 ? box.max.x : box.min.x;
  m.decalMin = {face, box.min.y + 0.1f, box.min.z + 0.1f};
  m.decalMax = {face, box.max.y - 0.1f, box.max.z - 0.1f};
  m.decalNormal = normal;
  m.decalInk = {0.9f, 0.8f, 0.55f};
  return m;
}

Scene HallScene(const HallDecals& d, int litMask) {
  Scene s;
  const int floor = s.AddMaterial(Mat(Pattern::Tiles, 0x8C8272, 1.2f));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xB09A7C, 1.1f));
  const int stone = s.AddMaterial(Mat(Pattern::Stone, 0xBCAA8C, 0.8f));
  const int dark = s.AddMaterial(Mat(Pattern::Stone, 0x5E574E));
  const int bronze = s.AddMaterial(Mat(Pattern::Bronze, 0x9A6A2A, 0.4f, 0.8f));
  const int gold = s.AddMaterial(Mat(Pattern::Gold, 0xD8B050, 0.4f, 1.0f));
  const int window = s.AddMaterial(Glow({1.5f, 1.6f, 1.75f}));
  Material fire = Glow({3.2f, 0, 0});
  fire.pattern = Pattern::Flame;
  fire.scale = 0.3f;
  fire.decalMin = {0, 1.2f, 0}, fire.decalMax = {0, 1.95f, 0};  // the flame's height range
  const int flame = s.AddMaterial(fire);
  const int arch = s.AddMaterial(Mat(Pattern::Plain, 0x14110E));
  Material door = Mat(Pattern::Metal, 0x4A3A2C, 0.5f, 0.4f);
  door.decal = &d.seals;
  door.decalMin = {-1.75f, 0.3f, 23.5f}, door.decalMax = {1.75f, 3.3f, 23.5f}, door.decalNormal = {0, 0, -1};
  door.decalInk = {0.95f, 0.82f, 0.5f};
  const int doorMat = s.AddMaterial(door);
  const int counterMat = s.AddMaterial(Panel(d.counters, kCounterPanel, {1, 0, 0}));
  const int numberMat = s.AddMaterial(Panel(d.runes, kNumberPanel, {-1, 0, 0}));
  const int memoryMat = s.AddMaterial(Panel(d.grid, kMemoryPanel, {-1, 0, 0}));

  s.Box({-8, 0, 0}, {8, 7.5f, 24}, wall, 0, true);
  s.Plane(0.002f, floor);
  for (float x : {-5.0f, 5.0f})
    for (float z : {4.0f, 8.0f, 12.0f, 16.0f, 20.0f}) {
      s.Cylinder({x, 0, z}, 0.5f, 0.4f, dark);
      s.Cylinder({x, 0.4f, z}, 0.42f, 7.1f, stone);
    }
  for (float x : {-7.99f, 7.9f})
    for (float z : {3.0f, 9.5f, 16.0f})
      s.objects.push_back({Shape::Box, {x, 4.2f, z}, {x + 0.09f, 6.4f, z + 1.6f}, window, false, 0, false});
  s.Box({-1.3f, 0, 0.01f}, {1.3f, 3.2f, 0.12f}, arch, 7);
  // The great door and its three seals.
  s.Box({-2.3f, 0, 23.6f}, {-1.8f, 5.2f, 24}, dark, 8);
  s.Box({1.8f, 0, 23.6f}, {2.3f, 5.2f, 24}, dark, 8);
  s.Box({-2.3f, 4.6f, 23.6f}, {2.3f, 5.2f, 24}, dark, 8);
  s.Box({-1.8f, 0, 23.5f}, {1.8f, 4.6f, 23.7f}, doorMat, 8);
  for (int k = 0; k < 3; ++k) s.Sphere({-1.0f + k, 3.9f, 23.5f}, 0.26f, (litMask >> k) & 1 ? gold : bronze, 8);
  // The three braziers.
  for (int k = 0; k < 3; ++k) {
    const V3 c = kBrazier[k];
    s.Cylinder({c.x, 0, c.z}, 0.28f, 0.08f, bronze, 10 + k);
    s.Cylinder({c.x, 0, c.z}, 0.1f, 1.0f, bronze, 10 + k);
    s.Cone({c.x, 1.0f, c.z}, 0.18f, 0.32f, 0.46f, bronze, 10 + k);
    if ((litMask >> k) & 1) {
      // Three tongues of fire, the middle one tallest.
      s.objects.push_back({Shape::Cone, {c.x, 1.22f, c.z}, {0.3f, 0.7f, 0.02f}, flame, false, 10 + k, false});
      s.objects.push_back(
          {Shape::Cone, {c.x - 0.17f, 1.22f, c.z + 0.05f}, {0.16f, 0.42f, 0.01f}, flame, false, 10 + k, false});
      s.objects.push_back(
          {Shape::Cone, {c.x + 0.15f, 1.22f, c.z - 0.06f}, {0.15f, 0.36f, 0.01f}, flame, false, 10 + k, false});
      s.lights.push_back({{c.x, 2.05f, c.z - 0.2f}, {3.6f, 1.8f, 0.6f}, 0.25f, false});
    }
  }
  s.Box(kCounterPanel.min, kCounterPanel.max, counterMat, 20);
  s.Box(kNumberPanel.min, kNumberPanel.max, numberMat, 21);
  s.Box(kMemoryPanel.min, kMemoryPanel.max, memoryMat, 22);
  s.lights.push_back({{-0.55f, 0.6f, 0.35f}, {1.9f, 1.75f, 1.5f}, 0.012f, true});  // sun through the high windows
  s.lights.push_back({{0, 6.5f, 12.0f}, {1.2f, 1.15f, 1.05f}, 1.5f, false});
  s.ambient = {0.13f, 0.125f, 0.12f};
  s.exposure = 1.05f;
  return s;
}

HallDecals MakeHallDecals() {
  HallDecals d;
  d.counters = Canvas(320, 320);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if ((i + j) % 2) FillRect(d.counters, 16 + 36 * j, 16 + 36 * i, 52 + 36 * j, 52 + 36 * i, Rgba{1, 1, 1, 1});
  d.runes = TextBlock(320, 320, {"1 2 3 4 5", "? ? ? ?"}, 44, velmora::kSerifBoldFont);
  d.grid = Canvas(320, 320);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      FillRect(d.grid, 24 + 72 * j, 24 + 72 * i, 80 + 72 * j, 80 + 72 * i, Rgba{1, 1, 1, 0.85f});
  d.seals =
      TextBlock(900, 770, {"COUNTERS   NUMBERS   MEMORY", "kindle the three fires", "each in its turn", "", "", ""}, 44,
                velmora::kSerifBoldFont);
  return d;
}

bool GreatHall(Builder& b) {
  const HallDecals decals = MakeHallDecals();
  LocationPlan loc{"GreatHall.X", "hall.wav", {}};
  bool ok = true;
  const Scene cold = HallScene(decals, 0);

  {  // 1: the entrance from the passage
    Camera cam{{0, 1.6f, 2.5f}, 0, 2048, 512};
    NodePlan n{"hall_1.jpg", 1, 0, {}};
    AddHotspots(n, cam, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, cam, kNumberPanel, Go(15, 512, ""));
    HotspotPlan back = Fade("AncientRoom.X", 3, 2043);
    back.cursor = kBackwards;
    AddHotspots(n, cam, {{-1.3f, 0, 0}, {1.3f, 3.2f, 0.2f}}, back);
    AddHotspots(n, cam, {{-2.5f, 0, 9.0f}, {2.5f, 2.2f, 14.0f}}, Go(6, 5300));
    ok &= b.Picture(n.panorama, cold, cam);
    loc.nodes.push_back(n);
  }
  {  // 6: the middle of the hall, facing the fires; every puzzle returns here
    Camera cam{{0, 1.6f, 11.5f}, 0, 5400, 5300};
    NodePlan n{"hall_6.jpg", 6, 0, {}};
    for (int k = 0; k < 3; ++k) {
      HotspotPlan look = Go(21 + static_cast<uint32_t>(k), 512, "");
      look.failNode = 11 + static_cast<uint32_t>(k);
      look.rules.push_back({0, velmora::story::kFireLit[k], 1});  // lit already?
      AddHotspots(n, cam, BrazierBox(k), look);
    }
    HotspotPlan door = Fade("Sanctum.X", 1, 512, assets::kDoorSound);
    door.passDelay = 1500;
    door.failFile = "";
    door.failNode = 24;
    door.failSound = "lockeddoor.wav";
    door.rules.push_back({0, 10, 1});
    AddHotspots(n, cam, kSealDoor, door);
    AddHotspots(n, cam, kMemoryPanel, Go(16, 512, ""));
    AddHotspots(n, cam, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, cam, kNumberPanel, Go(15, 512, ""));
    AddBackArea(n, cam, 5300 - 2700, 500, Go(1, 1536));
    ok &= b.Picture(n.panorama, cold, cam);
    loc.nodes.push_back(n);
  }
  // The braziers up close: cold (11..13), where a solved puzzle's fire can be kindled, and lit (21..23).
  const uint32_t solvedFlag[3] = {kCounterSolved, kNumberSolved, kMemorySolved};
  for (int k = 0; k < 3; ++k) {
    const V3 c = kBrazier[k];
    Camera cam{{c.x, 1.95f, c.z - 1.7f}, 0, 2048, 512, true, 56.0f, -0.32f};
    NodePlan coldNode{"hall_brazier_" + std::to_string(k + 1) + "_cold.jpg", 11u + static_cast<uint32_t>(k), 1, {}};
    HotspotPlan kindle = Go(21u + static_cast<uint32_t>(k), 512, "kindle.wav");
    kindle.failNode = coldNode.id;
    kindle.failSound = assets::kCycleSound;
    kindle.rules.push_back({0, solvedFlag[k], 1});
    kindle.rules.push_back({1, velmora::story::kFireLit[k], 1});
    const uint32_t nextStage[2] = {velmora::story::kNumberStage, velmora::story::kMemoryStage};
    if (k < 2) kindle.rules.push_back({1, kStage, nextStage[k]});  // the next puzzle's turn
    AddHotspots(coldNode, cam, BrazierBox(k), kindle);
    AddBottomBand(coldNode, Go(6, 5300, ""));
    ok &= b.Picture(coldNode.panorama, cold, cam);
    loc.nodes.push_back(coldNode);

    const Scene lit = HallScene(decals, 1 << k);
    NodePlan litNode{"hall_brazier_" + std::to_string(k + 1) + "_lit.jpg", 21u + static_cast<uint32_t>(k), 1, {}};
    AddBottomBand(litNode, Go(6, 5300, ""));
    ok &= b.Picture(litNode.panorama, lit, cam);
    loc.nodes.push_back(litNode);
  }
  {  // 24: the great door with its three seals
    Camera cam{{0, 2.3f, 19.8f}, 0, 2048, 512, true, 64.0f, 0.16f};
    NodePlan n{"hall_door.jpg", 24, 1, {}};
    AddBottomBand(n, Go(6, 5300, ""));
    ok &= b.Picture(n.panorama, cold, cam);
    loc.nodes.push_back(n);
  }
  struct PuzzleNode {
    uint32_t id, type;
    const char* picture;
    PixelBuffer (*paint)();
  } const puzzles[3] = {{14, 5, "hall_counters.jpg", CounterBoard},
                        {15, 4, "hall_numbers.jpg", NumberBoard},
                        {16, 6, "hall_memory.jpg", MemoryBoard}};
  for (const PuzzleNode& p : puzzles) {
    NodePlan n{p.picture, p.id, p.type, {}};
    if (p.type == 4) {
      // The number board's button reaches row 745: the way back is the lowest rows and the far sides.
      AddBottomBand(n, Go(6, 5300, ""), 750);
      HotspotPlan side = Go(6, 5300, "");
      side.cursor = kBackwards;
      side.left = 0, side.right = 180, side.top = 90, side.bottom = 769;
      n.hotspots.push_back(side);
      side.left = 860, side.right = 1024;
      n.hotspots.push_back(side);
    } else {
      AddBottomBand(n, Go(6, 5300, ""));
    }
    ok &= b.SaveJpg(n.panorama, p.paint());
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

// ---- The courtyard under the sky, where the ways end ----------------------------------------------------

constexpr Box3 kFountain{{-2.2f, 0, 1.8f}, {2.2f, 2.2f, 6.2f}};
constexpr Box3 kPlaque{{-1.5f, 0.8f, 11.3f}, {1.5f, 2.3f, 11.5f}};
constexpr Box3 kGate{{-1.5f, 0, -11.9f}, {1.5f, 3.2f, -11.3f}};

Scene CourtyardScene(const PixelBuffer& words) {
  Scene s;
  const int grass = s.AddMaterial(Mat(Pattern::Grass, 0x4E7A34, 1.5f));
  const int path = s.AddMaterial(Mat(Pattern::Tiles, 0xA49A88));
  const int wall = s.AddMaterial(Mat(Pattern::Blocks, 0xB8AA90, 1.1f));
  const int stone = s.AddMaterial(Mat(Pattern::Stone, 0xBDB4A2, 0.8f));
  const int water = s.AddMaterial(Mat(Pattern::Water, 0x3A6A8A, 0.5f, 1.2f));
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
  s.Box(kPlaque.min, kPlaque.max, plaqueMat, 32);
  s.lights.push_back({{0.45f, 0.75f, -0.5f}, {2.6f, 2.4f, 2.0f}, 0.01f, true});
  s.ambient = {0.32f, 0.36f, 0.42f};
  s.skyTop = {0.2f, 0.42f, 0.85f};
  s.skyHorizon = {0.78f, 0.86f, 0.95f};
  s.fogColour = {0.7f, 0.78f, 0.88f};
  s.fogDensity = 0.004f;
  s.exposure = 0.95f;
  return s;
}

bool Sanctum(Builder& b) {
  PixelBuffer words = TextBlock(
      900, 420, {"HERE THE WAYS OF VELMORA END", "you have found its heart", "", "thank you for walking its rooms"}, 52,
      velmora::kSerifBoldFont);
  const Scene yard = CourtyardScene(words);
  LocationPlan loc{"Sanctum.X", "courtyard.wav", {}};
  bool ok = true;
  {
    Camera cam{{0, 1.6f, -8.0f}, 0, 2048, 512};
    NodePlan n{"sanctum_1.jpg", 1, 0, {}};
    AddHotspots(n, cam, kFountain, Go(2, 512));
    AddHotspots(n, cam, kGate, Fade("GreatHall.X", 6, 2600, "creak.wav"));
    for (auto& h : n.hotspots)
      if (h.passFile == "GreatHall.X") h.cursor = kBackwards;
    ok &= b.Picture(n.panorama, yard, cam);
    loc.nodes.push_back(n);
  }
  {
    Camera cam{{0, 1.6f, 7.6f}, 0, 2048, 512};
    NodePlan n{"sanctum_2.jpg", 2, 0, {}};
    AddHotspots(n, cam, kPlaque, Go(3, 512, ""));
    AddBackArea(n, cam, 1536, 380, Go(1, 512));
    ok &= b.Picture(n.panorama, yard, cam);
    loc.nodes.push_back(n);
  }
  {
    Camera cam{{0, 1.6f, 9.6f}, 0, 2048, 512, true, 60.0f, 0.0f};
    NodePlan n{"sanctum_3_plaque.jpg", 3, 1, {}};
    AddBottomBand(n, Go(2, 512, ""));
    ok &= b.Picture(n.panorama, yard, cam);
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace

bool GenerateWorld(const std::string& dir, const WorldOptions& options) {
  Builder b(dir, options);
  bool ok = WriteInterfacePictures(dir);
  ok &= WriteSounds(dir);
  ok &= AncientRoom(b);
  ok &= GreatHall(b);
  ok &= Sanctum(b);
  return ok;
}

}  // namespace world
