/*
 * Checks the picture loader against files whose pixels are known. A small pattern is written as
 * PNG, BMP, TGA and DDS and must come back exactly, while JPEG, being lossy, only has to come
 * close. DDS pixel layouts and DXT blocks are then built in memory, with the expected colours
 * worked out by hand. The last test damages such files one way at a time and expects the load to
 * return false.
 */
#include <cstdlib>

#include "TestSupport.h"
#include "Text.h"
#include "media/Picture.h"
#include "system/Files.h"

namespace velmora {
namespace {

using test::DdsHeader;
using test::TempDir;
using test::WriteBytes;

// The reference every lossless file must decode to: distinct colours and alphas per pixel.
constexpr uint32_t kW = 6, kH = 5;
// No channel overflows into its neighbour: with x up to 5 and y up to 4 the largest values are
// 200, 200 and 180. Alpha stays 0xFF because the 24-bit BMP cannot carry it, so one reference
// serves all the formats.
uint32_t Ref(uint32_t x, uint32_t y) { return 0xFF000000u | (x * 40 << 16) | (y * 50 << 8) | ((x + y) * 20); }

// Appends the low byte first, so an ARGB pixel lands as blue, green, red, alpha: 0xFF280014
// becomes 14 00 28 FF.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

std::vector<uint8_t> Bmp24() {
  // Rows are padded to a multiple of four bytes: 6 pixels take 18 bytes, stored as 20, so the file
  // has 54 + 20 * 5 = 154 bytes.
  const uint32_t row = (kW * 3 + 3) & ~3u;
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, 54 + row * kH);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, kW);
  Put32(b, kH);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // A positive height means the bottom row comes first. y is signed so that the loop can end at
  // -1.
  for (int y = kH - 1; y >= 0; --y) {
    for (uint32_t x = 0; x < kW; ++x) {
      uint32_t c = Ref(x, static_cast<uint32_t>(y));
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (uint32_t p = kW * 3; p < row; ++p) b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> Tga32() {
  std::vector<uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(t, kW);
  Put16(t, kH);
  t.push_back(32);
  t.push_back(0x28);  // top-left origin, 8 alpha bits
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) Put32(t, Ref(x, y));
  return t;
}

// The size is checked first, since a failed ASSERT leaves this helper before a pixel outside a
// smaller picture is read. It leaves only the helper; the calling test goes on.
void ExpectReference(const PixelBuffer& px, const char* what) {
  ASSERT_EQ(px.Width(), kW) << what;
  ASSERT_EQ(px.Height(), kH) << what;
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(px.At(x, y), Ref(x, y)) << what << " at " << x << "," << y;
}

TEST(PictureTest, LosslessFormatsDecodeToTheReference) {
  TempDir dir;
  PixelBuffer ref(kW, kH);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) ref.Row(y)[x] = Ref(x, y);
  ASSERT_TRUE(SavePng(dir.File("a.png").c_str(), ref.Data(), kW, kH, ref.Pitch()));
  WriteBytes(dir.File("a.bmp"), Bmp24());
  WriteBytes(dir.File("a.tga"), Tga32());
  test::WriteDdsArgb(dir.File("a.dds"), kW, kH, Ref);
  // Extensions mean nothing: a PNG named .loc is still a PNG.
  std::filesystem::copy_file(dir.File("a.png"), dir.File("panel.loc"));

  struct Case {
    const char* file;
    FileFormat type;
  } cases[] = {{"a.png", FileFormat::PNG},
               {"a.bmp", FileFormat::BMP},
               {"a.tga", FileFormat::TGA},
               {"a.dds", FileFormat::DDS},
               {"panel.loc", FileFormat::PNG}};
  for (const Case& c : cases) {
    ImageInfo info;
    PixelBuffer px;
    ASSERT_TRUE(LoadPictureFromFile(dir.File(c.file).c_str(), info, px)) << c.file;
    EXPECT_EQ(info.fileFormat, c.type) << c.file;
    EXPECT_EQ(info.width, kW);
    ExpectReference(px, c.file);
  }
}

TEST(PictureTest, JpegDecodesCloseToItsSource) {
  TempDir dir;
  PixelBuffer ref(64, 32);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64; ++x) ref.Row(y)[x] = 0xFF000000u | (x * 4 << 16) | (y * 8 << 8) | 0x40;
  ASSERT_TRUE(SaveJpg(dir.File("a.jpg").c_str(), ref.Data(), 64, 32, ref.Pitch(), 95));
  ImageInfo info;
  PixelBuffer px;
  ASSERT_TRUE(LoadPictureFromFile(dir.File("a.jpg").c_str(), info, px));
  EXPECT_EQ(info.fileFormat, FileFormat::JPG);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 32u);
  // Samples a grid and compares blue, green and red separately, each within 12 steps of 255. Alpha
  // is left out, as JPEG stores none.
  for (uint32_t y = 0; y < 32; y += 7)
    for (uint32_t x = 0; x < 64; x += 9)
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((px.At(x, y) >> shift) & 0xFF), int((ref.At(x, y) >> shift) & 0xFF), 12);
}

