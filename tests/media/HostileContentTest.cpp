// Hostile and broken files, made here byte by byte: each is refused cleanly, quickly and without reading past
// its end (the sanitizer build watches the last part).
#include <cstring>
#include <filesystem>
#include <vector>

#include "TestSupport.h"
#include "Text.h"
#include "media/Picture.h"
#include "system/ContentCheck.h"
#include "system/Files.h"
#include "system/MediaGraph.h"

namespace velmora {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A WAV of `frames` silent frames with the given format fields.
std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                         uint32_t frames = 100) {
  const uint32_t data = frames * blockAlign;
  std::vector<uint8_t> b(44 + data, 0);
  std::memcpy(&b[0], "RIFF", 4), Put32(b, 4, 36 + data), std::memcpy(&b[8], "WAVE", 4);
  std::memcpy(&b[12], "fmt ", 4), Put32(b, 16, 16), Put16(b, 20, tag), Put16(b, 22, channels), Put32(b, 24, rate);
  Put32(b, 28, rate * blockAlign), Put16(b, 32, blockAlign), Put16(b, 34, bits);
  std::memcpy(&b[36], "data", 4), Put32(b, 40, data);
  return b;
}

// The WAV with an odd-sized chunk between its format and its data, padded to an even length as RIFF asks.
std::vector<uint8_t> WithOddChunk(std::vector<uint8_t> wav) {
  const uint8_t chunk[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  wav.insert(wav.begin() + 36, std::begin(chunk), std::end(chunk));
  Put32(wav, 4, static_cast<uint32_t>(wav.size() - 8));
  return wav;
}

TEST(HostileContentTest, WavFormatsOutsideWhatTheMixerPlaysAreRefused) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool playable;
  } cases[] = {
      {Wav(1, 1, 22050, 16, 2), true},
      {Wav(1, 2, 44100, 24, 6), true},
      {Wav(3, 2, 48000, 32, 8), true},
      {Wav(1, 1, 8000, 8, 1), true},
      {Wav(1, 1, 192000, 32, 4), true},
      {WithOddChunk(Wav(1, 1, 22050, 16, 2)), true},  // an odd-sized chunk before the data, and its pad byte
      {Wav(1, 1, 1, 16, 2), false},                   // the rate that overflowed the mixer's conversion buffer
      {Wav(1, 1, 7999, 16, 2), false},
      {Wav(1, 1, 192001, 16, 2), false},
      {Wav(1, 3, 22050, 16, 6), false},  // three channels
      {Wav(1, 0, 22050, 16, 0), false},
      {Wav(1, 1, 22050, 12, 2), false},   // a bit depth the mixer does not know
      {Wav(3, 1, 22050, 16, 2), false},   // 16-bit float
      {Wav(2, 1, 22050, 4, 256), false},  // ADPCM
      {Wav(1, 2, 22050, 16, 2), false},   // block align that does not fit
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string why;
    EXPECT_EQ(CheckWav(cases[i].bytes, why), cases[i].playable) << "case " << i << why;
  }
  std::vector<uint8_t> cut = Wav(1, 1, 22050, 16, 2);
  cut.resize(60);  // the data chunk runs past the end
  std::string why;
  EXPECT_FALSE(CheckWav(cut, why));
  EXPECT_FALSE(why.empty());
}

TEST(HostileContentTest, TheMixerNeverSeesARefusedWav) {
  test::TempDir dir;
  test::WriteBytes(dir.File("slow.wav"), Wav(1, 1, 1, 16, 2, 2000));
  test::WriteBytes(dir.File("ok.wav"), Wav(1, 1, 22050, 16, 2, 2000));
  test::WriteBytes(dir.File("odd.wav"), WithOddChunk(Wav(1, 1, 22050, 16, 2, 2000)));
  auto audio = CreateMixerAudio();
  auto graph = audio->CreateGraph();
  EXPECT_EQ(graph->RenderFile(dir.File("slow.wav").c_str()), E_FAIL);
  for (const char* name : {"ok.wav", "odd.wav"}) {
    auto good = audio->CreateGraph();
    EXPECT_EQ(good->RenderFile(dir.File(name).c_str()), S_OK) << name;
  }
}

std::vector<uint8_t> Encoded(bool png) {
  test::TempDir dir;
  PixelBuffer px(64, 48);
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 64; ++x) px.Row(y)[x] = 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x * y) & 0xFF);
  const std::string file = dir.File(png ? "a.png" : "a.jpg");
  if (png)
    SavePng(file.c_str(), px.Data(), 64, 48, px.Pitch());
  else
    SaveJpg(file.c_str(), px.Data(), 64, 48, px.Pitch(), 90);
  std::vector<uint8_t> bytes;
  ReadWholeFile(file.c_str(), bytes);
  return bytes;
}

bool Decodes(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
  ImageInfo info;
  PixelBuffer px;
  return LoadPictureFromMemory(bytes, info, px, why);
}

TEST(HostileContentTest, CutAndOverlongPngChunksAreRefused) {
  const std::vector<uint8_t> png = Encoded(true);
  ASSERT_TRUE(Decodes(png));
  for (size_t keep : {size_t{33}, size_t{40}, png.size() / 2, png.size() - 1}) {
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(keep));
    std::string why;
    EXPECT_FALSE(Decodes(cut, &why)) << keep;
    EXPECT_NE(why.find("PNG"), std::string::npos) << keep;
  }
  std::vector<uint8_t> overlong = png;
  overlong[33] = 0x7F;  // the chunk after IHDR claims two gigabytes
  EXPECT_FALSE(Decodes(overlong));
}

