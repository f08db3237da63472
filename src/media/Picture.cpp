/*
 * Turns the bytes of a picture file into 32-bit ARGB pixels, and writes such pixels out as PNG.
 * The first bytes decide the file type and the header gives size and format; a recognised file
 * with sides in range must then pass the content check before its pixels are decoded. DDS is
 * unpacked here, block formats through libsquish and plain ones by their channel masks, while the
 * other types go to DecodeImage. The info is filled before the pixels are decoded, so a failed
 * load can leave it set, but the caller's pixels are replaced only once decoding has succeeded.
 */
#include "media/Picture.h"

#include <squish.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "media/DdsFormat.h"
#include "system/ContentCheck.h"
#include "system/Diagnostics.h"
#include "system/Files.h"
#include "system/ImageCodec.h"

namespace velmora {
namespace {

using bytes::Be16;
using bytes::Be32;
using bytes::Le16;
using bytes::Le32;

// The upper limit also bounds the size sums further down: at 4 bytes a pixel the largest picture
// takes 16384 * 16384 * 4 = 2^30 bytes, which fits even a 32-bit size_t.
bool SaneSize(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide; }

// DDS header fields we use, read from the 128 bytes after the magic.
struct DdsLayout {
  uint32_t width, height, mipCount;
  uint32_t pfFlags, fourCC, bitCount;
  uint32_t masks[4];  // r, g, b, a
};

constexpr uint32_t DDPF_ALPHAPIXELS = dds::kAlphaPixels, DDPF_ALPHA = dds::kAlpha, DDPF_FOURCC = dds::kFourCCFlag,
                   DDPF_RGB = dds::kRgb, DDPF_LUMINANCE = dds::kLuminance;

// The length test has to come first: every later read, here and in the callers, relies on the
// whole header being there. The fields are filled before the size is judged, so `out` means
// something only when this returns true.
bool ParseDds(const uint8_t* d, size_t n, DdsLayout& out) {
  if (n < dds::kHeaderBytes || std::memcmp(d, "DDS ", 4) != 0 || Le32(d + dds::kSize) != dds::kHeaderSize ||
      Le32(d + dds::kPixelFormatSize) != dds::kPixelFormatBytes)
    return false;
  out.height = Le32(d + dds::kHeight);
  out.width = Le32(d + dds::kWidth);
  out.mipCount = Le32(d + dds::kMipCount);
  out.pfFlags = Le32(d + dds::kPixelFormatFlags);
  out.fourCC = Le32(d + dds::kFourCC);
  out.bitCount = Le32(d + dds::kBitCount);
  for (size_t i = 0; i < 4; ++i) out.masks[i] = Le32(d + dds::kMasks + 4 * i);
  return SaneSize(out.width, out.height);
}

// The RGB layouts we read: bits a pixel, colour masks, the alpha mask a layout needs (0: any, or none), and the
// format with an alpha mask and without one.
struct RgbLayout {
  // Where `alpha` is 0, a nonzero alpha mask of any value picks withAlpha and a zero one picks
  // withoutAlpha.
  uint32_t bits, r, g, b, alpha;
  Format withAlpha, withoutAlpha;
};
// The 16-bit rows differ only by their masks. With red 0x7C00 a file is A1R5G5B5 if it has an
// alpha mask and X1R5G5B5 if not; 4-4-4 colour without the alpha mask 0xF000 matches no row and is
// refused.
constexpr RgbLayout kRgbLayouts[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0, Format::A8R8G8B8, Format::X8R8G8B8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, Format::R8G8B8, Format::R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, Format::R5G6B5, Format::R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, Format::A1R5G5B5, Format::X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, Format::A4R4G4B4, Format::A4R4G4B4},
};

// A four-character code settles the format alone, and the masks are then not looked at. Otherwise
// the 8-bit alpha and luminance formats are tried before the RGB table, whose rows need the RGB
// flag.
Format DdsFormat(const DdsLayout& l) {
  if (l.pfFlags & DDPF_FOURCC) {
    switch (l.fourCC) {
      case static_cast<uint32_t>(Format::DXT1): return Format::DXT1;
      case static_cast<uint32_t>(Format::DXT3): return Format::DXT3;
      case static_cast<uint32_t>(Format::DXT5): return Format::DXT5;
      default: return Format::Unknown;
    }
  }
  const uint32_t r = l.masks[0], g = l.masks[1], b = l.masks[2];
  // The alpha mask counts only when a flag announces it; a value left in the field without the
  // flag is ignored.
  const uint32_t a = (l.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? l.masks[3] : 0;
  if ((l.pfFlags & DDPF_ALPHA) && l.bitCount == 8 && a == 0xFF) return Format::A8;
  if ((l.pfFlags & DDPF_LUMINANCE) && l.bitCount == 8 && r == 0xFF) return Format::L8;
  if (!(l.pfFlags & DDPF_RGB)) return Format::Unknown;
  for (const RgbLayout& k : kRgbLayouts) {
    if (l.bitCount != k.bits || r != k.r || g != k.g || b != k.b || (k.alpha != 0 && a != k.alpha)) continue;
    return a ? k.withAlpha : k.withoutAlpha;
  }
  return Format::Unknown;
}

// Widens a masked channel to 8 bits; an absent channel reads as `absent`.
struct Channel {
  // The mask must be one unbroken run of bits: `shift` is its lowest bit and `max` the channel's
  // largest value. Mask 0x7E0 gives shift 5 and max 63.
  uint32_t mask = 0, shift = 0, max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    // Without this return the loop below would look for a set bit that is not there and shift past
    // the width of the type.
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = m >> shift;
  }
  uint32_t Get(uint32_t px, uint32_t absent) const {
    if (mask == 0) return absent;
    // Scales 0..max to 0..255, rounding to nearest by adding half of max. With max 63, the value
    // 32 becomes (32 * 255 + 31) / 63 = 130, and 63 becomes 255.
    return (((px & mask) >> shift) * 255 + max / 2) / max;
  }
};

bool IsBlockCompressed(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }

// One 4 x 4 block as libsquish hands it back (R, G, B, A bytes whatever flag it is given) into the picture as ARGB,
// clipped at the picture's right and bottom edges.
void PutBlock(const uint8_t* rgba, uint32_t bx, uint32_t by, uint32_t w, uint32_t h, PixelBuffer& out) {
  // The clipping matters when a side is not a multiple of 4: in a picture 5 pixels wide, block 1
  // starts at column 4 and only its first column is written.
  for (uint32_t py = 0; py < 4 && by * 4 + py < h; ++py) {
    uint32_t* row = out.Row(by * 4 + py) + static_cast<size_t>(bx) * 4;
    for (uint32_t px = 0; px < 4 && bx * 4 + px < w; ++px) {
      const uint8_t* p = rgba + 4 * static_cast<size_t>(py * 4 + px);
      row[px] = (static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    }
  }
}

// DXT1, DXT3 and DXT5: blocks of 4 x 4 pixels in 8 or 16 bytes, row by row.
bool DecodeBlocks(const uint8_t* src, size_t available, uint32_t w, uint32_t h, Format format, PixelBuffer& pixels) {
  const size_t blockBytes = format == Format::DXT1 ? 8 : 16;
  const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
  // Counted in 64 bits against the bytes after the header. A 5 x 5 DXT1 picture has 2 x 2 blocks
  // and needs 32 bytes; anything beyond that, such as smaller mip levels, is left unread.
  if (static_cast<uint64_t>(bw) * bh * blockBytes > available) return false;
  const int flags = format == Format::DXT1 ? squish::kDxt1 : format == Format::DXT3 ? squish::kDxt3 : squish::kDxt5;
  PixelBuffer out(w, h);
  uint8_t rgba[64];
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      squish::Decompress(rgba, src + (static_cast<size_t>(by) * bw + bx) * blockBytes, flags);
      PutBlock(rgba, bx, by, w, h, out);
    }
  }
  pixels = std::move(out);
  return true;
}

