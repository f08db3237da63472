#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "base/Utf8Path.h"
#include "save/SaveGame.h"
#include "state/StoryFlags.h"
#include "system/Files.h"
#include "xformat/XFile.h"

namespace velmora {
namespace {

using test::TempDir;

GameFlags StartFlags() {
  GameFlags f;
  for (uint32_t id = story::kFirstFlag; id <= story::kLastFlag; ++id) f.Append(id, story::StartValue(id));
  return f;
}

SavedPlace Place(const char* scene, uint32_t camera, uint32_t look, const GameFlags& flags = StartFlags()) {
  return PlaceToSave(scene, camera, look, flags);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* kHeader =
    "xof 0303txt 0032\ntemplate D3DX_SAVEINFO { <F2538987-5C46-4fd4-80B4-6EAFDE23F78B> STRING Scene; "
    "DWORD CameraID; DWORD LookAtPos; [...] }\ntemplate D3DXSAVEFLAGINFO { "
    "<BC00D669-5CD0-4f93-9070-C89240C1B2E9> DWORD Flag; DWORD Value; }\n";

TEST(SaveGameTest, RoundTripKeepsThePlaceAndEveryFlag) {
  TempDir dir;
  GameFlags flags = StartFlags();
  flags.Set(7, 3);
  flags.Set(12, 9);
  const std::string slot = dir.File("SAVEGAME01.X");
  const SavedPlace place = Place("Hall.X", 6, 5300, flags);
  ASSERT_TRUE(WriteSaveGame(slot.c_str(), place));

  // Any conforming reader takes the file: no templates registered beforehand.
  XTemplateRegistry none;
  auto parsed = ReadXFromFile(slot.c_str(), none);
  ASSERT_TRUE(parsed && parsed->ok) << Slurp(slot);
  EXPECT_EQ(parsed->objects[0]->name, "SaveGameData");
  EXPECT_EQ(parsed->objects[0]->children.size(), 10u);

  const auto read = ReadSaveGame(dir.File("savegame01.x").c_str());  // any case names the slot
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front(), place);
  GameFlags loaded = StartFlags();
  RestoreFlags(read->front(), loaded);
  EXPECT_EQ(loaded.Find(7)->value, 3u);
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
  const auto read = ReadSaveGame(dir.File("s.x").c_str());
  ASSERT_TRUE(read.has_value());
  const std::vector<SavedPlace> want = {
      {"A.X", 1, 10, {{15, 4}, {5, 1}, {5, 2}}},  // top-level and referenced flag objects are not the place's
      {"B.X", 2, 20, {}}};
  EXPECT_EQ(*read, want);
  GameFlags flags = StartFlags();
  RestoreFlags(read->front(), flags);
  EXPECT_EQ(flags.Find(5)->value, 2u);  // the later duplicate wins
  EXPECT_EQ(flags.Find(3)->value, 0u);
  auto last = flags.end();
  --last;
  EXPECT_EQ(last->id, 15u);  // an unknown flag is appended at the end

  EXPECT_EQ(ReadSaveGame(dir.File("missing.x").c_str()), std::nullopt);
  std::ofstream(dir.File("junk.x")) << "not an x file";
  EXPECT_EQ(ReadSaveGame(dir.File("junk.x").c_str()), std::nullopt);
}

TEST(SaveGameTest, FailedSaveLeavesTheOldSlotIntact) {
  TempDir dir;
  GameFlags flags = StartFlags();
  const std::string slot = dir.File("SAVEGAME02.X");
  ASSERT_TRUE(WriteSaveGame(slot.c_str(), Place("Old.X", 1, 2, flags)));
  const std::string before = Slurp(slot);

  // A scene name the text format cannot hold is refused, not written half.
  EXPECT_FALSE(WriteSaveGame(slot.c_str(), Place("Bad\"Name.X", 1, 2, flags)));
  EXPECT_EQ(Slurp(slot), before);

  // A folder that cannot take the file fails the save.
  EXPECT_FALSE(WriteSaveGame(dir.File("no-such-folder/SAVEGAME02.X").c_str(), Place("New.X", 3, 4, flags)));
#ifndef _WIN32
  if (::geteuid() != 0) {  // root writes into read-only folders regardless
    ::chmod(dir.path.string().c_str(), 0555);
    EXPECT_FALSE(WriteSaveGame(slot.c_str(), Place("New.X", 3, 4, flags)));
    ::chmod(dir.path.string().c_str(), 0755);
    EXPECT_EQ(Slurp(slot), before);
  }
#endif
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A player's folder may have any name (a Windows user folder named after its owner): the save lands in that very
// folder, not in one whose name was read in another code page, and reads back under any case.
TEST(SaveGameTest, ASaveLandsInAFolderWithANonAsciiNameAndReadsBack) {
  TempDir dir;
  const std::string folderName = "Partidas ñ \xc3\xa9\xe6\x97\xa5\xe6\x9c\xac";  // ñ é 日本 in UTF-8
  const std::filesystem::path folder = dir.path / Utf8Path(folderName);
  const std::string folderUtf8 = Utf8Name(folder);
  ASSERT_TRUE(FolderIsWritable(folderUtf8));  // not there yet: its parent decides
  std::filesystem::create_directories(folder);
  const SavedPlace place = Place("Hall.X", 6, 5300);
  ASSERT_TRUE(WriteSaveGame(Utf8Name(folder / "SAVEGAME02.X").c_str(), place));
  ASSERT_TRUE(WriteSaveGame(Utf8Name(folder / "SAVEGAME02.X").c_str(), place));  // replacing works there too

  std::vector<std::string> inDir, inFolder;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) inDir.push_back(Utf8Name(e.path().filename()));
  for (const auto& e : std::filesystem::directory_iterator(folder)) inFolder.push_back(Utf8Name(e.path().filename()));
  EXPECT_EQ(inDir, std::vector<std::string>{folderName});
  EXPECT_EQ(inFolder, std::vector<std::string>{"SAVEGAME02.X"});
  EXPECT_FALSE(FindFileNoCase(folderUtf8 + "/savegame02.x").empty());
  const auto read = ReadSaveGame((folderUtf8 + "/savegame02.x").c_str());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->front(), place);
}

TEST(SaveGameTest, LowerCaseSlotIsReplacedByTheUpperCaseName) {
  TempDir dir;
  std::ofstream(dir.File("savegame00.x")) << "old";
  GameFlags flags = StartFlags();
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME00.X").c_str(), Place("Room.X", 7, 512, flags)));
  // One file (listed, not asked for: a Windows folder answers for either case). Windows keeps a replaced file's
  // spelling, and finds it in either case; elsewhere two spellings would be two files, so the old one must go.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
#ifdef _WIN32
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0] == "SAVEGAME00.X" || names[0] == "savegame00.x") << names[0];
#else
  EXPECT_EQ(names, std::vector<std::string>{"SAVEGAME00.X"});
