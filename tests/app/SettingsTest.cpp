#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "app/Settings.h"

namespace velmora {
namespace {

TEST(SettingsTest, RoundTripAndMalformedLinesAreSkipped) {
  test::TempDir dir;
  const std::string path = dir.File("conf/velmora.conf");  // the folder is made on first save
  Settings s;
  s.Set("view", "perspective");
  s.Set("volume", "7");
  ASSERT_TRUE(s.Save(path));
  const Settings back = Settings::Load(path);
  EXPECT_EQ(back.Get("view"), "perspective");
  EXPECT_EQ(back.Get("volume"), "7");
  EXPECT_EQ(back.Get("missing", "flat"), "flat");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("conf"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left

  std::ofstream(path) << "# a comment\n  view =  flat  # trailing\nnonsense line\n= nokey\nvolume=3\n";
  testing::internal::CaptureStderr();
  const Settings mixed = Settings::Load(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(mixed.Get("view"), "flat");
  EXPECT_EQ(mixed.Get("volume"), "3");
  EXPECT_NE(said.find("line 3"), std::string::npos) << said;
  EXPECT_NE(said.find("line 4"), std::string::npos) << said;
  EXPECT_EQ(Settings::Load(dir.File("none.conf")).Get("view", "x"), "x");
}

// A settings file the game cannot read is named with why and never replaced: the player's settings stay.
TEST(SettingsTest, AFileItCannotReadIsNamedAndNeverReplaced) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* why;
  } const cases[] = {
      {"over 1 MiB",
       [](const std::string& p) { std::ofstream(p) << "view = perspective\n# " << std::string(1u << 20, 'x') << "\n"; },
       "larger than 1 MiB"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("velmora.conf");
    c.make(path);
    const auto before = std::filesystem::status(path).type();
    const uintmax_t size = std::filesystem::is_regular_file(path) ? std::filesystem::file_size(path) : 0;
    testing::internal::CaptureStderr();
    Settings s = Settings::Load(path);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_FALSE(s.Writable());
    s.Set("volume", "40");
    EXPECT_FALSE(s.Save(path));
    EXPECT_EQ(std::filesystem::status(path).type(), before);
    if (size != 0) {
      EXPECT_EQ(std::filesystem::file_size(path), size);
    }
  }
}

// What the game does not own stays when it writes: comments, keys it does not know (named), lines it cannot
// read, and a byte-order mark; its own settings change in place or join at the end.
TEST(SettingsTest, WritingKeepsThePlayersOwnLines) {
  test::TempDir dir;
  const std::string path = dir.File("velmora.conf");
  std::ofstream(path) << "\xEF\xBB\xBFview = flat\n# my notes\ntheme = dark  # mine\nnot a setting\n\nview = flat\n";
  testing::internal::CaptureStderr();
  Settings s = Settings::Load(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.Get("view"), "flat");  // the mark does not hide the first key
  EXPECT_NE(said.find("line 3: unknown setting \"theme\""), std::string::npos) << said;
  s.Set("view", "perspective");
  s.Set("volume", "40");
  ASSERT_TRUE(s.Save(path));
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\xEF\xBB\xBFview = perspective\n# my notes\ntheme = dark  # mine\nnot a setting\n\nvolume = 40\n");
}

// A settings file linked from a dotfiles folder: the write replaces the target, and the link stays a link.
TEST(SettingsTest, ALinkedFileIsWrittenThroughItsLink) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("dotfiles"));
  std::ofstream(dir.File("dotfiles/velmora.conf")) << "view = flat\n";
  std::filesystem::create_symlink("dotfiles/velmora.conf", dir.File("velmora.conf"));
  Settings s = Settings::Load(dir.File("velmora.conf"));
  s.Set("view", "perspective");
  ASSERT_TRUE(s.Save(dir.File("velmora.conf")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("velmora.conf")));
  EXPECT_EQ(Settings::Load(dir.File("dotfiles/velmora.conf")).Get("view"), "perspective");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("dotfiles"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left beside the target
}

// Two games at once: a write removes the temporaries of games that are gone, never those of one still running.
TEST(SettingsTest, AnotherRunningGamesTemporaryIsLeftAlone) {
  test::TempDir dir;
  const std::string path = dir.File("velmora.conf");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const pid_t running = getppid();  // whatever started the tests: alive while they run
  std::ofstream(path + ".tmp-" + std::to_string(gone)) << "half";
  std::ofstream(path + ".tmp-" + std::to_string(running)) << "half";
  Settings s;
  s.Set("view", "flat");
  ASSERT_TRUE(s.Save(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp-" + std::to_string(gone)));
  EXPECT_TRUE(std::filesystem::exists(path + ".tmp-" + std::to_string(running)));
}

// A write that fails says why: a file where the folder should be, a full disk.
TEST(SettingsTest, AFailedWriteSaysWhy) {
  test::TempDir dir;
  std::ofstream(dir.File("velmora")) << "a file where the folder should be";
  Settings s;
  s.Set("view", "flat");
  const Status noFolder = s.Save(dir.File("velmora/velmora.conf"));
  EXPECT_EQ(noFolder.code(), Status::Code::Failed);
  EXPECT_EQ(noFolder.Why(), std::strerror(ENOTDIR));
  // A link to something that is not a file (here a FIFO; a device alike) is never replaced.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.File("pipe"), dir.File("piped.conf"));
  const Status piped = s.Save(dir.File("piped.conf"));
  EXPECT_EQ(piped.code(), Status::Code::Refused);
  EXPECT_EQ(piped.Why(), "it is not a regular file");
  EXPECT_EQ(std::filesystem::status(dir.File("pipe")).type(), std::filesystem::file_type::fifo);
}

// The player's changes are written by the keeper's own thread: a burst of them costs a write or two, not one each
// (with two fsyncs a write, on the frame path that was up to 36 ms a key press), and the last value is the one kept.
TEST(SettingsTest, ChangesAreWrittenTogetherOffTheFramePathAndTheLastStays) {
  test::TempDir dir;
  const std::string path = dir.File("velmora.conf");
  {
    SettingsKeeper keeper(Settings::Load(path), path);
    for (int v = 0; v <= 100; ++v) keeper.Remember("volume", std::to_string(v));
    const int writes = keeper.Flush();
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 10);
    EXPECT_EQ(Settings::Load(path).Get("volume"), "100");
    keeper.Remember("view", "perspective");  // left for the keeper's end to write
  }
  EXPECT_EQ(Settings::Load(path).Get("view"), "perspective");
  // A file that could not be read is never written, however many changes come.
  std::filesystem::create_directory(dir.File("folder.conf"));
  testing::internal::CaptureStderr();
  SettingsKeeper refused(Settings::Load(dir.File("folder.conf")), dir.File("folder.conf"));
  testing::internal::GetCapturedStderr();
  refused.Remember("volume", "5");
  EXPECT_EQ(refused.Flush(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.conf")));
}

// A change made while a write runs, then at once the game's end: the keeper's thread finds both the change and
// the end when its write is over, and writes the change before it stops. Its write is held in a FIFO at its
// temporary's name (Linux pipes take 64 KiB; the file is larger) until the game's thread waits in the end.
TEST(SettingsTest, AChangeJustBeforeTheEndIsWrittenWhileAWriteRuns) {
  test::TempDir dir;
  const std::string path = dir.File("velmora.conf");
  std::ofstream(path) << std::string(256 * 1024, '#') << "\n";
  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0) << std::strerror(errno);
  const pid_t game = static_cast<pid_t>(syscall(SYS_gettid));
  testing::internal::CaptureStderr();  // the held write fails: a FIFO is no file
  std::thread reader;
  {
    SettingsKeeper keeper(Settings::Load(path), path);
    keeper.Remember("volume", "40");
    const int held = open(temp.c_str(), O_RDONLY);  // once the keeper's write has opened it
    ASSERT_GE(held, 0);
    keeper.Remember("view", "perspective");
    reader = std::thread([held, game] {
      // The game's thread asleep is its wait for the keeper's thread in the end: nothing else here blocks it.
      const std::string stat = "/proc/self/task/" + std::to_string(game) + "/stat";
      for (char state = 0; state != 'S';) {
        char text[512] = {};
        const int fd = open(stat.c_str(), O_RDONLY);
        const ssize_t n = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
        if (fd >= 0) close(fd);
        const char* end = n > 0 ? std::strrchr(text, ')') : nullptr;
        state = end != nullptr && end[1] == ' ' ? end[2] : 0;
      }
      char sink[65536];
      while (read(held, sink, sizeof sink) > 0) {
      }
      close(held);
    });
  }
  reader.join();
  testing::internal::GetCapturedStderr();
  const Settings written = Settings::Load(path);
  EXPECT_EQ(written.Get("view"), "perspective");
  EXPECT_EQ(written.Get("volume"), "40");
}

// Two games at once, started from the same file: each writes only what it changed, into the file as it is now, so
// neither reverts the other; a changed line keeps its line ending and its comment.
TEST(SettingsTest, TwoGamesAtOnceKeepEachOthersChanges) {
  test::TempDir dir;
  const std::string path = dir.File("velmora.conf");
  std::ofstream(path) << "view = flat  # F5 switches it\r\nvolume = 80\r\n# mine\r\n";
  {
    SettingsKeeper a(Settings::Load(path), path);
    SettingsKeeper b(Settings::Load(path), path);
    a.Remember("volume", "40");
    a.Flush();
    b.Remember("view", "perspective");
    b.Flush();
    b.Remember("volume", "60");  // B's later volume stays: A wrote its own already
    b.Flush();
    a.Remember("pointer", "120");
    a.Flush();
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "view = perspective  # F5 switches it\r\nvolume = 60\r\n# mine\r\npointer = 120\r\n");
}

// Values from the file are shown escaped and shortened, never echoed raw.
TEST(SettingsTest, ValuesAreShownPrintable) {
  EXPECT_EQ(Printable(std::string("a\nb\0c\x1B", 6)), "a\\nb\\x00c\\x1B");
  EXPECT_EQ(Printable(std::string(100, 'v'), 8), "vvvvvvvv...");
}

TEST(SettingsTest, PathFollowsTheXdgConfigHome) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(SettingsPath(), "/tmp/cfg/velmora/velmora.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // a relative folder does not count: the home one is used
  const char* home = std::getenv("HOME");
  if (home != nullptr) {
    EXPECT_EQ(SettingsPath(), std::string(home) + "/.config/velmora/velmora.conf");
  }
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

struct GameRun {
  int status;
  std::string out, err;
};

// Runs the game with the given arguments from `folder`, no display and no sound; standard output and error apart.
GameRun RunGame(const std::string& args, const std::string& folder, const std::string& env = "") {
  test::TempDir scratch;
  const std::string err = scratch.File("err");
  const std::string cmd = "cd '" + folder + "' && env -u DISPLAY SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy " + env +
                          " " + VELMORA_BINARY + " " + args + " 2>'" + err + "'";
  FILE* p = popen(cmd.c_str(), "r");
  GameRun r{-1, "", ""};
  if (p == nullptr) return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) r.out += buf;
  r.status = WEXITSTATUS(pclose(p));
  std::ifstream in(err);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

TEST(CommandLineTest, UsageVersionHelpAndBadOptions) {
  test::TempDir dir;
  struct Case {
    const char* args;
    int status;
    const char* onOut;  // expected on standard output ("" when it must be empty)
    const char* onErr;
  };
  const Case cases[] = {
      {"--bogus", 2, "", "usage: velmora [--windowed | --fullscreen]"},
      {"--data", 2, "", "usage: velmora"},  // a value is missing
      {"--windowed --saves", 2, "", "usage: velmora"},
      {"--data --windowed", 2, "", "--data: needs a value"},  // an option is not a folder
      {"--record --no-credits", 2, "", "--record: needs a value"},
      {"--version", 0, "velmora " VELMORA_VERSION "\n", ""},
      {"--help", 0, "--saves DIR", ""},
  };
  for (const Case& c : cases) {
    const GameRun r = RunGame(c.args, dir.path.string());
    EXPECT_EQ(r.status, c.status) << c.args;
    if (*c.onOut == '\0')
      EXPECT_EQ(r.out, "") << c.args;
    else
      EXPECT_NE(r.out.find(c.onOut), std::string::npos) << c.args << ": " << r.out;
    EXPECT_NE(r.err.find(c.onErr), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(CommandLineTest, RememberedValuesTheGameCannotUseAreNamed) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.File("cfg/velmora"));
  std::ofstream(dir.File("cfg/velmora/velmora.conf")) << "window = huge\nview = sideways\nvolume = 101\n";
  const GameRun r = RunGame("--data " + dir.File("nowhere") + " --no-credits", dir.path.string(),
                            "XDG_CONFIG_HOME=" + dir.File("cfg"));
  for (const char* said : {"window = \"huge\" is not fullscreen or windowed; using fullscreen",
                           "view = \"sideways\" is not flat or perspective; using flat",
                           "volume = \"101\" is not a whole number from 0 to 100; using 100"})
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
  // Each end of a range is a value the game uses, without a word.
  for (const char* good : {"window = windowed\nview = flat\nvolume = 0\npointer = 25\n",
                           "window = fullscreen\nview = perspective\nvolume = 100\npointer = 300\n"}) {
    std::ofstream(dir.File("cfg/velmora/velmora.conf")) << good;
    const std::string err = RunGame("--data " + dir.File("nowhere") + " --no-credits", dir.path.string(),
                                    "XDG_CONFIG_HOME=" + dir.File("cfg"))
                                .err;
    EXPECT_EQ(err.find("setting"), std::string::npos) << good << err;
  }
}

// With no display the game says it cannot open a window, and why, and ends with status 1: never an invisible game
// running for ever, nor a silent 0.
TEST(CommandLineTest, NoDisplaySaysItCannotOpenAWindow) {
  test::TempDir dir;
  test::WriteSmallWorld(dir.path);
  for (const std::string env : {"-u SDL_VIDEODRIVER", "SDL_VIDEODRIVER=x11 DISPLAY=:217"}) {
    SCOPED_TRACE(env);
    const std::string err = dir.File("err");
    std::string cmd = "cd '" + dir.path.string() + "' && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY ";
    cmd.append(env).append(" SDL_AUDIODRIVER=dummy HOME='").append(dir.path.string()).append("' ");
    cmd.append(VELMORA_BINARY).append(" --no-credits --windowed > /dev/null 2>'").append(err).append("'");
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("velmora: cannot open a window: "), std::string::npos) << said;
  }
  // A display that is named but cannot be reached is named, not reported as missing.
  const std::string err = dir.File("err");
  const std::string cmd = "cd '" + dir.path.string() + "' && timeout 20 env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY " +
                          "DISPLAY=:217 SDL_AUDIODRIVER=dummy HOME='" + dir.path.string() + "' " + VELMORA_BINARY +
                          " --no-credits --windowed > /dev/null 2>'" + err + "'";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("velmora: cannot open a window: "), std::string::npos) << said;
  EXPECT_EQ(said.find("are not set"), std::string::npos) << said;
}

// Without HOME and the XDG folders the game says what it cannot remember and where saves go; never "cannot write "
// with no name.
TEST(CommandLineTest, WithoutAHomeTheGameSaysWhereThingsGo) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("world"));
  test::WriteSmallWorld(dir.File("world"));
  // The game plays on (on the dummy driver) until the timeout ends it: what it said first is what counts.
  const GameRun r = RunGame("--data " + dir.File("world") + " --no-credits --windowed", dir.path.string(),
                            "HOME= XDG_CONFIG_HOME= XDG_DATA_HOME= timeout 2");
  EXPECT_NE(r.err.find("neither XDG_CONFIG_HOME nor HOME is set, so settings changed in the game are not remembered"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("so saved games and screenshots go into " + dir.path.string()), std::string::npos) << r.err;
}

// A journal that cannot be written is named with why before anything is played: a FIFO never blocks the start,
// a device or a missing folder never ends in a silent 0.
TEST(CommandLineTest, AJournalThatCannotBeWrittenIsNamed) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder"));
  struct Case {
    std::string journal;
    const char* why;
  } const cases[] = {
      {dir.File("pipe"), "it is not a regular file"},
      {dir.File("folder"), "it is not a regular file"},
      {"/dev/full", "it is not a regular file"},
      {dir.File("missing/session.journal"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal);
    const GameRun r = RunGame("--record '" + c.journal + "' --no-credits", dir.path.string(), "timeout 10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("velmora: cannot record into " + c.journal + ": " + c.why), std::string::npos) << r.err;
  }
}

TEST(CommandLineTest, AMissingWorldNamesEveryFolderItLookedInAndExitsOne) {
  test::TempDir dir;
  const GameRun given = RunGame("--data " + dir.File("nowhere") + " --no-credits", dir.path.string());
  EXPECT_EQ(given.status, 1);
  EXPECT_NE(given.err.find(dir.File("nowhere")), std::string::npos) << given.err;
  EXPECT_NE(given.err.find("velmora-world"), std::string::npos) << given.err;
  // A world folder that is there but cannot be opened says so, and why.
  std::ofstream(dir.File("afile")) << "not a world";
  const GameRun notFolder = RunGame("--data " + dir.File("afile") + " --no-credits", dir.path.string());
  EXPECT_EQ(notFolder.status, 1);
  EXPECT_NE(notFolder.err.find("cannot open the world folder " + dir.File("afile") + ": not a folder"),
            std::string::npos)
      << notFolder.err;
  // Without --data: the working folder, then the installed places and the system's data folders.
  const GameRun searched = RunGame("--no-credits", dir.path.string(), "XDG_DATA_DIRS=" + dir.File("shared"));
  EXPECT_EQ(searched.status, 1);
  for (const std::string& folder : {dir.path.string(), dir.File("shared/velmora")})
    EXPECT_NE(searched.err.find("  " + folder + "\n"), std::string::npos) << folder << "\n" << searched.err;
}

}  // namespace
}  // namespace velmora

#include "app/Folders.h"

namespace velmora {
namespace {

TEST(FoldersTest, WorldAndSavesFollowWhereTheGameWasStarted) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  const std::string world = dir.File("world"), prefix = dir.File("usr"), installed = dir.File("usr/share/velmora");
  for (const std::string& w : {world, installed}) {
    fs::create_directories(w);
    std::ofstream(w + "/ancientroom.x") << "xof 0302txt 0032\n";  // found in any case
  }
  fs::create_directories(dir.File("elsewhere"));