// The channels of an uncompressed format; the ones it lacks have no mask.
struct Channels {
  Channel r, g, b, a;
};

// A mask of 0 makes Channel::Get return its fallback. So X8R8G8B8 and R8G8B8 come out opaque even
// if the file gives an alpha mask, A8 keeps only its alpha, and L8 keeps only the red mask, which
// carries the grey value.
Channels ChannelsOf(Format format, const uint32_t (&masks)[4]) {
  const bool hasAlpha = format == Format::A8R8G8B8 || format == Format::A1R5G5B5 || format == Format::A4R4G4B4;
  const bool colour = format != Format::L8 && format != Format::A8;
  return {Channel(format == Format::A8 ? 0 : masks[0]), Channel(colour ? masks[1] : 0), Channel(colour ? masks[2] : 0),
          Channel(hasAlpha || format == Format::A8 ? masks[3] : 0)};
}

// A row of 32-bit pixels, whose bytes are ARGB already; X8R8G8B8's unused byte made opaque.
void CopyArgbRow(const uint8_t* s, uint32_t* row, uint32_t w, bool opaque) {
  // Copying whole pixels works because the layout table lets a 32-bit format through only with
  // red, green and blue masks 0xFF0000, 0xFF00 and 0xFF, and because the machine is little-endian
  // like the file.
  std::memcpy(row, s, static_cast<size_t>(w) * 4);
  if (opaque)
    for (uint32_t x = 0; x < w; ++x) row[x] |= 0xFF000000u;
}

