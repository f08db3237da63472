// The authors' tools take their names from the command line as the game does (in UTF-8, whatever the system's
// code page): each finds what is in a folder with a non-ASCII name.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "base/Utf8Path.h"
#include "check/WorldCheck.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

std::string Quoted(const std::filesystem::path& p) {
  std::string q(1, '"');
  q.append(Utf8Name(p)).push_back('"');
  return q;
}

TEST(ToolArgumentsTest, EachToolFindsAFolderWithANonAsciiName) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path / Utf8Path("Welt \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac");  // ü 日本
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "good.x") << "xof 0303txt 0032\nFrame Root {\n Frame Child { }\n}\n";
  const std::string name = Utf8Name(folder);
  auto in = [&](const char* file) { return Quoted(folder / file); };
  std::string findings;
  for (const std::string& f : CheckWorld(name).findings) findings += f + "\n";

  // Beside the test program, spelled as it is (velmora-x.exe on Windows).
  const std::filesystem::path self = Utf8Path(os::ProgramPath());
  const struct {
    const char* tool;
    std::string args;
    int status;  // 0, or any failure
    std::string output;
  } cases[] = {
      {"velmora-x", "dump " + in("good.x"), 0, "Frame Root\n  Frame Child\n"},
      {"velmora-check", Quoted(folder), 1, findings},
      {"velmora-check", Quoted(folder), 1, " in " + name + "\n"},
      {"velmora-sheet", Quoted(folder) + " " + in("sheet.png"), 1, "no node's picture to show in " + name + "\n"},
      {"velmora-replay", in("none.txt"), 1, Utf8Name(folder / "none.txt") + " is not a readable file\n"},
      {"velmora-world", "--icons " + in("icons"), 0, ""},
  };
  for (const auto& c : cases) {
    const std::filesystem::path tool = self.parent_path() / (c.tool + self.extension().string());
    const std::filesystem::path out = dir.path / "out.txt";
    const int status = os::RunCommand(Quoted(tool) + " " + c.args + " > " + Quoted(out) + " 2>&1");
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string output = text.str();
    std::erase(output, '\r');  // Windows' text mode ends lines with CR LF
    EXPECT_EQ(status != 0, c.status != 0) << c.tool << ": " << output;
    EXPECT_NE(output.find(c.output), std::string::npos) << c.tool << ": " << output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "icons" / "velmora.ico"));
}

}  // namespace
}  // namespace velmora
