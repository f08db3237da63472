#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The version's home is the project's VERSION; the files that name it are made from templates in dist/, so none of
// them may carry a version of its own.
TEST(VersionTest, TheDistributedFilesTakeTheProjectsVersion) {
  const fs::path dist = fs::path(VELMORA_SOURCE_DIR) / "dist";
  for (const char* file :
       {"velmora.6", "velmora-tools.1", "org.velmora.Velmora.metainfo.xml", "windows/velmora.manifest"}) {
    const std::string source = Read(dist / (std::string(file) + ".in"));
    EXPECT_NE(source.find("@PROJECT_VERSION@"), std::string::npos) << file;
    EXPECT_NE(Read(fs::path(VELMORA_DIST_DIR) / file).find(VELMORA_VERSION), std::string::npos) << file;
  }
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(Read(entry.path()).find(VELMORA_VERSION), std::string::npos) << entry.path() << " names the version";
  }
}

// The README names the packages by their files: velmora_X.Y.Z_amd64.deb, velmora-X.Y.Z-setup.exe and the zip.
// (Read by hand: std::regex trips GCC 12's uninitialised-use warning in the sanitizer build.)
TEST(VersionTest, TheReadmeNamesTheProjectsVersion) {
  const std::string readme = Read(fs::path(VELMORA_SOURCE_DIR) / "README.md");
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  int seen = 0;
  for (size_t at = readme.find("velmora"); at != std::string::npos; at = readme.find("velmora", at + 1)) {
    size_t i = at + 7;
    if (i >= readme.size() || (readme[i] != '-' && readme[i] != '_')) continue;
    const size_t start = ++i;
    int dots = 0;
    while (i < readme.size() && (digit(readme[i]) || (readme[i] == '.' && i > start && digit(readme[i - 1])))) {
      dots += readme[i] == '.';
      ++i;
    }
    if (dots != 2 || !digit(readme[i - 1]) || i >= readme.size() || (readme[i] != '-' && readme[i] != '_')) continue;
    EXPECT_EQ(readme.substr(start, i - start), VELMORA_VERSION) << readme.substr(at, i - at + 1);
    ++seen;
  }
  EXPECT_GE(seen, 3);
}

}  // namespace
}  // namespace velmora
