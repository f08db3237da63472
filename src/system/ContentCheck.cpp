/*
 * Refuses broken or oversized pictures and sounds by walking their structure, without decoding
 * them. CheckPictureData picks the format from the leading bytes and passes on the pixel count
 * that the caller's width and height make. The PNG, JPEG and BMP checks finish in PlausibleSize,
 * which weighs that count against the bytes present. CheckWav walks the chunks and leaves the
 * format chunk to CheckWavFormat. Refusals set their reason through Fail.
 */
#include "system/ContentCheck.h"

#include <cstring>

#include "base/Bytes.h"

namespace velmora {
namespace {

using bytes::Be32;
using bytes::Le16;
using bytes::Le32;

// The result is false in every case, so a check can give its reason and leave in one return
// statement.
bool Fail(std::string& why, const char* text) {
  why = text;
  return false;
}

// The most pixels a compressed stream of `bytes` can plausibly unpack to: deflate tops out near 1032:1 and a
// JPEG block of 64 pixels needs at least a few bits, so 1100 pixels a byte is generous for every format.
bool PlausibleSize(uint64_t pixels, size_t bytes, std::string& why) {
  if (pixels > kMaxPicturePixels) return Fail(why, "picture too large");
  // A stream of 1,000 bytes may claim up to 1,100,000 pixels.
  if (pixels > static_cast<uint64_t>(bytes) * 1100) return Fail(why, "picture larger than its data can hold");
  return true;
}

bool CheckPng(const uint8_t* d, size_t n, uint64_t pixels, std::string& why) {
  size_t at = 8, idat = 0;
  bool end = false;
  while (!end) {
    // The caller has seen 8 bytes and each step stays within n, so n - at cannot wrap. The 12
    // covers a chunk's length, type and checksum fields.
    if (n - at < 12) return Fail(why, "PNG chunk list runs past the end of the file");
    const uint32_t length = Be32(d + at);
    if (length > n - at - 12) return Fail(why, "PNG chunk runs past the end of the file");
    // Only IDAT bodies count towards the size bound, so a long text chunk cannot justify a larger
    // picture.
    if (std::memcmp(d + at + 4, "IDAT", 4) == 0) idat += length;
    end = std::memcmp(d + at + 4, "IEND", 4) == 0;
    at += 12 + static_cast<size_t>(length);
  }
  if (idat == 0) return Fail(why, "PNG without image data");
  return PlausibleSize(pixels, idat, why);
}

bool CheckJpeg(const uint8_t* d, size_t n, uint64_t pixels, std::string& why) {
  // Entropy-coded data never holds FF D9 (a data FF is followed by 00), so the end marker after the first scan
  // tells a whole file from a cut one.
  size_t at = 2;
  JpegSegment s;
  while (NextJpegSegment({d, n}, at, s)) {
    if (s.marker == 0xD9) break;
    if (s.marker == 0xDA) {
      // NextJpegSegment has already moved `at` past the scan header, so the search starts in the
      // coded data.
      for (size_t i = at; i + 1 < n; ++i)
        if (d[i] == 0xFF && d[i + 1] == 0xD9) return PlausibleSize(pixels, n, why);
      return Fail(why, "JPEG data ends early");
    }
  }
  return Fail(why, "JPEG segments broken or without image data");
}

bool CheckBmp(const uint8_t* d, size_t n, uint64_t pixels, std::string& why) {
  if (n < 18) return Fail(why, "BMP header incomplete");
  const uint32_t header = Le32(d + 14);
  // A header of 12 means at least 26 bytes in the file, and one of 40 at least 54, so the field
  // reads below stay inside it.
  if (header < 12 || header > n - 14) return Fail(why, "BMP header incomplete");
  const uint32_t offset = Le32(d + 10);
  if (offset < 14 + header || offset >= n) return Fail(why, "BMP pixel data missing");
  // Headers under 40 bytes are read in the old core layout: 16-bit width at 18, bit depth at 24
  // and no compression field.
  const uint32_t compression = header >= 40 ? Le32(d + 30) : 0;
  const uint32_t bits = header >= 40 ? Le16(d + 28) : Le16(d + 24);
  const uint64_t available = n - offset;
  if (compression == 0 || compression == 3) {
    if (bits == 0) return Fail(why, "BMP bit depth missing");
    // Uncompressed rows, each padded to four bytes, must all be there.
    const uint64_t width = header >= 40 ? Le32(d + 18) : Le16(d + 18);
    // Width 10 at 24 bits is 240 bits: (240 + 31) / 32 gives 8, times 4 makes 32 bytes a row.
    const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (width == 0 || rowBytes * (pixels / width) > available) return Fail(why, "BMP pixel data cut short");
    return PlausibleSize(pixels, n, why);
  }
  // Other compressions have no fixed row size, so only the bound applies, over the bytes from the
  // pixel offset on.
  return PlausibleSize(pixels, static_cast<size_t>(available), why);
}

bool CheckTga(const uint8_t* d, size_t n, uint64_t pixels, std::string& why) {
  if (n < 18) return Fail(why, "TGA header incomplete");
  const uint8_t type = d[2], depth = d[16];
  // A map of 256 entries at 24 bits takes 256 * 3 = 768 bytes.
  const size_t mapBytes = d[1] ? static_cast<size_t>(Le16(d + 5)) * ((d[7] + 7) / 8) : 0;
  size_t at = 18 + d[0] + mapBytes;
  if (at > n) return Fail(why, "TGA header incomplete");
  const size_t pixelBytes = (depth + 7) / 8;
  if (type <= 3) {
    if (pixels * pixelBytes > n - at) return Fail(why, "TGA pixel data cut short");
    return true;
  }
  // Run-length packets: walk them all, so a cut file is refused instead of padded.
  uint64_t done = 0;
  // Each pass uses up at least the packet byte, so the file's length bounds the loop whatever size
  // is claimed.
  while (done < pixels) {
    if (at >= n) return Fail(why, "TGA pixel data cut short");
    const uint8_t packet = d[at++];
    // The low seven bits hold the count less one: 0x83 repeats one stored pixel 4 times, 0x03 is
    // followed by 4 separate pixels.
    const uint64_t count = (packet & 0x7F) + 1u;
    const size_t bytes = (packet & 0x80) ? pixelBytes : pixelBytes * count;
    if (bytes > n - at) return Fail(why, "TGA pixel data cut short");
    at += bytes;
    done += count;
  }
  return PlausibleSize(pixels, n, why);
}

// The format chunk's body: an encoding, a channel count, a rate and a block align the mixer can play.
bool CheckWavFormat(const uint8_t* body, uint32_t length, std::string& why) {
  if (length < 16) return Fail(why, "WAV format chunk too short");
  uint16_t tag = Le16(body);
  const uint16_t channels = Le16(body + 2), blockAlign = Le16(body + 12), bits = Le16(body + 14);
  const uint32_t rate = Le32(body + 4);
  if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes are the plain tag
    if (length < 40) return Fail(why, "WAV extensible format chunk too short");
    tag = Le16(body + 24);
  }
  const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool fl = tag == 3 && bits == 32;
  if (!pcm && !fl) return Fail(why, "WAV encoding the mixer cannot play (PCM 8/16/24/32-bit or 32-bit float)");
  if (channels < 1 || channels > 2) return Fail(why, "WAV with other than 1 or 2 channels");
  if (rate < 8000 || rate > 192000) return Fail(why, "WAV sample rate outside 8,000 to 192,000 Hz");
  // 16-bit stereo must say 2 * 16 / 8 = 4.
  if (blockAlign != channels * bits / 8) return Fail(why, "WAV block align does not match its format");
  return true;
}

}  // namespace

