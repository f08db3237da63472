#include "Icon.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/Utf8Path.h"
#include "media/Picture.h"
#include "system/Files.h"

namespace world {
namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba Over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

float RoundedSquareDistance(float x, float y, float half, float radius) {
  const float qx = std::fabs(x) - (half - radius), qy = std::fabs(y) - (half - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The picture at a point of the unit square, centre (0, 0), y down.
Rgba Sample(float x, float y) {
  Rgba c{0, 0, 0, 0};
  if (RoundedSquareDistance(x, y, 0.5f, 0.11f) > 0) return c;
  // Stone: warm grey blocks with darker joints.
  const float course = std::floor((y + 0.5f) * 7.0f);
  const float shift = std::fmod(course, 2.0f) * 0.5f;
  const float bx = (x + 0.5f) * 4.0f + shift, by = (y + 0.5f) * 7.0f;
  const bool joint = std::fabs(bx - std::round(bx)) < 0.05f || std::fabs(by - std::round(by)) < 0.08f;
  const float shade = 0.30f + 0.06f * std::sin(course * 2.3f + std::floor(bx) * 1.7f);
  c = joint ? Rgba{0.13f, 0.11f, 0.10f, 1} : Rgba{shade + 0.04f, shade + 0.01f, shade - 0.03f, 1};
  // The archway: a dark opening with a round top.
  const float archHalf = 0.25f, archTop = -0.12f, floorY = 0.42f;
  const float dx = x, dy = y - archTop;
  const bool inArch = (y >= archTop && y <= floorY && std::fabs(x) <= archHalf) ||
                      (y < archTop && dx * dx + dy * dy <= archHalf * archHalf);
  const float rim = std::fabs(std::sqrt(dx * dx + dy * dy) - archHalf - 0.035f);
  if (y < archTop && rim < 0.035f) c = {0.55f, 0.50f, 0.44f, 1};  // the arch's keystones
  if (!inArch) return c;
  c = {0.05f, 0.04f, 0.06f, 1};
  // Glow of the fire on the back wall.
  const float gx = x, gy = y - 0.18f;
  const float glow = std::exp(-(gx * gx + gy * gy) * 16.0f);
  c = Over({1.0f, 0.55f, 0.15f, glow * 0.8f}, c);
  // The brazier's bowl on its foot.
  if (y > 0.24f && y < 0.31f && std::fabs(x) < 0.13f - (y - 0.24f) * 0.8f) return {0.62f, 0.42f, 0.20f, 1};
  if (y >= 0.31f && y < 0.42f && std::fabs(x) < 0.025f) return {0.40f, 0.28f, 0.15f, 1};
  if (y >= 0.38f && y < 0.42f && std::fabs(x) < 0.08f) return {0.40f, 0.28f, 0.15f, 1};
  // The flame: a teardrop, white-yellow at the heart, orange to the edge.
  const float fy = (0.24f - y) / 0.34f;  // 0 at the bowl, 1 at the tip
  if (fy > 0 && fy < 1) {
    const float width = 0.12f * std::sqrt(fy) * (1 - fy) * 2.2f;
    const float wobble = 0.015f * std::sin(fy * 9.0f);
    const float d = std::fabs(x - wobble) / std::max(width, 1e-4f);
    if (d < 1) {
      const float heat = (1 - d) * (1 - fy * 0.6f);
      const Rgba flame{1.0f, 0.45f + 0.5f * heat, 0.08f + 0.7f * heat * heat, std::min(1.0f, (1 - d) * 3.0f)};
      c = Over(flame, c);
    }
  }
  return c;
}

}  // namespace

velmora::PixelBuffer DrawIcon(int size) {
  velmora::PixelBuffer px(static_cast<uint32_t>(size), static_cast<uint32_t>(size));
  constexpr int kSub = 4;  // 4 x 4 samples a pixel: smooth edges at 16 pixels too
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = Sample((x + (sx + 0.5f) / kSub) / size - 0.5f, (y + (sy + 0.5f) / kSub) / size - 0.5f);
          r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
        }
      // Never negative, so adding a half rounds; the icon's bytes stay as they have always been.
      auto byte = [](float v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f +
                                     0.5f);  // NOLINT(bugprone-incorrect-roundings)
      };
      const float cover = a / (kSub * kSub);
      const float k = a > 0 ? 1.0f / a : 0.0f;  // colours un-premultiplied
      px.Row(static_cast<uint32_t>(y))[x] = byte(cover) << 24 | byte(r * k) << 16 | byte(g * k) << 8 | byte(b * k);
    }
  return px;
}

std::string IcoBytes() {
  std::string out;
  auto put16 = [&out](uint32_t v) { out += static_cast<char>(v & 0xff), out += static_cast<char>(v >> 8 & 0xff); };
  auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
  std::vector<int> sizes;
  for (int size : kIconSizes)
    if (size <= 256) sizes.push_back(size);
  put16(0), put16(1), put16(static_cast<uint32_t>(sizes.size()));  // reserved, type 1 (icon), count
  auto entryBytes = [](uint32_t n) { return 40 + n * n * 4 + (n + 31) / 32 * 4 * n; };
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(sizes.size());
  for (int size : sizes) {
    const uint32_t n = static_cast<uint32_t>(size);
    out += static_cast<char>(n & 0xff), out += static_cast<char>(n & 0xff);  // 256 is written as 0
    out += '\0', out += '\0';                                                // no palette, reserved
    put16(1), put16(32), put32(entryBytes(n)), put32(offset);
    offset += entryBytes(n);
  }
  for (int size : sizes) {
    const uint32_t n = static_cast<uint32_t>(size);
    const velmora::PixelBuffer px = DrawIcon(size);
    // The picture's header: twice the height, for the colours and the mask below them.
    put32(40), put32(n), put32(2 * n), put16(1), put16(32), put32(0), put32(entryBytes(n) - 40);
    put32(0), put32(0), put32(0), put32(0);
    for (uint32_t y = n; y-- > 0;)  // bottom row first; ARGB words are B, G, R, A bytes, as the format wants
      for (uint32_t x = 0; x < n; ++x) put32(px.At(x, y));
    // The mask, for readers that ignore alpha: set where the icon is fully transparent.
    for (uint32_t y = n; y-- > 0;) {
      std::string row((n + 31) / 32 * 4, '\0');
      for (uint32_t x = 0; x < n; ++x)
        if (px.At(x, y) >> 24 == 0) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
      out += row;
    }
  }
  return out;
}

bool WriteIcons(const std::string& dir) {
  bool ok = true;
  for (int size : kIconSizes) {
    const std::string folder = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(velmora::Utf8Path(folder), ec);
    const velmora::PixelBuffer px = DrawIcon(size);
    ok &= velmora::SavePng((folder + "/velmora.png").c_str(), px.Data(), px.Width(), px.Height(), px.Pitch());
  }
  return ok && velmora::WriteFileAtomically(dir + "/velmora.ico", IcoBytes());
}

}  // namespace world
