#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "ReplayRunner.h"
#include "TestSupport.h"
#include "app/Game.h"
#include "app/Shell.h"
#include "media/Picture.h"
#include "system/Journal.h"

namespace velmora {
namespace {

TEST(ReplayTest, ScriptDrivesTheRealGameThroughTurnMoveAndFade) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script(R"(# start: node 7 at view 512
expect file AncientRoom.X
expect node 7
expect view 512
move 50 400        # into the left turn zone
wait 600
move 500 400       # the first moved poll in the middle stops the turn
expect view 308
move 250 330       # the view has turned: no hotspot here now
move 1000 400
wait 600
move 500 400
expect view 512
click              # nothing here
expect node 7
move 250 330
click
expect node 8
expect view 1000
frame
expect pixel 100 400 00024C      # view 1000: column 1000 - 512 + 100 = 588 at x 100
move 500 700
click              # back to node 7
expect node 7
move 250 630
click              # fade to the garden
wait 600
expect file Garden.X
expect node 1
wait 600
shot garden.png
expect pixel 500 400 20A040
expect view 300
)");
  ReplayResult r = RunReplay(script, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(std::filesystem::exists(dir.File("shots/garden.png")));
}

// The tool says what is wrong with each bad argument and exits non-zero; nothing escapes as an exception.
TEST(ReplayTest, BadArgumentsAreNamedAndFail) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  std::ofstream(dir.File("badpixel.txt")) << "frame\nexpect pixel 1 1 zz\n";
  std::ofstream(dir.File("nocolour.txt")) << "frame\nexpect pixel 1 1\n";
  std::ofstream(dir.File("ok.txt")) << "frame\n";
  std::filesystem::create_directory(dir.File("folder"));
  // The world folder quoted for the shell, and the same quote left open for a file name inside it.
  std::string d = "'";
  d += dir.path.string();
  std::string w = d;
  w.push_back('\'');
  struct Case {
    std::string args;
    int status;
    const char* says;
  } const cases[] = {
      {"--data /missing " + d + "/ok.txt'", 2, "is not a folder"},
      {"--data " + d + "/ok.txt' " + d + "/ok.txt'", 2, "is not a folder"},
      {"--data " + w + " " + d + "/badpixel.txt'", 1, "line 2: expect pixel needs X Y RRGGBB"},
      {"--data " + w + " " + d + "/nocolour.txt'", 1, "line 2: expect pixel needs X Y RRGGBB"},
      {"--data " + w + " " + d + "/folder'", 2, "is not a readable file"},
      {"--data " + w + " --monkey 1 abc", 2, "--monkey needs a SEED and a number of MINUTES"},
      {"--data " + w + " --monkey 1 0", 2, "--monkey needs"},
      {"--data --shots " + w + " " + d + "/ok.txt'", 2, "--data needs a folder"},
      {"--data " + w + " --frobnicate", 2, "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = dir.File("said.txt");
    const int status = std::system((std::string(VELMORA_REPLAY_TOOL) + " " + c.args + " > '" + out + "' 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

// A run the game ends before the script does is told apart from one that ran every line: the monkey, which never
// asks to quit, fails on it.
TEST(ReplayTest, AQuitBeforeTheScriptsEndIsReported) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream early("frame\nkey 27\nframe 5\n"), whole("frame 5\nkey 27\n");
  const ReplayResult cut = RunReplay(early, dir.File("shots"));
  EXPECT_TRUE(cut.ok) << cut.message;
  EXPECT_TRUE(cut.quitEarly);
  const ReplayResult done = RunReplay(whole, dir.File("shots"));
  EXPECT_FALSE(done.quitEarly);
}

TEST(ReplayTest, FailedCheckSaysWhatDiffered) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script("expect node 9\n");
  ReplayResult r = RunReplay(script, dir.File("shots"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "line 1: expected node 9, got 7");
  std::istringstream bad("jump 3\n");
  EXPECT_EQ(RunReplay(bad, dir.File("shots")).message, "line 1: unknown command \"jump\"");
}

TEST(ReplayTest, JournalReplaysMouseAndKeys) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream journal(
      "velmora-journal 1\n"
      "m 1000 0 0 0\n"  // the read while the game loads
      "m 1016 250 330 0\nm 1032 0 0 1\nm 1048 0 0 0\n"
      "v 1049 116\nk 1050 27\nm 1064 5 5 0\n");  // F5, then Escape
  ReplayResult r = RunReplay(journal, dir.File("shots"));
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.frames, 3);  // the Escape ends the run before the last read
}

// A session played on a recording platform, then its journal replayed: frame for frame the same pictures.
// A screenshot on a full disk is named as failed, with why, and leaves no cut or empty file behind (a small tmpfs;
// skipped where one cannot be mounted).
TEST(ReplayTest, AScreenshotThatDoesNotFitIsNamedAndLeavesNothing) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  const std::string full = dir.File("full");
  std::filesystem::create_directory(full);
  if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=16k tmpfs '" + full + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  {  // the disk all but full: a few hundred bytes left
    std::ofstream filler(full + "/filler", std::ios::binary);
    const std::string block(256, 'f');
    for (int i = 0; i < 62 && filler.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
    }
  }
  std::string said;
  {
    test::ScopedCwd cwd(dir.path);
    std::istringstream script("move 500 400\nframe 2\nkeydown 123\nframe\n");  // F12 over the coloured room
    testing::internal::CaptureStderr();
    const ReplayResult r = RunReplay(script, full);
    said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.ok) << r.message;
  }
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(full))
    files += e.is_regular_file() && e.path().filename() != "filler" ? 1 : 0;
  std::system(("umount '" + full + "'").c_str());
  EXPECT_EQ(files, 0);
  EXPECT_NE(said.find("could not write the screenshot"), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
}