// A row of little-endian pixels of `Bytes` bytes, each channel widened from its mask.
template <uint32_t Bytes>
void UnpackRow(const uint8_t* s, uint32_t* row, uint32_t w, bool luminance, const Channels& channels) {
  const Channels c = channels;  // a copy the row's writes cannot alias, so the masks stay in registers
  for (uint32_t x = 0; x < w; ++x) {
    uint32_t px = 0;
    // Built byte by byte, lowest first, so the source needs no alignment. The bytes 1F F8 make
    // 0xF81F, which as R5G6B5 has red 31, green 0 and blue 31 and ends as 0xFFFF00FF.
    for (uint32_t k = 0; k < Bytes; ++k) px |= static_cast<uint32_t>(s[x * Bytes + k]) << (8 * k);
    uint32_t rv, gv, bv;
    if (luminance) {
      rv = gv = bv = c.r.Get(px, 0);
    } else {
      // An alpha-only picture reads as white, so it shows as a silhouette.
      rv = c.r.Get(px, 255);
      gv = c.g.Get(px, 255);
      bv = c.b.Get(px, 255);
    }
    row[x] = (c.a.Get(px, 255) << 24) | (rv << 16) | (gv << 8) | bv;
  }
}

// The same for the pixel size the file gives, 1 to 4 bytes (checked before).
void UnpackRow(const uint8_t* s, uint32_t* row, uint32_t w, uint32_t bytesPerPixel, bool luminance, const Channels& c) {
  // Passing the size as a template argument gives each version a fixed byte count in its inner
  // loop.
  switch (bytesPerPixel) {
    case 1: return UnpackRow<1>(s, row, w, luminance, c);
    case 2: return UnpackRow<2>(s, row, w, luminance, c);
    case 3: return UnpackRow<3>(s, row, w, luminance, c);
    default: return UnpackRow<4>(s, row, w, luminance, c);
  }
}

// The uncompressed formats: rows of whole bytes, the channels where the masks put them.
bool DecodeMasked(const uint8_t* src, size_t available, const DdsLayout& l, Format format, PixelBuffer& pixels) {
  const uint32_t w = l.width, h = l.height;
  const uint32_t bytesPerPixel = l.bitCount / 8;
  // Keeps UnpackRow's default case honest: whatever is not 1, 2 or 3 bytes there is exactly 4.
  if (bytesPerPixel == 0 || bytesPerPixel > 4 || l.bitCount % 8 != 0) return false;
  const size_t rowBytes = static_cast<size_t>(w) * bytesPerPixel;
  // Rows are taken as packed, w * bytesPerPixel bytes apart. At most 2^30 bytes are asked for, so
  // the product cannot wrap.
  if (rowBytes * h > available) return false;
  const Channels channels = ChannelsOf(format, l.masks);
  const bool argb = format == Format::A8R8G8B8 || format == Format::X8R8G8B8;
  PixelBuffer out(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * rowBytes;
    if (argb)
      CopyArgbRow(s, out.Row(y), w, format == Format::X8R8G8B8);
    else
      UnpackRow(s, out.Row(y), w, bytesPerPixel, format == Format::L8, channels);
  }
  pixels = std::move(out);
  return true;
}