  FolderRequest inWorld{"", "", world, prefix + "/bin", "", "/home/p/.data", "", "/home/p"};
  FolderChoice c = ChooseFolders(inWorld);
  EXPECT_EQ(c.data, world);
  EXPECT_EQ(c.saves, world);  // started inside a world folder: everything stays there

  FolderRequest installedRun{"", "", dir.File("elsewhere"), prefix + "/bin", "", "/home/p/.data", "", "/home/p"};
  c = ChooseFolders(installedRun);
  EXPECT_EQ(c.data, installed);
  EXPECT_EQ(c.saves, "/home/p/.data/velmora");
  ASSERT_GE(c.lookedIn.size(), 2u);
  EXPECT_EQ(c.lookedIn[0], dir.File("elsewhere"));
  installedRun.xdgDataHome = "relative";  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(ChooseFolders(installedRun).saves, "/home/p/.local/share/velmora");
  // Where the system names each user's data folder itself (Windows' AppData), saves go there, under the game's name.
  installedRun.appData = "C:/Users/p/AppData/Roaming";
  EXPECT_EQ(ChooseFolders(installedRun).saves, (fs::path(installedRun.appData) / "Velmora").string());
  // A folder that holds the program with its world below it (the Windows installer's and zip's): found from
  // anywhere, the working folder included, and never written into.
  const std::string program = dir.File("Velmora"), below = dir.File("Velmora/share/velmora");
  fs::create_directories(below);
  std::ofstream(below + "/AncientRoom.X") << "xof 0302txt 0032\n";
  for (const std::string& working : {dir.File("elsewhere"), program}) {
    FolderRequest unpacked{"", "", working, program, "", "", "", "", installedRun.appData};
    unpacked.worldFromProgram = "share/velmora";
    c = ChooseFolders(unpacked);
    EXPECT_EQ(c.data, below) << working;
    EXPECT_EQ(c.saves, (fs::path(installedRun.appData) / "Velmora").string()) << working;
  }
  installedRun.savesOption = "mine";  // the command line wins, relative to where the game was started
  EXPECT_EQ(ChooseFolders(installedRun).saves, dir.File("elsewhere/mine"));

