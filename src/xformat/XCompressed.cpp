// Compressed .X streams (tzip, bzip).
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "xformat/XParser.h"

namespace velmora::xfile {

// Expands the chunks that start at byte 20 into `out`, each a four-byte header and then packed
// data. On failure `out` may still hold the chunks already expanded.
bool Decompress(const uint8_t* d, size_t n, std::string& out, const XLimits& limits, std::string& error) {
  if (n < 20) {
    error = "truncated compressed header";
    return false;
  }
  uint32_t total;
  std::memcpy(&total, d + 16, 4);
  // The stored size includes 16 header bytes: 1016 means 1000 bytes of output. Testing for less
  // than 16 first keeps the subtraction from wrapping.
  if (total < 16 || total - 16 > limits.maxFileBytes) {
    error = "compressed size out of range";
    return false;
  }
  const size_t want = total - 16;
  out.clear();
  out.reserve(want);
  size_t pos = 20;
  while (pos < n && out.size() < want) {
    if (n - pos < 4) {
      error = "truncated chunk header";
      return false;
    }
    const uint16_t rawSize = static_cast<uint16_t>(d[pos] | (d[pos + 1] << 8));
    const uint16_t packed = static_cast<uint16_t>(d[pos + 2] | (d[pos + 3] << 8));
    pos += 4;
    // `packed` counts the two mark bytes, so its bounds are tested before they are read and before
    // 2 is taken off below.
    if (packed < 2 || packed > n - pos || d[pos] != 'C' || d[pos + 1] != 'K' || rawSize > 32768 ||
        rawSize > want - out.size()) {
      error = "malformed compressed chunk";
      return false;
    }
    z_stream z{};
    // Negative window bits select raw deflate data without a zlib header.
    if (inflateInit2(&z, -15) != Z_OK) {
      error = "inflate failed";
      return false;
    }
    // Every chunk is a fresh stream but may refer back to earlier output. At 40000 bytes the
    // dictionary is bytes 7232 to 39999.
    if (!out.empty()) {
      const size_t dict = std::min<size_t>(out.size(), 32768);
      inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out.data() + out.size() - dict), static_cast<uInt>(dict));
    }
    const size_t before = out.size();
    out.resize(before + rawSize);
    z.next_in = const_cast<Bytef*>(d + pos + 2);
    z.avail_in = packed - 2u;
    z.next_out = reinterpret_cast<Bytef*>(&out[before]);
    z.avail_out = rawSize;
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = rawSize - z.avail_out;
    inflateEnd(&z);
    // The byte count decides: a chunk that fills its declared size passes even if inflate did not
    // report the stream's end.
    if ((rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) || produced != rawSize) {
      error = "corrupt compressed chunk";
      out.resize(before);
      return false;
    }
    pos += packed;
  }
  if (out.size() != want) {
    error = "compressed data shorter than declared";
    return false;
  }
  return true;
}

}  // namespace velmora::xfile