// The caller's info is overwritten as soon as the format is known, before it is clear that all the
// pixel data is there.
bool DecodeDds(const uint8_t* d, size_t n, ImageInfo& info, PixelBuffer& pixels) {
  DdsLayout l;
  if (!ParseDds(d, n, l)) return false;
  const Format format = DdsFormat(l);
  if (format == Format::Unknown) return false;
  info = ImageInfo{l.width, l.height, 1, l.mipCount ? l.mipCount : 1, format, FileFormat::DDS};
  const uint8_t* src = d + dds::kHeaderBytes;
  // Cannot wrap, since ParseDds has refused anything shorter than the header.
  const size_t available = n - dds::kHeaderBytes;
  if (IsBlockCompressed(format)) return DecodeBlocks(src, available, l.width, l.height, format, pixels);
  return DecodeMasked(src, available, l, format, pixels);
}

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size.
bool JpegSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
  size_t at = 2;
  JpegSegment s;
  while (NextJpegSegment({d, n}, at, s)) {
    const uint8_t m = s.marker;
    // C4, C8 and CC lie within the range but are not frames: Huffman tables, a reserved code and
    // arithmetic coding conditions.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {  // a start of frame
      // The length counts its own 2 bytes, then 1 for precision and 2 each for height and width,
      // which makes 7. Height comes before width.
      if (s.length < 7) return false;
      h = Be16(d + s.at + 5);
      w = Be16(d + s.at + 7);
      return true;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // ended, or scanned, before any frame
  }
  return false;
}

// With no magic to go by, several header fields must be plausible together. Types 1 to 3 are
// uncompressed and 9 to 11 are their run-length forms, whose data size cannot be worked out from
// the header and is not tested here.
bool LooksLikeTga(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 18) return false;
  const uint8_t colourMapType = d[1], type = d[2], depth = d[16];
  const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  if (colourMapType > 1 || !knownType) return false;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  w = Le16(d + 12);
  h = Le16(d + 14);
  if (type <= 3) {
    // Uncompressed: the pixel data must all be there, since the decoder does not check.
    const size_t mapBytes = colourMapType ? static_cast<size_t>(Le16(d + 5)) * ((d[7] + 7) / 8) : 0;
    // Header, ID field, colour map, then pixels. A 100 x 50 picture at 24 bits with neither ID nor
    // map needs 18 + 15000 = 15018 bytes; a depth of 15 rounds up to 2 bytes a pixel.
    const size_t need = 18 + d[0] + mapBytes + static_cast<size_t>(w) * h * ((depth + 7) / 8);
    if (n < need) return false;
  }
  return true;
}

// Uses the same parsing and format choice as DecodeDds, so both report the same info for a file.
bool SniffDds(const uint8_t* d, size_t n, ImageInfo& info) {
  DdsLayout l;
  if (!ParseDds(d, n, l)) return false;
  info = ImageInfo{l.width, l.height, 1, l.mipCount ? l.mipCount : 1, DdsFormat(l), FileFormat::DDS};
  return info.format != Format::Unknown;
}

bool IsPng(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(d, kPng, 8) == 0;
}