#endif
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SaveGameTest, CorruptOrMissingSavesChangeNothingAndSaySo) {
  TempDir dir;
  const GameFlags start = StartFlags();
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), Place("AncientRoom.X", 3, 100, start)));
  const std::string whole = Slurp(dir.File("SAVEGAME01.X"));
  std::ofstream(dir.File("SAVEGAME02.X")) << whole.substr(0, whole.size() - 30);  // cut inside the flags
  std::ofstream(dir.File("SAVEGAME03.X")) << "xof 0303txt 0032\n";                // no saved place at all
  std::ofstream(dir.File("SAVEGAME04.X")) << whole << "D3DXSAVEFLAGINFO {";       // a whole place, then a broken tail
  // A saved place outside the data folder is refused like a corrupt save.
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME05.X").c_str(), Place("../AncientRoom.X", 3, 100, start)));
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME06.X").c_str(), Place("/etc/AncientRoom.X", 3, 100, start)));
  for (const char* slot :
       {"SAVEGAME02.X", "SAVEGAME03.X", "SAVEGAME04.X", "SAVEGAME00.X", "SAVEGAME05.X", "SAVEGAME06.X"}) {
    EXPECT_EQ(ReadSaveGame(dir.File(slot).c_str()), std::nullopt) << slot;
  }
}