  FolderRequest given{"../world", "", dir.File("elsewhere"), "", "", "", "", "/home/p"};
  c = ChooseFolders(given);
  EXPECT_EQ(c.data, world);
  EXPECT_EQ(c.lookedIn.size(), 1u);  // --data: only there
  EXPECT_EQ(c.saves, "/home/p/.local/share/velmora");

  // Started inside a world the package owns, or one the player cannot write: saves go to the player's folder.
  FolderRequest inInstalled{"", "", installed, prefix + "/bin", "", "/home/p/.data", "", "/home/p"};
  c = ChooseFolders(inInstalled);
  EXPECT_EQ(c.data, installed);
  EXPECT_EQ(c.saves, "/home/p/.data/velmora");
  inInstalled.dataOption = ".";  // also when named
  EXPECT_EQ(ChooseFolders(inInstalled).saves, "/home/p/.data/velmora");
  FolderRequest systemWide{"", "", installed, "", "", "/home/p/.data", dir.File("usr/share"), "/home/p"};
  EXPECT_EQ(ChooseFolders(systemWide).saves, "/home/p/.data/velmora");
  inWorld.workingFolderWritable = false;
  c = ChooseFolders(inWorld);
  EXPECT_EQ(c.data, world);
  EXPECT_EQ(c.saves, "/home/p/.data/velmora");

