// The clear is carried out lazily, row by row: frames must come out exactly as if every pixel had been cleared first.
#include "TestSupport.h"

namespace velmora {
namespace {

using test::DeviceFixture;

Surface Solid(uint32_t w, uint32_t h, uint32_t colour) {
  PixelBuffer px(w, h);
  for (uint32_t y = 0; y < h; ++y) std::fill_n(px.Row(y), w, colour);
  return Surface(std::move(px));
}

TEST(DeferredClearTest, OnlyTheColumnsAndRowsNoCopyCoveredGetTheClearColour) {
  DeviceFixture f;
  RenderDevice& d = *f.device;
  Surface& back = d.BackBuffer();  // taken once, as a view that copies into it does
  const Surface picture = Solid(1024, 700, 0xFF112233u);
  const Rect left{0, 0, 500, 640}, right{600, 0, 1024, 640};
  struct Frame {
    uint32_t clear;
    bool gap;  // two pieces with a gap between them, or nothing drawn at all
  };
  for (const Frame& fr : {Frame{0xFF0000FFu, true}, Frame{0xFFFF0000u, false}, Frame{0xFF00FF00u, true}}) {
    d.Clear(fr.clear);
    if (fr.gap) {
      ASSERT_TRUE(d.UpdateSurface(picture, &left, back, 0, 50));
      ASSERT_TRUE(d.UpdateSurface(picture, &right, back, 600, 50));
    }
    ASSERT_TRUE(d.Present());
    const uint32_t piece = fr.gap ? 0xFF112233u : fr.clear;
    EXPECT_EQ(f.Pixel(0, 49), fr.clear);
    EXPECT_EQ(f.Pixel(0, 50), piece);
    EXPECT_EQ(f.Pixel(499, 689), piece);
    EXPECT_EQ(f.Pixel(500, 50), fr.clear);  // the gap: never copied, so cleared
    EXPECT_EQ(f.Pixel(599, 689), fr.clear);
    EXPECT_EQ(f.Pixel(600, 50), piece);
    EXPECT_EQ(f.Pixel(1023, 689), piece);
    EXPECT_EQ(f.Pixel(1023, 690), fr.clear);
  }
}

TEST(DeferredClearTest, WhatIsDrawnOverACopyOrAGapBlendsWithWhatIsReallyThere) {
  DeviceFixture f;
  RenderDevice& d = *f.device;
  Surface& back = d.BackBuffer();
  const Surface picture = Solid(1024, 700, 0xFF000000u);
  const Rect left{0, 0, 500, 640}, right{600, 0, 1024, 640}, whole{0, 0, 1024, 10};
  // A frame of stale pixels first: nothing of it may show through later frames.
  d.Clear(0xFF123456u);
  d.Present();
  d.Clear(0xFF0000FFu);
  d.UpdateSurface(picture, &left, back, 0, 50);
  // Drawn before the second piece: the band of the first piece is settled with its gap cleared.
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  d.SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
  const Texture sprite = Solid(4, 4, 0x80FFFFFFu);        // half-transparent white
  d.DrawTexture(sprite, nullptr, 498, 100, 0xFFFFFFFFu);  // two columns over the copy, two over the gap
  d.SetRenderState(RenderState::AlphaBlendEnable, 0);
  d.UpdateSurface(picture, &right, back, 600, 50);
  d.UpdateSurface(picture, &whole, back, 0, 700);  // full width: those rows are never filled
  d.Present();
  // round((255 * 128 + c * 127) / 255): over black 128, over blue 128 grey plus blue 255.
  EXPECT_EQ(f.Pixel(499, 100), 0xFF808080u);
  EXPECT_EQ(f.Pixel(500, 100), 0xFF8080FFu);
  EXPECT_EQ(f.Pixel(550, 100), 0xFF0000FFu);
  EXPECT_EQ(f.Pixel(700, 100), 0xFF000000u);
  EXPECT_EQ(f.Pixel(5, 705), 0xFF000000u);
  EXPECT_EQ(f.Pixel(5, 710), 0xFF0000FFu);
}

}  // namespace
}  // namespace velmora

#include "graphics/Blend.h"
#include "graphics/ScreenQuad.h"