TEST(PictureTest, DdsPixelFormatsWidenToArgb) {
  TempDir dir;
  struct Case {
    const char* name;
    // The pixel format fields of the DDS header: its flags, the bits per pixel and a mask for each
    // channel. A mask of 0 means the channel is absent; absent alpha reads as 0xFF.
    uint32_t flags, bits, r, g, b, a;
    // Low byte first. For a4r4g4b4, 5A 8F is 0x8F5A: alpha 8, red F, green 5, blue A. Each digit
    // is doubled to fill its byte, giving 0x88FF55AA.
    std::vector<uint8_t> pixel;  // one pixel, repeated over a 2 x 2 picture
    uint32_t expected;
    Format format;
  } cases[] = {
      {"r8g8b8", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x30, 0x20, 0x10}, 0xFF102030u, Format::R8G8B8},
      {"x8r8g8b8", 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, {0x30, 0x20, 0x10, 0x00}, 0xFF102030u, Format::X8R8G8B8},
      {"r5g6b5", 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, {0x1F, 0xF8}, 0xFFFF00FFu, Format::R5G6B5},
      {"x1r5g5b5", 0x40, 16, 0x7C00, 0x3E0, 0x1F, 0, {0xE0, 0x03}, 0xFF00FF00u, Format::X1R5G5B5},
      {"a1r5g5b5", 0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, {0x00, 0x7C}, 0x00FF0000u, Format::A1R5G5B5},
      {"a4r4g4b4", 0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, {0x5A, 0x8F}, 0x88FF55AAu, Format::A4R4G4B4},
      {"a8", 0x2, 8, 0, 0, 0, 0xFF, {0x7F}, 0x7FFFFFFFu, Format::A8},
      {"l8", 0x20000, 8, 0xFF, 0, 0, 0, {0x42}, 0xFF424242u, Format::L8},
  };
  for (const Case& c : cases) {
    auto bytes = DdsHeader(2, 2, c.flags, 0, c.bits, c.r, c.g, c.b, c.a);
    // Four pixels with no padding between rows, even at 24 bits, where a row is 6 bytes. The check
    // of (1, 1) therefore reads the very last pixel and would notice a wrong row length.
    for (int i = 0; i < 4; ++i) bytes.insert(bytes.end(), c.pixel.begin(), c.pixel.end());
    ImageInfo info;
    PixelBuffer px;
    ASSERT_TRUE(LoadPictureFromMemory(bytes, info, px)) << c.name;
    EXPECT_EQ(info.format, c.format) << c.name;
    EXPECT_EQ(px.At(1, 1), c.expected) << c.name;
  }
}

