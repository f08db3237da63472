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

// ---- The pillared hall of the three fires ----------------------------------------------------------------

const V3 kBrazier[3] = {{-3.0f, 0, 19.0f}, {0, 0, 20.0f}, {3.0f, 0, 19.0f}};
constexpr Box3 kSealDoor{{-2.3f, 0, 23.4f}, {2.3f, 5.2f, 24.0f}};
constexpr Box3 kCounterPanel{{-7.99f, 1.0f, 5.0f}, {-7.8f, 2.6f, 6.8f}};
constexpr Box3 kNumberPanel{{7.8f, 1.0f, 5.0f}, {7.99f, 2.6f, 6.8f}};
constexpr Box3 kMemoryPanel{{7.8f, 1.0f, 14.0f}, {7.99f, 2.6f, 15.8f}};

// Round a brazier's flames: where their moving frames are looked for (a little larger than the tongues, which
// it finds).
Box3 FlameBox(int k) {
  const V3 c = kBrazier[k];
  return {{c.x - 0.4f, 1.15f, c.z - 0.4f}, {c.x + 0.4f, 2.05f, c.z + 0.4f}};
}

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
  Material glass = Glow({1.5f, 1.6f, 1.75f});
  glass.pattern = Pattern::Window;
  glass.decalMin = {0, 4.2f, 0}, glass.decalMax = {0, 6.4f, 0};  // the windows' height
  const int window = s.AddMaterial(glass);
  Material fire = Glow({3.2f, 0, 0});
  fire.pattern = Pattern::Flame;
  const int flame = s.AddMaterial(fire);
  Material recess = Mat(Pattern::Blocks, 0x4A3E30, 0.8f);
  recess.emission = {0.16f, 0.11f, 0.06f};  // the passage's lamp, seen from afar
  const int arch = s.AddMaterial(recess);
  Material door = Mat(Pattern::Metal, 0x4A3A2C, 0.5f, 0.4f);
  door.decal = &d.seals;
  // The words stand high on the door, above what the braziers' close-ups see of it.
  door.decalMin = {-1.75f, 2.3f, 23.5f}, door.decalMax = {1.75f, 3.5f, 23.5f}, door.decalNormal = {0, 0, -1};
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
  // The way into the passage: a stone frame around a recess of lamplit blocks.
  s.Box({-1.3f, 0, 0.01f}, {1.3f, 3.2f, 0.12f}, arch, 7);
  s.Box({-1.65f, 0, 0.01f}, {-1.3f, 3.55f, 0.3f}, dark, 7);
  s.Box({1.3f, 0, 0.01f}, {1.65f, 3.55f, 0.3f}, dark, 7);
  s.Box({-1.65f, 3.2f, 0.01f}, {1.65f, 3.55f, 0.3f}, dark, 7);
  // The great door and its three seals.
  s.Box({-2.3f, 0, 23.6f}, {-1.8f, 5.2f, 24}, dark, 8);
  s.Box({1.8f, 0, 23.6f}, {2.3f, 5.2f, 24}, dark, 8);
  s.Box({-2.3f, 4.6f, 23.6f}, {2.3f, 5.2f, 24}, dark, 8);
  s.Box({-1.8f, 0, 23.5f}, {1.8f, 4.6f, 23.7f}, doorMat, 8);
  // A seal glows once its fire burns, so the door shows from across the hall how far the player has come.
  const int ember = s.AddMaterial(Glow({2.6f, 1.5f, 0.45f}));
  for (int k = 0; k < 3; ++k) s.Sphere({-1.0f + k, 3.9f, 23.5f}, 0.26f, (litMask >> k) & 1 ? ember : bronze, 8);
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
  d.seals = TextBlock(900, 310, {"COUNTERS   NUMBERS   MEMORY", "kindle the three fires", "each in its turn"}, 44,
                      velmora::kSerifBoldFont);
  return d;
}

}  // namespace