bool NextJpegSegment(std::span<const uint8_t> bytes, size_t& at, JpegSegment& segment) {
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  while (at + 2 <= n) {
    if (d[at] != 0xFF) return false;
    const uint8_t marker = d[at + 1];
    // Stepping a single byte over fill keeps the last FF as the start of the marker.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9) {
      segment = {marker, at, 0};
      at += 2;
      return true;
    }
    if (at + 4 > n) return false;
    const size_t length = static_cast<size_t>(d[at + 2] << 8 | d[at + 3]);
    // The length counts its own two bytes but not the marker's: a length of 16 moves `at` by 18.
    if (length < 2 || length > n - at - 2) return false;
    segment = {marker, at, length};
    at += 2 + length;
    return true;
  }
  return false;
}

bool CheckWav(std::span<const uint8_t> bytes, std::string& why) {
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return Fail(why, "not a RIFF/WAVE file");
  size_t at = 12;
  bool haveFormat = false, haveData = false;
  while (at + 8 <= n) {
    const uint32_t length = Le32(d + at + 4);
    if (length > n - at - 8) return Fail(why, "WAV chunk runs past the end of the file");
    if (std::memcmp(d + at, "fmt ", 4) == 0) {
      if (!CheckWavFormat(d + at + 8, length, why)) return false;
      haveFormat = true;
    } else if (std::memcmp(d + at, "data", 4) == 0) {
      if (!haveFormat) return Fail(why, "WAV data before its format");
      haveData = true;
    }
    // Chunks are padded to an even size: a 5-byte body moves `at` by 8 + 5 + 1 = 14. When the last
    // pad byte is absent, `at` ends at n + 1 and the loop test stops the walk.
    at += 8 + static_cast<size_t>(length) + (length & 1);
  }
  if (!haveFormat) return Fail(why, "WAV without a format chunk");
  if (!haveData) return Fail(why, "WAV without a data chunk");
  return true;
}

bool CheckPictureData(std::span<const uint8_t> bytes, uint32_t width, uint32_t height, std::string& why) {
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  // Widened before multiplying: 65,536 x 65,536 would wrap to 0 in 32 bits.
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (n >= 8 && d[0] == 0x89 && std::memcmp(d + 1, "PNG", 3) == 0) return CheckPng(d, n, pixels, why);
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return CheckJpeg(d, n, pixels, why);
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return CheckBmp(d, n, pixels, why);
  if (n >= 4 && std::memcmp(d, "DDS ", 4) == 0)  // its decoder checks that the data is all there
    return pixels <= kMaxPicturePixels || Fail(why, "picture too large");
  // TGA has no signature at its start, so whatever matched nothing above is read as one.
  return CheckTga(d, n, pixels, why);
}

}  // namespace velmora