TEST(SaveGameTest, ALargeSaveRestoresEveryFlagFirstMatchFirst) {
  TempDir dir;
  GameFlags many = StartFlags();
  for (uint32_t id = 100; id < 100 + kMaxSavedFlags - 9; ++id) many.Append(id, id * 3);  // as many as a save holds
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME00.X").c_str(), Place("AncientRoom.X", 7, 512, many)));
  GameFlags flags = StartFlags();
  flags.Append(7, 42);  // a second flag 7: only the first is ever found or set
  const auto read = ReadSaveGame(dir.File("SAVEGAME00.X").c_str());
  ASSERT_TRUE(read.has_value());
  RestoreFlags(read->front(), flags);
  EXPECT_EQ(flags.Size(), 10u + kMaxSavedFlags - 9);
  EXPECT_EQ(flags.Find(1000)->value, 3000u);
  EXPECT_EQ(flags.Find(7)->value, 1u);
  EXPECT_EQ((flags.begin() + 9)->value, 42u);

  // Restoring stays linear however many flags a place holds: quadratic restoring would take minutes.
  SavedPlace huge = Place("AncientRoom.X", 7, 512);
  for (uint32_t id = 100; id < 200100; ++id) huge.flags.emplace_back(id, id * 3);
  GameFlags all = StartFlags();
  RestoreFlags(huge, all);
  EXPECT_EQ(all.Size(), 9u + 200000u);
  EXPECT_EQ(all.Find(150000)->value, 450000u);
}

// A save holds no more than a game writes: one place with its flags, a short plain name, a small file. Anything
// beyond is refused before it costs the player time or memory, for the slot's label as for a load.
TEST(SaveGameTest, SavesBeyondWhatAGameWritesAreRefused) {
  TempDir dir;
  const std::string place = "D3DX_SAVEINFO SaveGameData { \"AncientRoom.X\"; 3; 100; }\n";
  auto flagsOf = [](uint32_t n) {
    std::string s = "D3DX_SAVEINFO SaveGameData { \"AncientRoom.X\"; 3; 100;\n";
    for (uint32_t i = 0; i < n; ++i) s += " D3DXSAVEFLAGINFO { " + std::to_string(i) + "; 1; }\n";
    return s + "}\n";
  };
  std::string manyPlaces, big = place;
  for (uint32_t i = 0; i <= kMaxSavedPlaces; ++i) manyPlaces += place;
  big += "// " + std::string(kMaxSaveBytes, 'x') + "\n";
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"too many places", manyPlaces},
      {"too many flags", flagsOf(kMaxSavedFlags + 1)},
      {"over the size limit", big},
      {"a control byte in the name", "D3DX_SAVEINFO SaveGameData { \"Ancient\x01Room.X\"; 3; 100; }\n"},
      {"a name thousands long", "D3DX_SAVEINFO SaveGameData { \"" + std::string(5000, 'a') + ".X\"; 3; 100; }\n"},
      {"an empty name", "D3DX_SAVEINFO SaveGameData { \"\"; 3; 100; }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir.File("SAVEGAME01.X"), std::ios::trunc) << kHeader << c.body;
    EXPECT_EQ(ReadSaveGame(dir.File("SAVEGAME01.X").c_str()), std::nullopt);
    EXPECT_FALSE(SummariseSave(dir.File("SAVEGAME01.X").c_str()).has_value());
  }
  // At the bounds a save still reads, and its label tells its place.
  std::string atBounds;
  for (uint32_t i = 1; i < kMaxSavedPlaces; ++i) atBounds += place;
  std::ofstream(dir.File("SAVEGAME01.X"), std::ios::trunc) << kHeader << atBounds << flagsOf(kMaxSavedFlags);
  const auto read = ReadSaveGame(dir.File("SAVEGAME01.X").c_str());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), size_t{kMaxSavedPlaces});
  EXPECT_EQ(read->back().flags.size(), size_t{kMaxSavedFlags});
  const auto summary = SummariseSave(dir.File("SAVEGAME01.X").c_str());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->scene, "AncientRoom.X");
}

TEST(SaveGameTest, TemporariesOfDeadRunsAreClearedOnTheNextSave) {
  TempDir dir;
  std::ofstream(dir.File("SAVEGAME01.X.tmp-999999")) << "half";
  std::ofstream(dir.File("SAVEGAME01.X.tmp-notapid")) << "someone else's";
  ASSERT_TRUE(WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), Place("AncientRoom.X", 7, 512, StartFlags())));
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
  EXPECT_NO_THROW(
      saved = WriteSaveGame(dir.File("SAVEGAME01.X").c_str(), Place("AncientRoom.X", 7, 512, StartFlags())).Ok());
  EXPECT_EQ(std::system(("chattr -i " + old).c_str()), 0);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(dir.File("SAVEGAME01.X")));
}

}  // namespace
}  // namespace velmora