namespace {

// A picture of the hall as it looks with `lit` fires: the cold hall keeps its old names.
std::string LitName(const char* stem, int lit) {
  return std::string(stem) + (lit == 0 ? "" : "_lit" + std::to_string(lit)) + ".jpg";
}

// The frames of fire `k` in a view of the hall with `lit` fires: each file's own, as the light differs.
std::string FireName(const char* view, int lit, int k) {
  return "fire_" + std::string(view) + "_lit" + std::to_string(lit) + "_" + std::to_string(k + 1) + ".dds";
}

// One hall file: its views show `lit` fires. Lighting the next fire leads, behind a fade, into the next file.
bool HallWithFires(Builder& b, const HallDecals& decals, int lit) {
  LocationPlan loc{HallFile(lit), "hall.wav", {}};
  bool ok = true;
  const Scene scene = HallScene(decals, (1 << lit) - 1);
  const Camera entrance = HallEntranceCamera(), middle = HallMiddleCamera();
  const uint32_t fixedView = Facing(middle, 0);  // 5300: where the boards and the braziers lead back to

  {  // 1: the entrance from the passage
    NodePlan n{LitName("hall_1", lit), 1, NodeType::Panorama, {}, {}};
    AddHotspots(n, entrance, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, entrance, kNumberPanel, Go(15, 512, ""));
    HotspotPlan back = Fade("AncientRoom.X", lit >= 2 ? kPassageEndLate : kPassageEnd, Facing(PassageEndCamera(), kPi));
    back.cursor = kBackwards;
    AddHotspots(n, entrance, {{-1.3f, 0, 0}, {1.3f, 3.2f, 0.2f}}, back);
    AddHotspots(n, entrance, {{-2.5f, 0, 9.0f}, {2.5f, 2.2f, 14.0f}}, Go(6, fixedView));
    for (int k = 0; k < lit; ++k)
      ok &= AddRenderedFlames(b, n, scene, entrance, FlameBox(k), FireName("hall_1", lit, k));
    ok &= b.Picture(n.panorama, scene, entrance);
    loc.nodes.push_back(n);
  }
  {  // 6: the middle of the hall, facing the fires; every puzzle returns here
    NodePlan n{LitName("hall_6", lit), 6, NodeType::Panorama, {}, {}};
    for (int k = 0; k < 3; ++k) {
      // A lit fire's close-up, or the cold one: only the next fire can be cold and kindled in this file.
      const uint32_t litNode = 21 + static_cast<uint32_t>(k), coldNode = 11 + static_cast<uint32_t>(k);
      HotspotPlan look = Go(k < lit ? litNode : coldNode, 512, "");
      if (k == lit) {
        look.passNode = litNode;
        look.rules.push_back({0, velmora::story::kFireLit[k], 1});  // lit already?
      }
      AddHotspots(n, middle, BrazierBox(k), look);
    }
    HotspotPlan door = Fade("Sanctum.X", 1, 512, assets::kDoorSound);
    door.passDelay = 1500;
    door.failFile = "";
    door.failNode = 24;
    door.failSound = assets::kLockedSound;
    door.rules.push_back({0, velmora::story::kFireLit[2], 1});
    AddHotspots(n, middle, kSealDoor, door);
    AddHotspots(n, middle, kMemoryPanel, Go(16, 512, ""));
    AddHotspots(n, middle, kCounterPanel, Go(14, 512, ""));
    AddHotspots(n, middle, kNumberPanel, Go(15, 512, ""));
    AddBackArea(n, middle, kPi, 33, Go(1, Facing(entrance, kPi)));
    for (int k = 0; k < lit; ++k) ok &= AddRenderedFlames(b, n, scene, middle, FlameBox(k), FireName("hall_6", lit, k));
    ok &= b.Picture(n.panorama, scene, middle);
    loc.nodes.push_back(n);
  }
  // The braziers up close: cold (11..13), where a solved puzzle's fire can be kindled, and lit (21..23).
  const uint32_t solvedFlag[3] = {kCounterSolved, kNumberSolved, kMemorySolved};
  for (int k = 0; k < 3; ++k) {
    const V3 c = kBrazier[k];
    Camera cam{{c.x, 1.95f, c.z - 1.7f}, 0, 2048, 512, true, 56.0f, -0.32f};
    const uint32_t coldId = 11u + static_cast<uint32_t>(k), litId = 21u + static_cast<uint32_t>(k);
    if (k >= lit) {
      NodePlan coldNode{"hall_brazier_" + std::to_string(k + 1) + "_cold.jpg", coldId, NodeType::Fixed, {}, {}};
      AddBottomBand(coldNode, Go(6, fixedView, ""));  // first: the way back wins over the brazier along the bottom
      // Only the next fire can be kindled here; a later one answers a click with the same cold sound.
      HotspotPlan kindle = Go(k == lit ? litId : coldId, 512, "kindle.wav");
      kindle.failNode = coldId;
      kindle.failSound = assets::kCycleSound;
      kindle.rules.push_back({0, solvedFlag[k], 1});
      if (k == lit) {
        kindle.rules.push_back({1, velmora::story::kFireLit[k], 1});
        const uint32_t nextStage[2] = {velmora::story::kNumberStage, velmora::story::kMemoryStage};
        if (k < 2) kindle.rules.push_back({1, kStage, nextStage[k]});  // the next puzzle's turn
      } else {
        kindle.passSound = assets::kCycleSound;
      }
      AddHotspots(coldNode, cam, BrazierBox(k), kindle);
      if (lit == 0) ok &= b.Picture(coldNode.panorama, scene, cam);  // drawn once, in the cold hall's file
      loc.nodes.push_back(coldNode);
    }
    if (k <= lit) {
      NodePlan litNode{"hall_brazier_" + std::to_string(k + 1) + "_lit.jpg", litId, NodeType::Fixed, {}, {}};
      if (k == lit) {
        // Just kindled: back into the hall that shows it.
        HotspotPlan back = Fade(HallFile(lit + 1).c_str(), 6, fixedView, "");
        back.failFile = "";
        back.rules.push_back({0, velmora::story::kFireLit[k], 1});
        AddBottomBand(litNode, back);
      } else {
        AddBottomBand(litNode, Go(6, fixedView, ""));
      }
      // Drawn once, in the file where the fire is kindled, with only its own fire burning; later files name it.
      const Scene closeUp = HallScene(decals, 1 << k);
      ok &= AddRenderedFlames(b, litNode, closeUp, cam, FlameBox(k), "fire_brazier_" + std::to_string(k + 1) + ".dds",
                              k == lit);
      if (k == lit) ok &= b.Picture(litNode.panorama, closeUp, cam);
      loc.nodes.push_back(litNode);
    }
  }
  {  // 24: the great door with its three seals
    Camera cam{{0, 2.3f, 19.8f}, 0, 2048, 512, true, 64.0f, 0.16f};
    NodePlan n{LitName("hall_door", lit), 24, NodeType::Fixed, {}, {}};
    AddBottomBand(n, Go(6, fixedView, ""));
    ok &= b.Picture(n.panorama, scene, cam);
    loc.nodes.push_back(n);
  }
  struct PuzzleNode {
    uint32_t id;
    NodeType type;
    const char* picture;
    PixelBuffer (*paint)();
  } const puzzles[3] = {{14, NodeType::Counters, "hall_counters.jpg", CounterBoard},
                        {15, NodeType::Numbers, "hall_numbers.jpg", NumberBoard},
                        {16, NodeType::MemorySquares, "hall_memory.jpg", MemoryBoard}};
  for (const PuzzleNode& p : puzzles) {
    NodePlan n{p.picture, p.id, p.type, {}, {}};
    if (p.type == NodeType::Numbers) {
      // A finished game ends with a press anywhere on the board, and hotspots are tested first: the way back is
      // its own labelled button beside the board, never a band around it.
      HotspotPlan back = Go(6, fixedView, "");
      back.cursor = kBackwards;
      back.left = velmora::layout::kNumberBackLeft, back.right = velmora::layout::kNumberBackRight;
      back.top = velmora::layout::kNumberBackTop, back.bottom = velmora::layout::kNumberBackBottom;
      n.hotspots.push_back(back);
    } else {
      AddBottomBand(n, Go(6, fixedView, ""), p.type == NodeType::Counters ? kCounterBandTop : kBackBandTop);
    }
    if (lit == 0) ok &= b.SaveJpg(n.panorama, p.paint());
    loc.nodes.push_back(n);
  }
  return ok && WriteLocationFile(b.Dir(), loc);
}

}  // namespace

bool GreatHall(Builder& b) {
  const HallDecals decals = MakeHallDecals();
  bool ok = true;
  for (int lit = 0; lit <= 3; ++lit) ok &= HallWithFires(b, decals, lit);
  return ok;
}

}  // namespace world
