#pragma once
// The game on the small world, drawn into memory frame by frame at times the test chooses.
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/Game.h"
#include "doubles/HeadlessPlatform.h"
#include "graphics/GlyphGrid.h"

namespace velmora::test {

struct GameWorld : DeviceFixture {
  HeadlessPlatform platform;
  TempDir dir;
  ScopedCwd cwd{(WriteSmallWorld(dir.path), dir.path)};
  std::unique_ptr<Game> game = std::make_unique<Game>(device.get(), nullptr, &platform);
  uint32_t now = 1000;

  // `n` frames, 16 ms apart, from `now`.
  void Frames(int n) {
    for (int i = 0; i < n; ++i, now += 16) {
      game->Update(now);
      device->BeginScene();
      game->Draw(now);
      device->EndScene();
    }
  }
  // The hotspot of the current node that a click at screen (x, y) reaches; -1 for none.
  int HotspotAt(int32_t x, int32_t y) {
    int32_t px = 0, py = 0;
    game->GetLocation()->View()->ScreenToImage(x, y, px, py);
    const auto& hotspots = game->GetLocation()->File()->CurrentNode()->Hotspots();
    for (size_t i = 0; i < hotspots.size(); ++i) {
      const HotspotRecord& r = *hotspots[i]->Record();
      if (static_cast<int32_t>(r.Left) <= px && px <= static_cast<int32_t>(r.Right) &&
          static_cast<int32_t>(r.Top) <= py && py <= static_cast<int32_t>(r.Bottom))
        return static_cast<int>(i);
    }
    return -1;
  }
  uint32_t Pixel(int32_t x, int32_t y) { return device->BackBuffer().Pixels().At(x, y) | 0xFF000000u; }
  // The whole frame, row by row, opaque.
  std::vector<uint32_t> Snapshot() {
    const PixelBuffer& px = device->BackBuffer().Pixels();
    std::vector<uint32_t> out;
    out.reserve(size_t{px.Width()} * px.Height());
    for (uint32_t y = 0; y < px.Height(); ++y)
      for (uint32_t x = 0; x < px.Width(); ++x) out.push_back(px.At(x, y) | 0xFF000000u);
    return out;
  }
  // A font whose every glyph is a solid block: a line of text shows as a bar of ink exactly as wide as the text.
  void WriteBlockFont() {
    WriteDdsArgb(glyphs::kFontFile, glyphs::kPictureWidth, glyphs::kPictureHeight,
                 [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  }
};

}  // namespace velmora::test
