/*
 * Prepares the process for testing and builds the files that tests read. While statics are
 * initialised, a dummy audio driver is chosen unless the environment already names one. Picture
 * data flows from a colour function through WriteDdsArgb, which puts pixels behind an encoded
 * header, to WriteBytes; WriteSmallWorld uses that path for its pictures and writes its location
 * files as text. The writers do not create folders, so a TempDir or another existing folder must
 * come first.
 */
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>

#include "media/DdsFormat.h"

// Every test process runs without a sound card and keeps quiet about the system libraries' own leaks.
namespace {
const bool kQuietAudio = std::getenv("SDL_AUDIODRIVER") != nullptr || velmora::test::SetEnv("SDL_AUDIODRIVER", "dummy");
}  // namespace

// The sanitizer runtime looks this name up.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libasound.so\nleak:libpulse.so\n";
}

namespace velmora::test {

// Replaces a value already set. An empty value differs by system: Windows removes the variable,
// while setenv keeps it with empty text.
bool SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  return _putenv_s(name, value) == 0;
#else
  return setenv(name, value, 1) == 0;
#endif
}

TempDir::TempDir() {
  // Shared by all TempDirs of the process and atomic, so two threads cannot draw the same number;
  // the process number in the name separates concurrent runs.
  static std::atomic<int> counter{0};
  // A folder of the name left by an earlier run is passed over, never emptied: Wine reuses its process numbers, and
  // cannot always remove a tree deeper than 260 characters that a test made.
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a taken name and the
  // next number is tried.
  do {
    path = std::filesystem::temp_directory_path() /
           ("velmora-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  } while (std::filesystem::exists(std::filesystem::symlink_status(path, ec)));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken away access to the folder, which would stop the removal. The error_code
  // forms keep the destructor from throwing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path, ec);
}

}  // namespace velmora::test

#include <fstream>

namespace velmora::test {

// Returns the header alone, so the caller appends the pixel data; fields not set here keep the
// defaults of dds::Header.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCC, uint32_t bitCount,
                               uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  dds::Header h;
  h.width = width, h.height = height;
  h.pixelFormatFlags = pfFlags, h.fourCC = fourCC, h.bitCount = bitCount;
  h.masks[0] = r, h.masks[1] = g, h.masks[2] = b, h.masks[3] = a;
  return dds::Encode(h);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteDdsArgb(const std::string& path, uint32_t width, uint32_t height,
                  const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
  std::vector<uint8_t> bytes = dds::Encode(dds::Argb32(width, height));
  // The cast comes first so that the product is computed in size_t; 2048 x 770 pixels take
  // 6,307,840 bytes.
  bytes.reserve(bytes.size() + static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t c = colour(x, y);
      // Lowest byte first: 0xFF20A040 is stored as 40 A0 20 FF, which is blue, green, red, alpha.
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(c >> (8 * i)));
    }
  WriteBytes(path, bytes);
}

}  // namespace velmora::test

#include "content/LocationFile.h"

namespace velmora::test {

void WriteSmallWorld(const std::filesystem::path& dir, const std::string& node7Extra) {
  auto file = [&dir](const char* name) { return (dir / name).string(); };
  WriteDdsArgb(file("room.dds"), 2048, 770, [](uint32_t x, uint32_t) { return 0xFF000000u | x; });
  WriteDdsArgb(file("garden.dds"), 2048, 770, [](uint32_t, uint32_t) { return 0xFF20A040u; });
  const char* cursors[6] = {"Cursor_Neutral.dds", "Cursor_Left.dds", "Cursor_Right.dds",
                            "Cursor_Forward.dds", "Cursor_Peg.dds",  "Cursor_Backwards.dds"};
  for (const char* c : cursors)
    WriteDdsArgb(file(c), 16, 16, [](uint32_t x, uint32_t y) { return x + y < 8 ? 0xFFFFFFFFu : 0u; });
  const std::string decl = "xof 0303txt 0032\n" + LocationTemplatesText();
  // The four picture bounds in a hotspot run left, top, bottom, right: 200, 300, 400, 300 spans x
  // 200..300 and y 300..400. The temporary stream closes at the end of the statement, so the file
  // is complete before the next one is begun.
  std::ofstream(file("AncientRoom.X"))
      << decl << "LocationRecord { \"AncientRoom.X\"; \"\";\n"
      << " NodeRecord { \"room.dds\"; 7; 0;\n"
      << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 8; 1000; \"\"; 0; 0; 200; 300; 400; 300; 3; 0; 0; }\n"
      << "  HotspotRecord { 0; \"\"; \"\"; \"Garden.X\"; 1; 300; \"\"; 0; 0; 200; 600; 700; 300; 3; 0; 0; }\n"
      << node7Extra << " }\n NodeRecord { \"room.dds\"; 8; 0;\n"
      << "  HotspotRecord { 0; \"\"; \"\"; \"\"; 7; 512; \"\"; 0; 0; 0; 650; 760; 2047; 5; 0; 0; }\n"
      << " }\n}\n";
  std::ofstream(file("Garden.X")) << decl << "LocationRecord { \"Garden.X\"; \"\";\n"
                                  << " NodeRecord { \"garden.dds\"; 1; 0; }\n}\n";
}

}  // namespace velmora::test