// The program's own keys: full screen, screenshots, volume; from a script and from a journal alike.
TEST(ReplayTest, ProgramKeysSwitchFullScreenTakeScreenshotsAndStepTheVolume) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  test::ScopedCwd cwd(dir.path);
  std::istringstream script(R"(expect fullscreen 0
altkey 13          # Alt+Enter
expect fullscreen 1
keydown 122        # F11
expect fullscreen 0
move 250 330
keydown 123        # F12
shot same.png
key 45             # -
key 45
expect volume 80
key 61             # = (the + key unshifted)
keydown 107        # the keypad's +
keydown 107
expect volume 100
)");
  const ReplayResult r = RunReplay(script, dir.File("shots"));
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<std::string> screenshots;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("shots")))
    if (e.path().filename().string().rfind("velmora-", 0) == 0) screenshots.push_back(e.path().string());
  ASSERT_EQ(screenshots.size(), 1u);
  ImageInfo info, sameInfo;
  PixelBuffer taken, same;
  ASSERT_TRUE(LoadPictureFromFile(screenshots[0].c_str(), info, taken));
  ASSERT_TRUE(LoadPictureFromFile(dir.File("shots/same.png").c_str(), sameInfo, same));
  ASSERT_EQ(info.width, 1024u);
  ASSERT_EQ(info.height, 768u);
  int differing = 0;
  for (uint32_t y = 0; y < 768; ++y)
    for (uint32_t x = 0; x < 1024; ++x)
      differing += (taken.Data()[y * taken.Pitch() + x] & 0xFFFFFF) != (same.Data()[y * same.Pitch() + x] & 0xFFFFFF);
  EXPECT_EQ(differing, 0);

  std::istringstream journal(
      "velmora-journal 1\nm 1000 0 0 0\nm 1016 0 0 0\na 1017 13\nm 1032 0 0 0\nv 1033 123\nm 1048 0 0 0\n");
  const ReplayResult j = RunReplay(journal, dir.File("journal-shots"));
  ASSERT_TRUE(j.ok) << j.message;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("journal-shots")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ReplayTest, ARecordedRunReplaysToTheSameFrames) {
  test::TempDir dir;
  // With a fire at node 7 whose frames change five times a second: a replay shows them at the same frames.
  test::WriteSmallWorld(dir.path, "  AnimationRecord { \"flame.dds\"; 600; 400; 40; 40; 2; 2; 5; 1; 0; 0; }\n");
  test::WriteDdsArgb(dir.File("flame.dds"), 80, 40,
                     [](uint32_t x, uint32_t) { return x < 40 ? 0xFFE02010u : 0xFF10C040u; });
  // Wide enough for the perspective view to warp it: F5 shows.
  test::WriteDdsArgb(dir.File("room.dds"), 4096, 900,
                     [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 7 & 0xFF) << 8 | (y & 0xFF); });
  test::ScopedCwd cwd(dir.path);
  std::vector<uint64_t> recorded;
  std::set<uint32_t> fire;
  std::vector<bool> perspective;  // after each key, live
  {
    test::ManualClock clock;
    auto owned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform& headless = *owned;
    auto recording = CreateRecordingPlatform(std::move(owned), dir.File("run.journal"));
    Shell shell(*recording, [](RenderDevice& d, Window& w, Platform& p) {
      return std::unique_ptr<ShellGame>(std::make_unique<Game>(&d, &w, &p));
    });
    shell.CreateMainWindow();
    ASSERT_TRUE(shell.InitDevice());
    shell.Queue().SetPump(recording->Pump(), shell.GetWindow());  // as the shell's run does: keys are journalled
    MouseDevice* mouse = dynamic_cast<Game*>(shell.Game())->Mouse();
    struct Step {
      int32_t x, y;  // where the pointer goes on the first frame
      int button;    // 1 press, -1 release, 0 as it is
      uint32_t ms;
      int frames;
      uint64_t key = 0;  // a key without a character pressed on the first frame
    } steps[] = {
        {250, 330, 0, 16, 1},         // over the forward hotspot at view 512
        {250, 330, 1, 16, 1},         // pressed: node 8
        {250, 330, -1, 16, 1},        //
        {500, 700, 0, 16, 10},        //
        {500, 700, 1, 16, 1},         // its backwards hotspot: node 7
        {500, 700, -1, 16, 10},       //
        {500, 400, 0, 16, 5, VK_F5},  // the perspective view
        {500, 400, 0, 16, 5, VK_F5},  // flat again
        {1000, 400, 0, 16, 20},       // the right edge: the view turns
        {20, 400, 0, 16, 20},         // the left edge: it turns back
        {150, 20, 0, 16, 30},         // the menu row shows
        {150, 20, 1, 7, 1},           // About, on an uneven frame time
        {150, 20, -1, 33, 5},
    };
    auto frame = [&] {
      while (shell.Queue().Size() > 0) ASSERT_TRUE(shell.Step());
      ASSERT_TRUE(shell.Step());
      const auto& shown = headless.presenter->Frame();
      recorded.push_back(HashFrame(shown.data(), shown.size()));
      fire.insert(shown[400 * 1024 + 620] | 0xFF000000u);  // picture point (620, 420) at view 512
    };
    for (const Step& s : steps)
      for (int i = 0; i < s.frames; ++i) {
        clock.Advance(s.ms);
        if (i == 0) {
          headless.mouse.Move(s.x - mouse->X(), s.y - mouse->Y());
          if (s.button > 0) headless.mouse.Press();
          if (s.button < 0) headless.mouse.Release();
          if (s.key != 0) PostMessage(shell.GetWindow(), WM_KEYDOWN, s.key, 0);
        }
        frame();
        if (s.key != 0 && i == 0)
          perspective.push_back(dynamic_cast<Game*>(shell.Game())->GetLocation()->View()->DrawsInPerspective());
      }
  }  // the journal is closed with the platform
  std::ifstream journal(dir.File("run.journal"));
  std::vector<uint64_t> replayed;
  ReplayResult r = RunReplay(journal, dir.File("shots"), &replayed);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(replayed, recorded);
  std::set<uint64_t> distinct(recorded.begin(), recorded.end());
  EXPECT_GT(distinct.size(), 10u);  // the run showed more than a still picture
  EXPECT_TRUE(fire.count(0xFFE02010u) && fire.count(0xFF10C040u)) << "the fire showed one frame only";
  EXPECT_EQ(perspective, (std::vector<bool>{true, false}));  // F5 switched the view live, and so in the replay
}

}  // namespace
}  // namespace velmora