// The 8-byte signature and a 4-byte chunk length put the name IHDR at offset 12. The last byte
// read is the colour type at 25, hence the 26.
bool SniffPng(const uint8_t* d, size_t n, ImageInfo& info) {
  if (n < 26 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  info.width = Be32(d + 16);
  info.height = Be32(d + 20);
  const uint8_t colourType = d[25];
  // Bit 4 of the colour type means an alpha channel: type 6 (RGBA) has it, type 2 (RGB) does not.
  info.format = (colourType & 4) ? Format::A8R8G8B8 : Format::X8R8G8B8;
  info.fileFormat = FileFormat::PNG;
  return true;
}

bool IsJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

bool SniffJpeg(const uint8_t* d, size_t n, ImageInfo& info) {
  if (!JpegSize(d, n, info.width, info.height)) return false;
  info.format = Format::X8R8G8B8;
  info.fileFormat = FileFormat::JPG;
  return true;
}

// The 30 bytes asked for here cover SniffBmp, which is given no length and reads up to offset 29.
bool IsBmp(const uint8_t* d, size_t n) { return n >= 30 && d[0] == 'B' && d[1] == 'M'; }

bool SniffBmp(const uint8_t* d, ImageInfo& info) {
  const int32_t bw = static_cast<int32_t>(Le32(d + 18)), bh = static_cast<int32_t>(Le32(d + 22));
  // A negative height marks rows stored top-down, so -480 is 480 rows. INT32_MIN is refused
  // because its negation would overflow.
  if (bw <= 0 || bh == 0 || bh == INT32_MIN) return false;
  info.width = static_cast<uint32_t>(bw);
  info.height = static_cast<uint32_t>(bh < 0 ? -bh : bh);
  info.format = Le16(d + 28) == 32 ? Format::A8R8G8B8 : Format::X8R8G8B8;
  info.fileFormat = FileFormat::BMP;
  return true;
}

bool SniffTga(const uint8_t* d, size_t n, ImageInfo& info) {
  if (!LooksLikeTga(d, n, info.width, info.height)) return false;
  info.format = d[16] == 32 ? Format::A8R8G8B8 : Format::X8R8G8B8;
  info.fileFormat = FileFormat::TGA;
  return true;
}

// Identifies the file by its first bytes; TGA has no magic and is tried last.
bool SniffInfo(const uint8_t* d, size_t n, ImageInfo& info) {
  info = ImageInfo{};
  // Once a signature matches, its reader's answer is final: a damaged DDS, PNG or JPEG is not
  // tried as TGA. DDS can return directly because ParseDds has checked the size.
  if (n >= 4 && std::memcmp(d, "DDS ", 4) == 0) return SniffDds(d, n, info);
  bool known;
  if (IsPng(d, n))
    known = SniffPng(d, n, info);
  else if (IsJpeg(d, n))
    known = SniffJpeg(d, n, info);
  else if (IsBmp(d, n))
    known = SniffBmp(d, info);
  else
    known = SniffTga(d, n, info);
  // The readers above report sizes as they find them, zero included, so the limits are applied
  // here for all four.
  return known && SaneSize(info.width, info.height);
}

// The switch has no default, so a compiler can warn when a new file type is not handled. DDS never
// gets this far, as LoadPictureFromMemory decodes it itself.
const char* CodecType(FileFormat f) {
  switch (f) {
    case FileFormat::PNG: return "PNG";
    case FileFormat::JPG: return "JPG";
    case FileFormat::BMP: return "BMP";
    case FileFormat::TGA: return "TGA";
    case FileFormat::DDS: break;
  }
  return "";
}

bool DecodeWithCodec(const uint8_t* d, size_t n, const ImageInfo& info, PixelBuffer& pixels) {
  // Decoded into a buffer of its own, sized from the sniffed header, so that a codec failing
  // halfway leaves the caller's pixels as they were.
  PixelBuffer out(info.width, info.height);
  if (!DecodeImage({d, n}, CodecType(info.fileFormat), info.width, info.height, out.Data(), out.Pitch())) return false;
  pixels = std::move(out);
  return true;
}

}  // namespace

bool GetImageInfoFromMemory(std::span<const uint8_t> bytes, ImageInfo& info) {
  if (bytes.data() == nullptr) return false;
  return SniffInfo(bytes.data(), bytes.size(), info);
}

// Reads the whole file, not just its start: the TGA test compares the total length with the pixel
// data the header promises.
bool GetImageInfoFromFile(const char* path, ImageInfo& info) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  return GetImageInfoFromMemory(bytes, info);
}

// `why` is written only when the content check refuses the file. For an unknown type or a failed
// decode it stays as it was, and the result alone tells of the failure.
bool LoadPictureFromMemory(std::span<const uint8_t> bytes, ImageInfo& info, PixelBuffer& pixels, std::string* why) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (data == nullptr || !SniffInfo(data, size, info)) return false;
  std::string refusal;
  // Needs the size from the sniffing above, and must stay ahead of both decoders.
  if (!CheckPictureData(bytes, info.width, info.height, refusal)) {
    if (why != nullptr) *why = refusal;
    return false;
  }
  if (info.fileFormat == FileFormat::DDS) return DecodeDds(data, size, info, pixels);
  return DecodeWithCodec(data, size, info, pixels);
}

bool LoadPictureFromFile(const char* path, ImageInfo& info, PixelBuffer& pixels) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  std::string why;
  const bool decoded = LoadPictureFromMemory(bytes, info, pixels, &why);
  // Only a refusal by the content check leaves text here; an unreadable, unknown or undecodable
  // file just returns false.
  if (!why.empty()) ReportRefusedOnce("picture", path, why);
  return decoded;
}

void PrepareDecodersForThreads() { PrepareImageCodecsForThreads(); }

bool SavePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels) {
  // Encoded in memory, then written whole: a full disk leaves no cut or empty picture behind.
  std::vector<uint8_t> png;
  // If encoding fails, the && stops before the file is touched. The pitch is counted in pixels,
  // not bytes.
  return EncodePng(pixels, width, height, pitchPixels, png) &&
         WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace velmora
