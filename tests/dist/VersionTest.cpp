#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
TEST(VersionTest, TheReadmeNamesTheProjectsVersion) {
  const std::string readme = Read(fs::path(VELMORA_SOURCE_DIR) / "README.md");
  const std::regex named(R"(velmora[-_]([0-9]+\.[0-9]+\.[0-9]+)[-_])");
  int seen = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), named); it != std::sregex_iterator(); ++it, ++seen)
    EXPECT_EQ((*it)[1].str(), VELMORA_VERSION) << (*it)[0].str();
  EXPECT_GE(seen, 3);
}

}  // namespace
}  // namespace velmora