TEST(HostileContentTest, CutJpegsAndJpegBombsAreRefused) {
  const std::vector<uint8_t> jpg = Encoded(false);
  ASSERT_TRUE(Decodes(jpg));
  std::vector<uint8_t> cut(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(jpg.size() * 2 / 3));
  std::string why;
  EXPECT_FALSE(Decodes(cut, &why));
  EXPECT_EQ(why, "JPEG data ends early");

  // The same small file claiming 16384 x 16384.
  std::vector<uint8_t> bomb = jpg;
  for (size_t i = 2; i + 9 < bomb.size(); ++i)
    if (bomb[i] == 0xFF && bomb[i + 1] == 0xC0) {
      bomb[i + 5] = 0x40, bomb[i + 6] = 0x00, bomb[i + 7] = 0x40, bomb[i + 8] = 0x00;
      break;
    }
  EXPECT_FALSE(Decodes(bomb, &why));
  EXPECT_EQ(why, "picture too large");
}

std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t w, uint16_t h) {
  std::vector<uint8_t> b(18, 0);
  b[2] = type, b[16] = 24;
  Put16(b, 12, w), Put16(b, 14, h);
  return b;
}

TEST(HostileContentTest, TgaBombsAndCutRunsAreRefused) {
  // 22 bytes claiming 16384 x 16384 of one run.
  std::vector<uint8_t> bomb = TgaHeader(10, 16384 - 1, 16384 - 1);
  bomb.insert(bomb.end(), {0xFF, 1, 2, 3});
  EXPECT_FALSE(Decodes(bomb));

  // 4 x 4 in runs of four: whole, then cut.
  std::vector<uint8_t> whole = TgaHeader(10, 4, 4);
  for (int row = 0; row < 4; ++row) whole.insert(whole.end(), {0x83, 10, 20, 30});
  EXPECT_TRUE(Decodes(whole));
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 4);
  EXPECT_FALSE(Decodes(cut));
}

TEST(HostileContentTest, ShortBmpHeadersAreNotReadPastTheirEnd) {
  for (size_t n = 18; n <= 60; ++n) {
    std::vector<uint8_t> b(n, 0);
    b[0] = 'B', b[1] = 'M';
    if (n >= 18) Put32(b, 14, 40);
    if (n >= 26) Put32(b, 18, 2), Put32(b, 22, 2);
    if (n >= 30) Put16(b, 28, 32);
    EXPECT_FALSE(Decodes(b)) << n;  // never complete, never read beyond n
  }
}

}  // namespace
}  // namespace velmora

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace velmora {
namespace {

TEST(HostileContentTest, OnlyRegularFilesAreOpened) {
  test::TempDir dir;
  std::vector<uint8_t> bytes;
#ifdef _WIN32
  // The reserved device names, in any folder and with any extension, are devices: never opened.
  for (const char* device : {"NUL", "con", "CON.dds", "aux.X", "COM1", "lpt9.wav"})
    EXPECT_FALSE(ReadWholeFile(dir.File(device).c_str(), bytes)) << device;
  EXPECT_FALSE(WriteFileAtomically(dir.File("NUL.X"), "save")) << "a device is never replaced";
#else
  ASSERT_EQ(::mkfifo(dir.File("pipe.dds").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(dir.File("pipe.dds").c_str(), bytes));  // returns at once instead of blocking
  EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes));                   // a device
#endif
  EXPECT_FALSE(ReadWholeFile(dir.path.string().c_str(), bytes));  // a folder
  test::WriteBytes(dir.File("plain.bin"), {1, 2, 3});
  EXPECT_TRUE(ReadWholeFile(dir.File("plain.bin").c_str(), bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(HostileContentTest, NamesStayInTheDataFolder) {
  struct Case {
    const char* name;
    bool stays;
  } cases[] = {{"Room.X", true},
               {"sub/room.jpg", true},
               {"a..b.wav", true},
               {"..wav", true},
               {"", true},
               {"../Room.X", false},
               {"sub/../x", false},
               {"..", false},
               {"sub/..", false},
               {"/etc/passwd", false},
               {"\\share\\x", false},
               {"sub\\..\\x", false},
               {"C:\\game\\x.X", false},
               {"c:x.X", false}};
  for (const Case& c : cases) EXPECT_EQ(NameStaysInFolder(c.name), c.stays) << c.name;
}

// Every picture and sound the fuzzers were seeded with or found trouble with: decoded whole or refused, never a
// crash, a hang or a picture larger than its file could hold (the sanitizer build watches the reads).
TEST(HostileContentTest, FuzzFindingsStayFixed) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(VELMORA_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
  size_t pictures = 0, decoded = 0;
  for (const auto& entry : fs::directory_iterator(corpus / "picture")) {
    ++pictures;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(entry.path().string().c_str(), bytes));
    ImageInfo info;
    PixelBuffer pixels;
    std::string why;
    if (!LoadPictureFromMemory(bytes, info, pixels, &why)) continue;
    ++decoded;
    EXPECT_EQ(pixels.Width(), info.width) << entry.path();
    EXPECT_EQ(pixels.Height(), info.height) << entry.path();
    EXPECT_LE(uint64_t{info.width} * info.height, kMaxPicturePixels) << entry.path();
  }
  EXPECT_GT(pictures, 0u);
  EXPECT_GT(decoded, 0u);  // the seeds at least decode

  auto audio = CreateMixerAudio();
  size_t sounds = 0;
  for (const auto& entry : fs::directory_iterator(corpus / "wav")) {
    ++sounds;
    auto graph = audio->CreateGraph();
    if (Succeeded(graph->RenderFile(entry.path().string().c_str()))) graph->Run();
  }
  EXPECT_GT(sounds, 0u);
}

}  // namespace
}  // namespace velmora
