#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/XFile.h"
#include "save/SaveGame.h"

namespace velmora {
namespace {

using test::TempDir;

struct RecordingLocation : SavedPlaceTarget {
  struct Call {
    std::string file;
    uint32_t node, view;
    uint32_t flag7AtCall;
  };
  std::vector<Call> calls;
  GameFlags* flags = nullptr;
  HRESULT Load(const char* file, uint32_t node, uint32_t view) override {
    calls.push_back({file, node, view, flags && flags->Find(7) ? flags->Find(7)->value : 0});
    return S_OK;
  }
};

GameFlags StartFlags() {
  GameFlags f;
  for (uint32_t id = 2; id <= 10; ++id) f.Append(id, id == 7 ? 1 : 0);
  return f;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* kHeader =
    "xof 0303txt 0032\ntemplate D3DX_SAVEINFO { <F2538987-5C46-4fd4-80B4-6EAFDE23F78B> STRING Scene; "
    "DWORD CameraID; DWORD LookAtPos; [...] }\ntemplate D3DXSAVEFLAGINFO { "
    "<BC00D669-5CD0-4f93-9070-C89240C1B2E9> DWORD Flag; DWORD Value; }\n";

TEST(SaveGameTest, RoundTripRestoresFlagsBeforeThePlace) {
  TempDir dir;
  GameFlags flags = StartFlags();
  flags.Set(7, 3);
  flags.Set(12, 9);
  const std::string slot = dir.File("SAVEGAME01.X");
  ASSERT_TRUE(WriteSaveGame(slot.c_str(), "Hall.X", 6, 5300, flags));

  // Any conforming reader takes the file: no templates registered beforehand.
  XTemplateRegistry none;
  auto parsed = ReadXFromFile(slot.c_str(), none);
  ASSERT_TRUE(parsed && parsed->ok) << Slurp(slot);
  EXPECT_EQ(parsed->objects[0]->name, "SaveGameData");
  EXPECT_EQ(parsed->objects[0]->children.size(), 10u);

  GameFlags loaded = StartFlags();
  RecordingLocation location;
  location.flags = &loaded;
  EXPECT_TRUE(ReadSaveGame(dir.File("savegame01.x").c_str(), loaded, location));  // any case names the slot
  ASSERT_EQ(location.calls.size(), 1u);
  EXPECT_EQ(location.calls[0].file, "Hall.X");
  EXPECT_EQ(location.calls[0].node, 6u);
  EXPECT_EQ(location.calls[0].view, 5300u);
  EXPECT_EQ(location.calls[0].flag7AtCall, 3u);
  EXPECT_EQ(loaded.Find(12)->value, 9u);
  EXPECT_EQ(loaded.Size(), 10u);
}

TEST(SaveGameTest, ReadingFollowsTheFileInOrder) {
  TempDir dir;
  std::ofstream(dir.File("s.x"))
      << kHeader
      << "D3DXSAVEFLAGINFO Top { 3; 77; }\n"
         "D3DX_SAVEINFO SaveGameData { \"A.X\"; 1; 10;\n"
         " D3DXSAVEFLAGINFO { 15; 4; }\n D3DXSAVEFLAGINFO { 5; 1; }\n D3DXSAVEFLAGINFO { 5; 2; }\n"
         " { Top }\n}\n"
         "D3DX_SAVEINFO SaveGameData { \"B.X\"; 2; 20; }\n";
  GameFlags flags = StartFlags();
  RecordingLocation location;
  EXPECT_TRUE(ReadSaveGame(dir.File("s.x").c_str(), flags, location));
  ASSERT_EQ(location.calls.size(), 2u);
  EXPECT_EQ(location.calls[1].file, "B.X");
  EXPECT_EQ(flags.Find(5)->value, 2u);  // the later duplicate wins
  EXPECT_EQ(flags.Find(3)->value, 0u);  // top-level and referenced flag objects are ignored
  auto last = flags.end();
  --last;
  EXPECT_EQ(last->id, 15u);  // an unknown flag is appended at the end

  RecordingLocation none;
  EXPECT_FALSE(ReadSaveGame(dir.File("missing.x").c_str(), flags, none));
  std::ofstream(dir.File("junk.x")) << "not an x file";
  EXPECT_FALSE(ReadSaveGame(dir.File("junk.x").c_str(), flags, none));
  EXPECT_TRUE(none.calls.empty());
}

TEST(SaveGameTest, FailedSaveLeavesTheOldSlotIntact) {
  TempDir dir;
  GameFlags flags = StartFlags();
  const std::string slot = dir.File("SAVEGAME02.X");
  ASSERT_TRUE(WriteSaveGame(slot.c_str(), "Old.X", 1, 2, flags));
  const std::string before = Slurp(slot);

  // A scene name the text format cannot hold is refused, not written half.
  EXPECT_FALSE(WriteSaveGame(slot.c_str(), "Bad\"Name.X", 1, 2, flags));
  EXPECT_EQ(Slurp(slot), before);

  // A folder that cannot take the file fails the save.
  EXPECT_FALSE(WriteSaveGame(dir.File("no-such-folder/SAVEGAME02.X").c_str(), "New.X", 3, 4, flags));
  if (::geteuid() != 0) {  // root writes into read-only folders regardless
    ::chmod(dir.path.c_str(), 0555);
    EXPECT_FALSE(WriteSaveGame(slot.c_str(), "New.X", 3, 4, flags));
    ::chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(Slurp(slot), before);
  }
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(SaveGameTest, LowerCaseSlotIsReplacedByTheUpperCaseName) {
  TempDir dir;
  std::ofstream(dir.File("savegame00.x")) << "old";
  GameFlags flags = StartFlags();
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME00.X").c_str(), "Room.X", 7, 512, flags));
  EXPECT_TRUE(std::filesystem::exists(dir.File("SAVEGAME00.X")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("savegame00.x")));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SaveGameTest, CorruptOrMissingSavesChangeNothingAndSaySo) {
  TempDir dir;
  const GameFlags start = StartFlags();
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), "AncientRoom.X", 3, 100, start));
  const std::string whole = Slurp(dir.File("SAVEGAME01.X"));
  std::ofstream(dir.File("SAVEGAME02.X")) << whole.substr(0, whole.size() - 30);  // cut inside the flags
  std::ofstream(dir.File("SAVEGAME03.X")) << "xof 0303txt 0032\n";                // no saved place at all
  std::ofstream(dir.File("SAVEGAME04.X")) << whole << "D3DXSAVEFLAGINFO {";       // a whole place, then a broken tail
  // A saved place outside the data folder is refused like a corrupt save.
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME05.X").c_str(), "../AncientRoom.X", 3, 100, start));
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME06.X").c_str(), "/etc/AncientRoom.X", 3, 100, start));
  for (const char* slot : {"SAVEGAME02.X", "SAVEGAME03.X", "SAVEGAME04.X", "SAVEGAME00.X", "SAVEGAME05.X",
                           "SAVEGAME06.X"}) {
    GameFlags flags = StartFlags();
    flags.Set(9, 5);
    RecordingLocation location;
    EXPECT_FALSE(ReadSaveGame(dir.File(slot).c_str(), flags, location)) << slot;
    EXPECT_TRUE(location.calls.empty()) << slot;
    EXPECT_EQ(flags.Find(9)->value, 5u) << slot;
  }
}

TEST(SaveGameTest, ALargeSaveRestoresEveryFlagFirstMatchFirst) {
  TempDir dir;
  GameFlags many = StartFlags();
  for (uint32_t id = 100; id < 200100; ++id) many.Append(id, id * 3);  // quadratic restoring would take minutes
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME00.X").c_str(), "AncientRoom.X", 7, 512, many));
  GameFlags flags = StartFlags();
  flags.Append(7, 42);  // a second flag 7: only the first is ever found or set
  RecordingLocation location;
  ASSERT_TRUE(ReadSaveGame(dir.File("SAVEGAME00.X").c_str(), flags, location));
  EXPECT_EQ(flags.Size(), 10u + 200000u);
  EXPECT_EQ(flags.Find(150000)->value, 450000u);
  EXPECT_EQ(flags.Find(7)->value, 1u);
  EXPECT_EQ((flags.begin() + 9)->value, 42u);
}

TEST(SaveGameTest, TemporariesOfDeadRunsAreClearedOnTheNextSave) {
  TempDir dir;
  std::ofstream(dir.File("SAVEGAME01.X.tmp-999999")) << "half";
  std::ofstream(dir.File("SAVEGAME01.X.tmp-notapid")) << "someone else's";
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), "AncientRoom.X", 7, 512, StartFlags()));
  EXPECT_FALSE(std::filesystem::exists(dir.File("SAVEGAME01.X.tmp-999999")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("SAVEGAME01.X.tmp-notapid")));
}

TEST(SaveGameTest, AnOldSlotThatCannotBeRemovedDoesNotStopTheSave) {
  TempDir dir;
  // An old lower-case slot that even root cannot remove (immutable): removing it fails, and must not throw.
  std::ofstream(dir.File("savegame01.x")) << "old";
  const std::string old = "'" + dir.File("savegame01.x") + "'";
  if (std::system(("chattr +i " + old + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no immutable files here";
  bool saved = false;
  EXPECT_NO_THROW(saved = WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), "AncientRoom.X", 7, 512, StartFlags()));
  EXPECT_EQ(std::system(("chattr -i " + old).c_str()), 0);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(dir.File("SAVEGAME01.X")));
}

}  // namespace
}  // namespace velmora
