#include "TestSupport.h"
#include "app/Game.h"
#include "doubles/HeadlessPlatform.h"
#include "ui/OptionsScreen.h"
#include "ui/SaveLoadScreen.h"

namespace velmora {
namespace {

using test::DeviceFixture;
using test::TempDir;

// The game keeps working through raw pointers to the device and the platform, so both are set up
// before it and outlive it. Members die in reverse order: first the game, then the working
// directory's scope, and the folder last.
struct GameFixture : DeviceFixture {
  HeadlessPlatform platform;
  TempDir dir;
  std::unique_ptr<test::ScopedCwd> cwd;
  std::unique_ptr<Game> game;
  GameFixture() {
    // One opaque white picture for each cursor file, written before any test calls Load, which
    // already shows the neutral cursor.
    for (const CursorFile& c : kCursorFiles)
      test::WriteDdsArgb(dir.File(c.file), 128, 128, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    cwd = std::make_unique<test::ScopedCwd>(dir.path);
    game = std::make_unique<Game>(device.get(), nullptr, &platform);
  }
};

TEST(GameTest, FreshGameHasTheNineStartFlagsInOrder) {
  GameFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  std::vector<std::pair<uint32_t, uint32_t>> flags;
  for (const GameFlag& g : *f.game->Flags()) flags.emplace_back(g.id, g.value);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                                         {7, 1}, {8, 0}, {9, 0}, {10, 0}};
  EXPECT_EQ(flags, expected);
  // A local copy, so the game's own flags stay as they were. Id 12 is new and makes the nine flags
  // ten; id 5 exists already, so setting it changes the value and adds no entry.
  GameFlags g = *f.game->Flags();
  g.Set(12, 1);
  g.Set(5, 3);
  EXPECT_EQ(g.Find(5)->value, 3u);
  EXPECT_EQ(g.Size(), 10u);
  EXPECT_EQ(g.Find(99), nullptr);
}

TEST(GameTest, StartsWithNeutralAtTheTopLeftAndTheCursorFollowsThePointer) {
  GameFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  MouseDevice* mouse = f.game->Mouse();
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->CursorId(), CursorNeutral);
  EXPECT_TRUE(mouse->IsCursorShown());
  EXPECT_EQ(f.device->CursorX(), 0);
  EXPECT_EQ(f.device->CursorY(), 0);
  // Move takes a distance, not a position; from the start at (0, 0) the two are the same.
  f.platform.mouse.Move(200, 150);
  f.game->Update(timeGetTime());
  EXPECT_EQ(f.device->CursorX(), 200);
  EXPECT_EQ(f.device->CursorY(), 150);
}

// Load gives up at the first part it cannot make, and what comes after stays null. Without a
// platform that is the mouse, and so the menu too; without a device not even the flags exist.
// Update and Draw must still be harmless to call.
TEST(GameTest, PartlyBuiltGameNeitherUpdatesNorDraws) {
  DeviceFixture f;
  Game noMouse(f.device.get(), nullptr, nullptr);
  noMouse.Load(kStartFile, kStartNode, kStartView);
  EXPECT_EQ(noMouse.Mouse(), nullptr);
  EXPECT_EQ(noMouse.Menu(), nullptr);  // the load stopped where the mouse could not be made
  const uint32_t drawn = f.device->DrawCalls();
  noMouse.Update(1000);
  noMouse.Draw(1000);
  EXPECT_EQ(f.device->DrawCalls(), drawn);
  Game noDevice(nullptr, nullptr, nullptr);
  noDevice.Load(kStartFile, kStartNode, kStartView);
  EXPECT_EQ(noDevice.Flags(), nullptr);
}

}  // namespace
}  // namespace velmora

#include <fstream>

#include "save/SaveGame.h"
#include "system/Files.h"
#include "xformat/XFile.h"