  FolderRequest none{"", "", dir.File("elsewhere"), "", "", "", dir.File("empty"), "/home/p"};
  c = ChooseFolders(none);
  EXPECT_EQ(c.data, "");
  EXPECT_NE(MissingWorldText(c).find(dir.File("empty/velmora")), std::string::npos);
  EXPECT_NE(MissingWorldText(c).find("./scripts/play.sh"), std::string::npos);
}

// Windows players are told in Windows' words, and never find their saves silently in the program's folder.
TEST(FoldersTest, OnWindowsTheGameSaysWhereThingsGoInItsWords) {
  test::TempDir dir;
  FolderRequest r{"", "", "C:/Program Files/Velmora", "C:/Program Files/Velmora", "", "", "", "C:/Users/p"};
  r.windows = true;
  FolderChoice c = ChooseFolders(r);
  const std::string missing = MissingWorldText(c);
  EXPECT_NE(missing.find("  C:\\Program Files\\Velmora\n"), std::string::npos) << missing;
  EXPECT_EQ(missing.find('/'), std::string::npos) << missing;
  EXPECT_NE(missing.find("velmora.exe --data <folder>"), std::string::npos) << missing;
  EXPECT_EQ(missing.find("play.sh"), std::string::npos) << missing;
  // No AppData: not the HOME some other program set, not silently the working folder.
  EXPECT_EQ(c.saves, r.workingFolder);
  EXPECT_FALSE(c.savesForLackOfHome);
  EXPECT_NE(c.savesNote.find("%APPDATA%"), std::string::npos) << c.savesNote;
  EXPECT_NE(c.savesNote.find("C:\\Program Files\\Velmora\n"), std::string::npos) << c.savesNote;
  r.workingFolderWritable = false;
  EXPECT_NE(ChooseFolders(r).savesNote.find("games cannot be saved"), std::string::npos);
  r.appData = "C:/Users/p/AppData/Local";
  EXPECT_EQ(ChooseFolders(r).savesNote, "");
  // A folder Windows keeps for a device is named as such, where Windows itself says "Bad file descriptor".
  for (const char* device : {"C:/Welten/CON", "C:/Welten/aux.world", "C:/com1/Welt"}) {
    r.dataOption = device;
    c = ChooseFolders(r);
    ASSERT_EQ(c.why.size(), 1u);
    EXPECT_NE(c.why[0].find(" is a name Windows keeps for a device, not a folder"), std::string::npos) << device;
    EXPECT_NE(MissingWorldText(c).find("cannot open the world folder C:\\"), std::string::npos) << device;
  }
  r.windows = false;  // elsewhere these are names like any other
  r.dataOption = dir.File("CON");
  EXPECT_EQ(ChooseFolders(r).why, std::vector<std::string>{""});
}

}  // namespace
}  // namespace velmora