namespace velmora {
namespace {

// A picture drawn tinted (a glyph in its ink) over the frame: each channel tinted, round(s * c / 255), then laid over
// by the tinted alpha, exactly, for every alpha and byte of the picture.
TEST(DeferredClearTest, TintedBlendIsExactForEveryAlphaAndByte) {
  test::DeviceFixture f;
  RenderDevice& d = *f.device;
  PixelBuffer px(256, 256);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) px.Row(y)[x] = y << 24 | x << 16 | (255 - x) << 8 | ((x * 7) & 255);
  const Surface picture(std::move(px));
  auto round = [](uint32_t v) { return (v + 127) / 255; };  // never exactly half
  int wrong = 0;
  for (const uint32_t tint : {0xC040A0FFu, 0xFFFFFFFFu - 1, 0x01FFFFFFu, 0xFF000000u}) {
    d.Clear(0xFF000000u);
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x) d.BackBuffer().Pixels().Row(y)[x] = 0xFF000000u | (x ^ y) << 16 | y << 8 | x;
    BlendOver(d);
    d.DrawTexture(picture, nullptr, 0, 0, tint);
    BlendOff(d);
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x) {
        const uint32_t s = picture.Pixels().At(x, y), below = 0xFF000000u | (x ^ y) << 16 | y << 8 | x;
        const uint32_t a = round((s >> 24) * (tint >> 24)), got = f.Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = round(((s >> (8 * c)) & 255) * ((tint >> (8 * c)) & 255)),
                         under = (below >> (8 * c)) & 255;
          const uint32_t want = round(v * a + under * (255 - a));
          if (((got >> (8 * c)) & 255) != want && wrong++ < 3)
            ADD_FAILURE() << "tint " << std::hex << tint << std::dec << " x " << x << " y " << y << " channel " << c
                          << " got " << ((got >> (8 * c)) & 255) << " want " << want;
        }
        wrong += (got >> 24) != 255;
      }
  }
  EXPECT_EQ(wrong, 0);
}

// A colour blended over the whole screen (the fader) gives round((s * a + d * (255 - a)) / 255) exactly, for every
// alpha and every byte underneath.
TEST(DeferredClearTest, ConstantBlendIsExactForEveryAlphaAndByte) {
  test::DeviceFixture f;
  RenderDevice& d = *f.device;
  Surface& back = d.BackBuffer();
  PixelBuffer px(1024, 768);
  for (uint32_t y = 0; y < 768; ++y)
    for (uint32_t x = 0; x < 1024; ++x)
      px.Row(y)[x] = 0xFF000000u | ((x + 170 + y) & 255) << 16 | ((x + 85) & 255) << 8 | (x & 255);
  const Surface under(std::move(px));
  ScreenQuad quad(&d, -512, 384, 0, 512, 384, 0, -512, -384, 0, 512, -384, 0);
  d.SetRenderState(RenderState::Lighting, 0);    // the vertices' own colour, not black
  const uint8_t source[3] = {0x00, 0x9C, 0xFF};  // b, g, r of the blended colour
  int wrong = 0;
  for (uint32_t a = 0; a < 256; ++a) {
    d.Clear(0xFF000000u);
    d.UpdateSurface(under, nullptr, back, 0, 0);
    quad.SetColour(source[2], source[1], source[0], static_cast<uint8_t>(a));
    BlendOver(d);
    quad.Draw(timeGetTime());
    BlendOff(d);
    for (uint32_t y = 0; y < 768; y += 97)
      for (uint32_t x = 0; x < 1024; ++x) {
        const uint32_t below = under.Pixels().At(x, y), got = f.Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          const uint32_t s = source[c], dd = (below >> (8 * c)) & 255;
          const uint32_t want = (s * a + dd * (255 - a) + 127) / 255;  // round half up; never exactly half
          if (((got >> (8 * c)) & 255) != want && wrong++ < 3)
            ADD_FAILURE() << "a " << a << " x " << x << " y " << y << " channel " << c << " under " << dd << " got "
                          << ((got >> (8 * c)) & 255) << " want " << want;
        }
        wrong += (got >> 24) != 255;
      }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace velmora