namespace velmora {
namespace {

// Each panorama column has its own number as its colour, so a pixel read back tells which column
// was drawn there: column 588 shows as 0x00024C. The bare file names land in the temporary folder
// only because the base constructor has already switched to it.
struct WorldFixture : GameFixture {
  WorldFixture() {
    test::WriteDdsArgb("pano.dds", 2048, 770, [](uint32_t x, uint32_t) { return 0xFF000000u | x; });
    std::ofstream("AncientRoom.X") << "xof 0303txt 0032\n"
                                   << LocationTemplatesText()
                                   << "LocationRecord { \"AncientRoom.X\"; \"\";\n NodeRecord { \"pano.dds\"; 7; 0; }\n"
                                      " NodeRecord { \"pano.dds\"; 3; 0; }\n}\n";
  }
};

TEST(GameTest, SavesTheTruncatedViewAndLoadsItBack) {
  WorldFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  // The fraction tells truncating from rounding: 512.9 must be saved as 512, where rounding would
  // give 513.
  f.game->GetLocation()->View()->SetPosition(512.9f);
  f.game->Flags()->Set(4, 1);
  ASSERT_TRUE(f.game->SaveToSlot("SAVEGAME00.X"));

  XTemplateRegistry none;
  auto saved = ReadXFromFile("SAVEGAME00.X", none);
  ASSERT_TRUE(saved && saved->ok);
  uint32_t look = 0, camera = 0;
  EXPECT_TRUE(saved->objects[0]->GetDWord("LookAtPos", look));
  EXPECT_TRUE(saved->objects[0]->GetDWord("CameraID", camera));
  EXPECT_EQ(look, 512u);
  EXPECT_EQ(camera, 7u);

  // Node, view and flag are all moved away from the saved values, so the checks below pass only if
  // the load restores them.
  f.game->GetLocation()->GoToNode(3, 100);
  f.game->Flags()->Set(4, 0);
  // The name is in lower case while the file was saved in upper case: finding a slot ignores case.
  EXPECT_TRUE(f.game->LoadFromSlot("savegame00.x"));
  EXPECT_EQ(f.game->GetLocation()->File()->CurrentNode()->Record()->NodeID, 7u);
  EXPECT_EQ(f.game->GetLocation()->View()->Position(), 512.0f);
  EXPECT_EQ(f.game->Flags()->Find(4)->value, 1u);
}

TEST(GameTest, F5SwitchesThePanoramasBetweenFlatAndPerspective) {
  WorldFixture f;
  f.game->SetProjection(Projection::Perspective);  // as the command line sets it, before the start
  f.game->Load(kStartFile, kStartNode, kStartView);
  EXPECT_EQ(f.game->GetLocation()->GetProjection(), Projection::Perspective);
  // OnKey carries no time, so this update supplies the 3000 at which the notice is read below.
  f.game->Update(3000);
  f.game->OnKey(VK_F5);
  EXPECT_EQ(f.game->GetLocation()->GetProjection(), Projection::Flat);
  EXPECT_EQ(f.game->GetLocation()->View()->GetProjection(), Projection::Flat);
  EXPECT_EQ(f.game->GetNotice()->Text(3000), "Flat view");  // said on the frame
  f.game->OnKey(0x75);                                      // F6: nothing
  EXPECT_EQ(f.game->GetLocation()->GetProjection(), Projection::Flat);
  std::vector<Projection> told;
  // Registered after the first switch, so the list must hold the second one alone.
  f.game->OnProjectionSwitched([&told](Projection now) { told.push_back(now); });
  f.game->OnKey(VK_F5);
  EXPECT_EQ(f.game->GetLocation()->View()->GetProjection(), Projection::Perspective);
  EXPECT_EQ(told, std::vector<Projection>{Projection::Perspective});  // to be remembered
}

TEST(GameTest, MenuRowOpensScreensThatSaveAndLoad) {
  WorldFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  // Move, press and release each get their own update, since the game sees only the button's state
  // at each one; a press and release between two updates would go unseen.
  auto click = [&f](int32_t x, int32_t y) {
    f.platform.mouse.Move(x - f.game->Mouse()->X(), y - f.game->Mouse()->Y());
    f.game->Update(timeGetTime());
    f.platform.mouse.Press();
    f.game->Update(timeGetTime());
    f.platform.mouse.Release();
    f.game->Update(timeGetTime());
    f.device->BeginScene();
    f.game->Draw(timeGetTime());
    f.device->EndScene();
  };
  click(64, 10);  // x 64 opens the load screen
  EXPECT_TRUE(f.game->ScreenOpen());
  click(300, 300);  // on no slot but inside the panel: stays
  EXPECT_TRUE(f.game->ScreenOpen());
  click(100, 10);   // Save replaces it with a save screen
  click(500, 520);  // slot 2
  EXPECT_FALSE(f.game->ScreenOpen());
  EXPECT_FALSE(FindFileNoCase("SAVEGAME02.X").empty());

  f.game->GetLocation()->GoToNode(3, 100);
  f.game->Flags()->Set(9, 4);
  click(10, 10);
  click(500, 520);  // load slot 2
  EXPECT_FALSE(f.game->ScreenOpen());
  EXPECT_EQ(f.game->GetLocation()->File()->CurrentNode()->Record()->NodeID, 7u);
  EXPECT_EQ(f.game->Flags()->Find(9)->value, 0u);

  click(321, 10);  // outside every zone
  EXPECT_FALSE(f.game->ScreenOpen());
  click(150, 10);  // about
  EXPECT_TRUE(f.game->ScreenOpen());
  const float view = f.game->GetLocation()->View()->Position();
  // x 50 lies in the left turn zone, so the view would move if the location still heard the
  // pointer.
  click(50, 400);  // while a screen is open the view does not turn; the press closes the about screen
  EXPECT_EQ(f.game->GetLocation()->View()->Position(), view);
  EXPECT_FALSE(f.game->ScreenOpen());
}

// A step of the game as the shell runs it: one update, then one drawn frame.
void Step(WorldFixture& f) {
  f.game->Update(timeGetTime());
  f.device->BeginScene();
  f.game->Draw(timeGetTime());
  f.device->EndScene();
}

// Turns a screen position into the relative move the platform takes, then runs one step. The
// button keeps its state, so calling this while it is pressed is a drag.
void PointAt(WorldFixture& f, int32_t x, int32_t y) {
  f.platform.mouse.Move(x - f.game->Mouse()->X(), y - f.game->Mouse()->Y());
  Step(f);
}

enum class Opened { Nothing, Load, Save, About, Exit, Options, Other };

Opened WhatIsOpen(Game& game) {
  Screen* s = game.Screen();
  if (s == nullptr) return Opened::Nothing;
  if (auto* sl = dynamic_cast<SaveLoadScreen*>(s))
    return sl->Mode() == SaveLoadScreen::kLoadMode ? Opened::Load : Opened::Save;
  if (dynamic_cast<AboutScreen*>(s) != nullptr) return Opened::About;
  if (dynamic_cast<ExitScreen*>(s) != nullptr) return Opened::Exit;
  if (dynamic_cast<OptionsScreen*>(s) != nullptr) return Opened::Options;
  return Opened::Other;  // a screen, but none of these: never taken for no screen
}

TEST(GameTest, APressOpensTheButtonTheMenuShowsUnderThePointer) {
  struct Case {
    int32_t x, y;
    Opened opens;
  } const cases[] = {
      {0, 10, Opened::Load},      {63, 10, Opened::Load},     {64, 10, Opened::Save},     {127, 10, Opened::Save},
      {128, 10, Opened::About},   {191, 10, Opened::About},   {192, 10, Opened::Exit},    {255, 10, Opened::Exit},
      {256, 10, Opened::Options}, {319, 10, Opened::Options}, {320, 10, Opened::Nothing}, {100, 63, Opened::Save},
      {100, 64, Opened::Nothing},
  };
  for (const Case& c : cases) {
    WorldFixture f;
    test::ManualClock clock;
    f.game->Load(kStartFile, kStartNode, kStartView);
    PointAt(f, c.x, c.y);
    clock.Advance(1001);  // the menu's cover has faded away
    Step(f);
    f.platform.mouse.Press();
    Step(f);
    EXPECT_EQ(WhatIsOpen(*f.game), c.opens) << "press at (" << c.x << ", " << c.y << ")";
    if (c.y < 50 && c.opens != Opened::Nothing) {
      const MenuButton* hot = f.game->Menu()->HotButton();
      ASSERT_NE(hot, nullptr);
      EXPECT_EQ(static_cast<int>(hot->Position().x) / 64, c.x / 64);  // the highlight agrees
    }
  }
}

TEST(GameTest, AHeldButtonOpensOneScreenAndTheLocationHearsNothingWhileItIsOpen) {
  WorldFixture f;
  test::ManualClock clock;
  f.game->Load(kStartFile, kStartNode, kStartView);
  PointAt(f, 100, 10);
  f.platform.mouse.Press();
  Step(f);
  // Kept to show at the end that the very same screen is still open, not another of its kind.
  const Screen* first = f.game->Screen();
  ASSERT_EQ(WhatIsOpen(*f.game), Opened::Save);
  PointAt(f, 10, 10);  // dragged over Open with the button still down
  for (int i = 0; i < 5; ++i) Step(f);
  EXPECT_EQ(WhatIsOpen(*f.game), Opened::Save);  // holding is no new press

  // The pointer rests at the left edge for a second with the screen open: no turn starts.
  f.platform.mouse.Release();
  f.platform.mouse.Move(40 - f.game->Mouse()->X(), 400 - f.game->Mouse()->Y());
  const float view = f.game->GetLocation()->View()->Position();
  // Sixty steps of 16 ms make 960 ms, ample for a turn to show if one had started.
  for (int i = 0; i < 60; ++i) {
    clock.Advance(16);
    Step(f);
  }
  EXPECT_EQ(f.game->GetLocation()->View()->Position(), view);
  EXPECT_FALSE(f.game->GetLocation()->View()->IsTurning());
  EXPECT_EQ(f.game->Screen(), first);
}

TEST(GameTest, AFailedSaveTellsThePlayerAndKeepsTheOldSlot) {
  WorldFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  // A slot that cannot be replaced: its name is taken by a folder holding something.
  std::filesystem::create_directory("SAVEGAME02.X");
  std::ofstream("SAVEGAME02.X/keep") << "kept";
  PointAt(f, 100, 10);
  f.platform.mouse.Press();
  Step(f);
  f.platform.mouse.Release();
  PointAt(f, 500, 520);  // slot 2
  f.platform.mouse.Press();
  Step(f);
  Step(f);
  EXPECT_FALSE(f.game->ScreenOpen());
  EXPECT_NE(f.platform.lastError.find("SAVEGAME02.X"), std::string::npos) << f.platform.lastError;
  EXPECT_TRUE(std::filesystem::exists("SAVEGAME02.X/keep"));
  // Why, in the message and in the bar (a game without message boxes has only the bar): here the write's own
  // reason, and for a saves folder that cannot be made, the folder's.
  const std::string said(f.game->GetNotice()->Text(timeGetTime()));
  ASSERT_EQ(said.rfind("Not saved: ", 0), 0u) << said;
  EXPECT_GT(said.size(), std::string("Not saved: ").size());
  std::string inParentheses = "(";
  inParentheses.append(said, 11).append(")");
  EXPECT_NE(f.platform.lastError.find(inParentheses), std::string::npos) << f.platform.lastError;
  std::ofstream("blocked") << "a file where the saves folder would go";
  f.game->SetSaveFolder("blocked/velmora");
  std::error_code ec;
  std::filesystem::create_directories("blocked/velmora", ec);
  ASSERT_TRUE(ec);
  f.platform.lastError.clear();
  f.platform.mouse.Release();
  Step(f);
  PointAt(f, 100, 10);
  f.platform.mouse.Press();
  Step(f);
  f.platform.mouse.Release();
  PointAt(f, 500, 520);
  f.platform.mouse.Press();
  Step(f);
  Step(f);
  EXPECT_EQ(f.game->GetNotice()->Text(timeGetTime()), "Not saved: " + ec.message());
  EXPECT_NE(f.platform.lastError.find(ec.message() + ")"), std::string::npos) << f.platform.lastError;
}

// A saves folder deeper than Windows' old 260-character limit (the program says it knows long paths).
TEST(GameTest, ASavesFolderPastTheOldPathLimitSavesAndLoads) {
  WorldFixture f;
  std::string saves = f.dir.File("");
  while (saves.size() <= 300) saves += "/a folder with a long name for the saved games of Velmora";
  f.game->SetSaveFolder(saves);
  f.game->Load(kStartFile, kStartNode, kStartView);
  f.game->Flags()->Set(4, 1);
  ASSERT_TRUE(f.game->SaveToSlot("SAVEGAME03.X"));
  f.game->Flags()->Set(4, 0);
  ASSERT_TRUE(f.game->LoadFromSlot("SAVEGAME03.X"));
  EXPECT_EQ(f.game->Flags()->Find(4)->value, 1u);
  SaveLoadScreen screen(f.device.get(), SaveLoadScreen::kLoadMode, saves);
  screen.Load();
  EXPECT_TRUE(screen.SlotUsable(3));
  EXPECT_FALSE(screen.SlotLabel(3)[0].empty());
}

// An installed game keeps its saves apart from the world: the slots' labels come from the saves folder it was
// given, and a save lying in the world folder is not the player's.
TEST(GameTest, SlotLabelsComeFromTheSavesFolderNotTheWorldFolder) {
  WorldFixture f;
  const std::string saves = f.dir.File("home/velmora");
  f.game->SetSaveFolder(saves);
  f.game->Load(kStartFile, kStartNode, kStartView);
  ASSERT_TRUE(f.game->SaveToSlot("SAVEGAME01.X"));
  ASSERT_TRUE(std::filesystem::exists(saves + "/SAVEGAME01.X"));
  ASSERT_TRUE(WriteSaveGame("SAVEGAME02.X", PlaceToSave("AncientRoom.X", 7, 512, *f.game->Flags())));
  for (const int32_t button : {64, 100}) {  // load, then save
    SCOPED_TRACE(button);
    PointAt(f, button, 10);
    f.platform.mouse.Press();
    Step(f);
    f.platform.mouse.Release();
    Step(f);
    auto* screen = dynamic_cast<SaveLoadScreen*>(f.game->Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->SlotLabel(1)[0].empty());
    EXPECT_FALSE(screen->SlotLabel(1)[1].empty());
    EXPECT_EQ(screen->SlotLabel(2), (std::array<std::string, 2>{}));
    if (screen->Mode() == SaveLoadScreen::kLoadMode) {
      EXPECT_TRUE(screen->SlotUsable(1));
      EXPECT_FALSE(screen->SlotUsable(2));
    }
  }
}

// A save of another world (a place this data folder lacks, a node its place lacks) changes nothing: the player
// stays where they stood with their flags, is told, and can still save. So does a save naming no sane place.
TEST(GameTest, ASaveOfAnotherWorldLeavesThePlayerWhereTheyStood) {
  WorldFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  auto place = [](const std::string& scene, uint32_t node) {
    return "D3DX_SAVEINFO SaveGameData { \"" + scene + "\"; " + std::to_string(node) +
           "; 5;\n D3DXSAVEFLAGINFO { 4; 1; }\n}\n";
  };
  const char* otherWorld = "That save belongs to another world";
  struct Case {
    const char* what;
    std::string places;
    const char* said;  // in the bar; none for a save that cannot be read at all (a message box names it)
  } cases[] = {
      {"a place this world lacks", place("Elsewhere.X", 7), otherWorld},
      {"a node its place lacks", place("AncientRoom.X", 99), otherWorld},
      {"a later place this world lacks", place("AncientRoom.X", 7) + place("Elsewhere.X", 7), otherWorld},
      {"a name with control bytes", place("Ancient\x01\x1bRoom.X", 7), nullptr},
      {"a name thousands long", place(std::string(5000, 'A') + ".X", 7), nullptr},
  };
  uint32_t now = 1000;
  auto clickAt = [&](int32_t x, int32_t y) {
    f.platform.mouse.Move(x - f.game->Mouse()->X(), y - f.game->Mouse()->Y());
    for (int i = 0; i < 3; ++i, now += 16) {
      if (i == 1) f.platform.mouse.Press();
      if (i == 2) f.platform.mouse.Release();
      f.game->Update(now);
      f.device->BeginScene();
      f.game->Draw(now);
      f.device->EndScene();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("SAVEGAME02.X", std::ios::trunc)
        << "xof 0303txt 0032\ntemplate D3DX_SAVEINFO { <F2538987-5C46-4fd4-80B4-6EAFDE23F78B> STRING Scene; "
           "DWORD CameraID; DWORD LookAtPos; [...] }\ntemplate D3DXSAVEFLAGINFO { "
           "<BC00D669-5CD0-4f93-9070-C89240C1B2E9> DWORD Flag; DWORD Value; }\n"
        << c.places;
    f.game->GetLocation()->GoToNode(3, 100);
    f.game->Flags()->Set(4, 0);
    f.platform.lastError.clear();
    clickAt(10, 10);    // the load screen
    clickAt(500, 520);  // slot 2
    EXPECT_FALSE(f.game->ScreenOpen());
    ASSERT_NE(f.game->GetLocation()->File()->CurrentNode(), nullptr);
    EXPECT_EQ(f.game->GetLocation()->File()->CurrentNode()->Record()->NodeID, 3u);
    EXPECT_EQ(f.game->GetLocation()->View()->Position(), 100.0f);
    EXPECT_EQ(f.game->Flags()->Find(4)->value, 0u);
    if (c.said != nullptr)
      EXPECT_EQ(f.game->GetNotice()->Text(now), c.said);
    else
      EXPECT_NE(f.platform.lastError.find("SAVEGAME02.X"), std::string::npos) << f.platform.lastError;
    EXPECT_TRUE(f.game->SaveToSlot("SAVEGAME01.X"));
  }
}

TEST(GameTest, DrawsPanoramaMenuAndBottomBar) {
  WorldFixture f;
  f.game->Load(kStartFile, kStartNode, kStartView);
  // Blue beforehand, so the black bands must have been painted by the game and not left over from
  // an empty buffer.
  f.device->Clear(0xFF0000FF);
  f.device->BeginScene();
  f.game->Draw(timeGetTime());
  f.device->EndScene();
  EXPECT_EQ(f.Pixel(100, 400), 0xFF000000u | 100u);  // panorama column 100 at x 100 (view 512)
  EXPECT_EQ(f.Pixel(100, 30), 0xFF000000u);          // menu band
  EXPECT_EQ(f.Pixel(100, 740), 0xFF000000u);         // bottom bar
  EXPECT_EQ(f.Pixel(100, 760), 0xFF000000u);
}

}  // namespace
}  // namespace velmora
