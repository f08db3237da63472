/*
 * Builds one picture of a whole world folder: gathers the distinct pictures that the nodes of its
 * location files name, scales them, labels them and lays them out in rows. In MakeContactSheet
 * nodes become Shown entries, those whose picture loads become Placed ones, and these become
 * tiles, the order kept throughout. BoxScaled scales with weights from Taps and the shared light
 * tables; Lines and NodePieces prepare the text that Font draws. The layout is settled first,
 * since the sheet's height depends on it, and only then are pixels drawn. A picture or font that
 * fails to load adds a line to the problems and the rest carries on.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "content/LocationFile.h"
#include "graphics/GlyphGrid.h"
#include "media/Picture.h"
#include "state/NodeTypes.h"
#include "system/Files.h"
#include "system/Screen.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What a close-up or a board shows of its picture: the columns and rows the screen's view holds.
constexpr int kVisibleColumns = 1025, kVisibleRows = 770;
constexpr int kMargin = 16, kGap = 16, kLabelGap = 4;
constexpr int kSheetWidth = kSheetPanoramaWidth + 2 * kMargin;
constexpr uint32_t kBackground = 0xFF1C1C1C, kNameInk = 0xFFF0D890, kNodeInk = 0xFFB0B0B0;

// sRGB and linear light: a table for decoding, and for encoding the linear values half way between two bytes, so
// that each value comes back as its nearest byte (and a flat colour as itself).
struct Light {
  float linear[256];
  // One threshold between each two neighbouring bytes, so 255 for 256 values. They must stay in
  // rising order for the binary search in Encode.
  float between[255];
  static double Decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
  Light() {
    for (int i = 0; i < 256; ++i) linear[i] = static_cast<float>(Decode(i / 255.0));
    for (int i = 0; i < 255; ++i) between[i] = static_cast<float>(Decode((i + 0.5) / 255.0));
  }
  // The byte is the number of thresholds at or below v. That count is 0 to 255 whatever v is, so a
  // sum that rounding pushed slightly over 1 still gives 255 without a clamp.
  uint32_t Encode(float v) const {
    return static_cast<uint32_t>(std::upper_bound(std::begin(between), std::end(between), v) - std::begin(between));
  }
};

const Light& Lights() {
  static const Light light;
  return light;
}

// For each pixel of `to`, the pixels of `from` it covers and the share of each.
struct Tap {
  int index;
  float weight;
};
// Weights of one output pixel add up to 1, within rounding. From 5 to 2 the scale is 2.5: output 0
// takes pixels 0, 1 and 2 with 0.4, 0.4 and 0.2, and output 1 takes pixels 2, 3 and 4 with 0.2,
// 0.4 and 0.4. Both sizes must be positive.
std::vector<std::vector<Tap>> Taps(int from, int to) {
  const double scale = static_cast<double>(from) / to;
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
  for (int o = 0; o < to; ++o) {
    const double a = o * scale, b = std::min<double>(from, (o + 1) * scale);
    for (int i = static_cast<int>(a); i < from && i < b; ++i) {
      const double covered = std::min<double>(b, i + 1) - std::max<double>(a, i);
      if (covered > 0) taps[static_cast<size_t>(o)].push_back({i, static_cast<float>(covered / (b - a))});
    }
  }
  return taps;
}

// The world's own font, white glyphs with their coverage as alpha.
class Font {
 public:
  // The size must match exactly, because Draw works out cell positions from the fixed grid and
  // reads them without a bounds check.
  bool Load(const std::string& path) {
    ImageInfo info;
    return LoadPictureFromFile(path.c_str(), info, glyphs_) && static_cast<int>(info.width) == glyphs::kPictureWidth &&
           static_cast<int>(info.height) == glyphs::kPictureHeight;
  }
  // Nothing is clipped here: the caller must keep the whole text inside the sheet.
  void Draw(PixelBuffer& sheet, int x, int y, const std::string& text, uint32_t ink) const {
    for (char c : text) {
      const int cell = glyphs::CellOf(c);
      const int cx = cell % glyphs::kColumns * glyphs::kCellWidth, cy = cell / glyphs::kColumns * glyphs::kCellHeight;
      for (int yy = 0; yy < glyphs::kCellHeight; ++yy)
        for (int xx = 0; xx < glyphs::kCellWidth; ++xx) {
          const uint32_t a = glyphs_.At(static_cast<uint32_t>(cx + xx), static_cast<uint32_t>(cy + yy)) >> 24;
          uint32_t& d = sheet.Row(static_cast<uint32_t>(y + yy))[x + xx];
          uint32_t out = 0xFF000000u;
          for (int shift : {16, 8, 0}) {
            // Only the glyph's alpha is used; the colour comes from the ink. Adding 127 rounds to
            // the nearest byte: 28 under an ink of 240 at alpha 128 gives (3556 + 30720 + 127) /
            // 255 = 134.
            const uint32_t from = d >> shift & 0xFF, to = ink >> shift & 0xFF;
            out |= (from * (255 - a) + to * a + 127) / 255 << shift;
          }
          d = out;
        }
      x += glyphs::kCellWidth;
    }
  }

 private:
  PixelBuffer glyphs_;
};

// Pieces into lines of at most `width` characters, a space between two on a line; a piece longer than a line is
// cut across lines.
std::vector<std::string> Lines(const std::vector<std::string>& pieces, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string piece : pieces) {
    // The 1 is the joining space: at width 10, "abcdef" and "ghi" share a line, but "ghij" starts
    // a new one.
    if (!line.empty() && line.size() + 1 + piece.size() > width) lines.push_back(std::exchange(line, ""));
    // A piece this long has already pushed out any unfinished line above, so the order holds. At
    // width 10, 25 characters give two full lines and leave 5 to start the next. The width must be
    // at least 1, or the loop would never shorten the piece.
    for (; piece.size() > width; piece.erase(0, width)) lines.push_back(piece.substr(0, width));
    line += (line.empty() ? "" : " ") + piece;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct Shown {
  std::string picture;
  bool panorama = false;
  std::vector<std::pair<std::string, uint32_t>> nodes;  // file, node id
};

// "GreatHall.X node 14;", "GreatHall1.X node 14" and "AncientRoom.X node 8, 9": the nodes of each file together.
std::vector<std::string> NodePieces(const Shown& s) {
  std::vector<std::string> pieces;
  std::string file;
  for (const auto& [f, id] : s.nodes) {
    // Only neighbouring entries are joined, which is enough because nodes are collected file by
    // file. The semicolon is added when another file follows, so the last piece has none.
    if (f == file) {
      pieces.back() += ", " + std::to_string(id);
    } else {
      if (!pieces.empty()) pieces.back() += ";";
      pieces.push_back(f + " node " + std::to_string(id));
    }
    file = f;
  }
  return pieces;
}

}  // namespace

// Two passes, across and then down, so each source pixel is decoded for the narrow rows once
// rather than for a full two-dimensional box. The area must lie inside the picture; it is not
// checked.
PixelBuffer BoxScaled(const PixelBuffer& px, int left, int top, int width, int height, int outWidth, int outHeight) {
  const Light& light = Lights();
  const auto across = Taps(width, outWidth), down = Taps(height, outHeight);
  // Across first, every row of the area, in linear light.
  std::vector<float> rows(static_cast<size_t>(outWidth) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = px.Row(static_cast<uint32_t>(top + y)) + left;
    float* dst = &rows[static_cast<size_t>(y) * static_cast<size_t>(outWidth) * 3];
    // Channels 0, 1 and 2 come from bits 16, 8 and 0, the order in which they are packed again
    // below. The source's alpha is ignored.
    for (int x = 0; x < outWidth; ++x)
      for (const Tap& t : across[static_cast<size_t>(x)])
        for (int c = 0; c < 3; ++c) dst[x * 3 + c] += light.linear[src[t.index] >> (16 - 8 * c) & 0xFF] * t.weight;
  }
  PixelBuffer out(static_cast<uint32_t>(outWidth), static_cast<uint32_t>(outHeight));
  for (int y = 0; y < outHeight; ++y)
    for (int x = 0; x < outWidth; ++x) {
      float sum[3] = {0, 0, 0};
      for (const Tap& t : down[static_cast<size_t>(y)])
        for (int c = 0; c < 3; ++c)
          sum[c] += rows[(static_cast<size_t>(t.index) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * 3 +
                         static_cast<size_t>(c)] *
                    t.weight;
      out.Row(static_cast<uint32_t>(y))[x] =
          0xFF000000u | light.Encode(sum[0]) << 16 | light.Encode(sum[1]) << 8 | light.Encode(sum[2]);
    }
  return out;
}

ContactSheet MakeContactSheet(const std::string& dir) {
  ContactSheet sheet;
  const std::vector<std::string> files = velmora::LocationFilesIn(dir);
  std::vector<Shown> shown;
  std::map<std::string, size_t> seen;
  for (const std::string& name : files) {
    LocationFile file;
    file.Load((fs::path(dir) / name).string().c_str());
    if (file.Header() == nullptr) continue;  // not a location file
    for (const auto& node : file.Nodes()) {
      const NodeRecord& n = *node->Record();
      // The index offered is the one a new entry would get; for a name already seen, emplace keeps
      // the old index and the node joins that entry. Names are compared exactly, and the first
      // node to name a picture decides whether it counts as a panorama.
      const auto [it, fresh] = seen.emplace(n.Panorama, shown.size());
      if (fresh) shown.push_back({n.Panorama, n.Type == static_cast<uint32_t>(NodeType::Panorama), {}});
      shown[it->second].nodes.emplace_back(name, n.NodeID);
    }
  }

  Font font;
  const bool labelled = font.Load((fs::path(dir) / glyphs::kFontFile).string());
  if (!labelled) sheet.problems.push_back(std::string("the font \"") + glyphs::kFontFile + "\" is missing: no labels");
  struct Placed {
    Shown what;
    PixelBuffer scaled;
    std::vector<std::string> labels;  // the picture's name, then its nodes
    size_t nameLines = 0;
  };
  std::vector<Placed> placed;
  for (Shown& s : shown) {
    ImageInfo info;
    PixelBuffer px;
    const std::string where = s.nodes[0].first + " node " + std::to_string(s.nodes[0].second);
    // The folder check comes first, so a name that fails it is never opened.
    if (!NameStaysInFolder(s.picture) || !LoadPictureFromFile((fs::path(dir) / s.picture).string().c_str(), info, px)) {
      sheet.problems.push_back(where + ": picture \"" + s.picture + "\" is missing or unreadable");
      continue;
    }
    const int w = static_cast<int>(px.Width()), h = static_cast<int>(px.Height());
    const int shownWidth = s.panorama ? w : std::min(w, kVisibleColumns);
    const int shownHeight = s.panorama ? h : std::min(h, kVisibleRows);
    const int outWidth = s.panorama ? kSheetPanoramaWidth : kSheetCloseUpWidth;
    // Keeps the proportions: 1025 x 770 at width 410 becomes 308 high. At least one row remains,
    // even for a very flat picture.
    const int outHeight =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(shownHeight) * outWidth / shownWidth)));
    Placed p{s, BoxScaled(px, 0, 0, shownWidth, shownHeight, outWidth, outHeight), {}, 0};
    if (labelled) {
      const size_t chars = static_cast<size_t>(outWidth / glyphs::kCellWidth);
      p.labels = Lines({s.picture}, chars);
      // Taken before the node lines are added, since it tells the drawing loop where the name's
      // ink ends.
      p.nameLines = p.labels.size();
      for (const std::string& line : Lines(NodePieces(s), chars)) p.labels.push_back(line);
    }
    placed.push_back(std::move(p));
  }

  // Left to right, a new row when the next does not fit; the labels above the pictures, which line up along a row.
  auto labelHeight = [](const Placed& p) {
    return p.labels.empty() ? 0 : static_cast<int>(p.labels.size()) * glyphs::kCellHeight + kLabelGap;
  };
  int y = kMargin, rowHeight = 0;
  for (size_t first = 0; first < placed.size();) {
    size_t end = first;
    int labels = 0;
    for (int x = kMargin; end < placed.size(); ++end) {
      const int w = static_cast<int>(placed[end].scaled.Width());
      // A row takes at least one picture, or the outer loop would stand still. The limit is 1366:
      // a panorama ends exactly there, and three close-ups end at 1278 while a fourth would reach
      // 1704.
      if (end > first && x + w > kSheetWidth - kMargin) break;
      labels = std::max(labels, labelHeight(placed[end]));
      x += w + kGap;
    }
    rowHeight = 0;
    // The second walk over the row, now that its tallest label block is known; it moves first on
    // to the next row.
    for (int x = kMargin; first < end; ++first) {
      const Placed& p = placed[first];
      SheetTile tile;
      tile.picture = p.what.picture;
      for (const auto& [f, id] : p.what.nodes) tile.nodes.push_back(f + " node " + std::to_string(id));
      tile.left = x, tile.top = y + labels;
      tile.width = static_cast<int>(p.scaled.Width()), tile.height = static_cast<int>(p.scaled.Height());
      sheet.tiles.push_back(tile);
      rowHeight = std::max(rowHeight, labels + tile.height);
      x += tile.width + kGap;
    }
    // After the last row y stays at that row's top, so the height below can add rowHeight once.
    // With no pictures the sheet is just its two margins high.
    if (first < placed.size()) y += rowHeight + kGap;
  }
  const int height = y + rowHeight + kMargin;
  sheet.pixels = PixelBuffer(static_cast<uint32_t>(kSheetWidth), static_cast<uint32_t>(height));
  for (int row = 0; row < height; ++row)
    std::fill_n(sheet.pixels.Row(static_cast<uint32_t>(row)), kSheetWidth, kBackground);
  for (size_t i = 0; i < placed.size(); ++i) {
    // Each placed picture got one tile, in order, so one index serves both.
    const SheetTile& t = sheet.tiles[i];
    const Placed& p = placed[i];
    // Counts up from the picture, so a short label sits right above it even when a neighbour's
    // label is taller.
    int line = t.top - kLabelGap - static_cast<int>(p.labels.size()) * glyphs::kCellHeight;
    for (size_t k = 0; k < p.labels.size(); ++k, line += glyphs::kCellHeight)
      font.Draw(sheet.pixels, t.left, line, p.labels[k], k < p.nameLines ? kNameInk : kNodeInk);
    for (int row = 0; row < t.height; ++row)
      std::copy_n(p.scaled.Row(static_cast<uint32_t>(row)), t.width,
                  sheet.pixels.Row(static_cast<uint32_t>(t.top + row)) + t.left);
  }
  return sheet;
}

}  // namespace velmora