TEST(PictureTest, DxtBlocksDecodeWithRedInTheRedByte) {
  // Solid red stored as DXT1 colour 0xF800 pins the byte order libsquish hands back.
  auto dxt1 = DdsHeader(4, 4, 0x4, static_cast<uint32_t>(Format::DXT1), 0, 0, 0, 0, 0);
  // Two equal end colours, low byte first, then four bytes of zero indices, so all 16 pixels take
  // the first colour. With red and blue swapped the result would be 0xFF0000FF.
  for (uint8_t b : {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}) dxt1.push_back(b);
  ImageInfo info;
  PixelBuffer px;
  ASSERT_TRUE(LoadPictureFromMemory(dxt1, info, px));
  EXPECT_EQ(info.format, Format::DXT1);
  EXPECT_EQ(px.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(px.At(3, 3), 0xFFFF0000u);

  // DXT5 with constant alpha 0x80 over solid blue (0x001F), a 6 x 5 picture spanning partial blocks.
  auto dxt5 = DdsHeader(6, 5, 0x4, static_cast<uint32_t>(Format::DXT5), 0, 0, 0, 0, 0);
  // 6 x 5 needs two blocks across and two down, 16 bytes each. Pixel (5, 4) lies in the fourth, of
  // which only a 2 x 1 corner belongs to the picture. The buffer still holds the 4 x 4 picture, so
  // the load must also replace its size.
  for (int block = 0; block < 4; ++block)
    for (uint8_t b : {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0}) dxt5.push_back(b);
  ASSERT_TRUE(LoadPictureFromMemory(dxt5, info, px));
  EXPECT_EQ(px.Width(), 6u);
  EXPECT_EQ(px.At(5, 4), 0x800000FFu);
}

TEST(PictureTest, MalformedFilesFailCleanly) {
  TempDir dir;
  PixelBuffer ref(kW, kH);
  ASSERT_TRUE(SavePng(dir.File("a.png").c_str(), ref.Data(), kW, kH, ref.Pitch()));
  std::vector<uint8_t> png;
  ASSERT_TRUE(ReadWholeFile(dir.File("a.png").c_str(), png));
  std::vector<uint8_t> bmp = Bmp24(), tga = Tga32();
  auto argb = DdsHeader(4, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  auto dxtShort = DdsHeader(8, 8, 0x4, static_cast<uint32_t>(Format::DXT1), 0, 0, 0, 0, 0);
  dxtShort.resize(dxtShort.size() + size_t{8} * 3);  // four blocks needed, three present
  auto hugePng = png;
  // The width follows the 8-byte signature and the chunk's length and type, high byte first, so
  // byte 16 is its top byte and the width becomes 0x7F000006.
  hugePng[16] = 0x7F;  // width 2^31-ish
  // A width of 0 needs no pixel data, so a check for missing data alone would let this one
  // through.
  auto zeroDds = DdsHeader(0, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  auto hugeDds = DdsHeader(20000, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  auto lyingBmp = bmp;
  lyingBmp[18] = 200;  // claims 200 columns, holds 6
  auto dx10 = DdsHeader(4, 4, 0x4, 0x30315844, 0, 0, 0, 0, 0);
  dx10.resize(dx10.size() + 64);
  auto rgb444 = DdsHeader(2, 2, 0x40, 0, 16, 0xF00, 0xF0, 0xF, 0);  // A4R4G4B4's colours without its alpha
  // All four 16-bit pixels are present, so the masks are the only reason left to refuse it.
  rgb444.resize(rgb444.size() + 8);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated dds header", std::vector<uint8_t>(argb.begin(), argb.begin() + 60)},
      {"truncated dds data", argb},
      {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
      {"truncated png header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
      {"truncated bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 60)},
      {"truncated tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 30)},
      {"wrong magic", {'X', 'D', 'S', ' ', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"huge png", hugePng},
      {"zero dds", zeroDds},
      {"huge dds", hugeDds},
      {"short dxt", dxtShort},
      {"lying bmp", lyingBmp},
      {"unknown fourcc", dx10},
      {"4-bit colours without alpha", rgb444},
  };
  for (const Case& c : cases) {
    ImageInfo info;
    PixelBuffer px;
    EXPECT_FALSE(LoadPictureFromMemory(c.bytes, info, px)) << c.name;
  }
  ImageInfo info;
  PixelBuffer px;
  EXPECT_FALSE(LoadPictureFromFile(dir.File("missing.png").c_str(), info, px));
}

}  // namespace
}  // namespace velmora
