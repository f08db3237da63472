// Frame composition and node entry, each against a bare baseline measured in the same run.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Text.h"
#include "content/LocationFile.h"
#include "graphics/Pictures.h"
#include "graphics/ScreenQuad.h"
#include "location/Location.h"
#include "media/Picture.h"
#include "panorama/Outline.h"
#include "panorama/PanoramaView.h"
#include "state/GameFlags.h"
#include "system/Files.h"

using namespace velmora;

namespace {

// Takes the place of a window: it accepts a finished frame and reports success without reading the
// pixels, so a timed Present holds the device's own work and no display cost. Each device gets its
// own instance through a unique_ptr.
class NullPresenter : public Presenter {
 public:
  HRESULT Present(const uint32_t*, size_t, uint32_t, uint32_t) override { return S_OK; }
};

// The benchmarks share this folder and pass files to each other through it. Nothing here removes
// it, so its files outlive the process, and MakeFiles writes its own again in the next one.
const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "velmora-bench";

// A repeatable opaque picture with detail in each colour channel. Each channel is masked to 8 bits
// before its shift, so none spills into the next: x = 10, y = 20 gives red 70 ^ 60 = 0x7A, green 3
// + 20 = 0x17, blue 10 + 100 = 0x6E, that is 0xFF7A176E.
uint32_t Scene(uint32_t x, uint32_t y) {
  return 0xFF000000u | (((x * 7) ^ (y * 3)) & 0xFF) << 16 | ((x / 3 + y) & 0xFF) << 8 | ((x + y * 5) & 0xFF);
}

// A 6000 x 840 panorama as JPEG and DXT1 DDS, a 64 x 64 sprite and a cursor, made once.
void MakeFiles() {
  // The library may call a benchmark function several times while it settles the iteration count,
  // and most functions here begin with MakeFiles. The flag limits the slow encoding to one pass
  // per process. It is set before the work, so a pass that fails is not tried again.
  static bool made = false;
  if (made) return;
  made = true;
  std::filesystem::create_directories(kDir);
  PixelBuffer pano(6000, 840);
  for (uint32_t y = 0; y < 840; ++y)
    for (uint32_t x = 0; x < 6000; ++x) pano.Row(y)[x] = Scene(x, y);
  SaveJpg((kDir / "pano.jpg").c_str(), pano.Data(), 6000, 840, pano.Pitch(), 90);

  // squish takes its input as bytes in the order R, G, B, A, while the picture holds 0xAARRGGBB
  // words, so the pixels are unpacked into a second buffer.
  std::vector<uint8_t> rgba(size_t{6000} * 840 * 4);
  for (uint32_t y = 0; y < 840; ++y)
    for (uint32_t x = 0; x < 6000; ++x) {
      uint32_t c = pano.At(x, y);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * 6000 + x) * 4];
      // Storing into a byte keeps the low 8 bits, so the shifts need no mask: 0xFF7A176E becomes
      // 7A 17 6E FF. Alpha is written as 255 because DXT1 turns clearly transparent pixels into
      // holes.
      p[0] = c >> 16, p[1] = c >> 8, p[2] = c, p[3] = 255;
    }
  // A DDS file starts with 4 bytes of magic and a 124-byte header, 128 in all. DXT1 then spends 8
  // bytes on each block of 4 x 4 pixels: 1500 x 210 blocks make 2,520,000 bytes.
  std::vector<uint8_t> dds(128 + squish::GetStorageRequirements(6000, 840, squish::kDxt1));
  auto put = [&dds](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
  std::memcpy(dds.data(), "DDS ", 4);
  // The offsets count from the start of the file, magic included. In order: header size, flags,
  // height before width, one mip level, pixel format size, and the flag saying that a
  // four-character code names the format. put copies the machine's own byte order, which suits the
  // format on a little-endian machine.
  put(4, 124), put(8, 0x81007), put(12, 840), put(16, 6000), put(28, 1), put(76, 32), put(80, 4);
  std::memcpy(&dds[84], "DXT1", 4);
  put(108, 0x1000);
  // The range fit is squish's quick, coarser way to choose block colours. It changes the picture
  // quality but not the size of the data that the DXT1 benchmarks decode.
  squish::CompressImage(rgba.data(), 6000, 840, dds.data() + 128, squish::kDxt1 | squish::kColourRangeFit);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // benchmark opens the file.
  std::ofstream((kDir / "pano.dds").string(), std::ios::binary)
      .write(reinterpret_cast<char*>(dds.data()), static_cast<std::streamsize>(dds.size()));

  PixelBuffer sprite(64, 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) sprite.Row(y)[x] = ((x + y) % 3 ? 0xC0000000u : 0xFF000000u) | Scene(x, y);
  SavePng((kDir / "sprite.png").c_str(), sprite.Data(), 64, 64, sprite.Pitch());
  PixelBuffer cursor(128, 128);
  // Opaque white below the diagonal and fully transparent elsewhere: row 0 has no white pixel, row
  // 127 has 127 of them. About half of the cursor therefore leaves the frame behind it as it was.
  for (uint32_t y = 0; y < 128; ++y)
    for (uint32_t x = 0; x < 128; ++x) cursor.Row(y)[x] = (x < y ? 0xFFFFFFFFu : 0x00000000u);
  SavePng((kDir / "cursor.png").c_str(), cursor.Data(), 128, 128, cursor.Pitch());
}

// With blending on, a pixel becomes source x alpha + target x (1 - alpha). The factors are set in
// both cases, but the switch is what callers depend on. It is device state that lasts into later
// draws and the next frame, so each blended group must be closed with a call that passes false.
void SetBlend(RenderDevice& d, bool on) {
  d.SetRenderState(RenderState::AlphaBlendEnable, on);
  d.SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  d.SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
}

// Builds every object before the loop, so the timing covers drawing and Present but no loading.
// The device is declared first because the others hold its address; it is then destroyed after
// them. BM_ComposeFrameSdl draws matching layers with plain blits, so a layer changed here has to
// be changed there too for the two to stay comparable.
void BM_ComposeFrame(benchmark::State& state) {
  MakeFiles();
  RenderDevice device(std::make_unique<NullPresenter>());
  // The origin is the middle of the screen and y points up, so -512, 384 is the top left corner.
  // The quads below are given in these coordinates.
  device.SetTransform(TransformType::Projection, Matrix::OrthoLH(1024, 768, 0, 1));
  PanoramaView view(&device, 1024, 700, 0, 50);
  // SkipWithError does not leave the function. The setup runs on, and the timed loop below then
  // ends before its first pass.
  if (!view.LoadImage((kDir / "pano.jpg").c_str())) state.SkipWithError("pano.jpg did not load");
  view.SetPosition(5800);  // across the wrap seam
  ScreenFader fader(&device, 1024, 768);
  fader.Fade(FadeKind::ToOpaque, 1000, timeGetTime());
  // The band at the top reaches from y = 384 down to 307.2, which is 76.8 rows of the screen; the
  // SDL version rounds this to 77.
  ScreenQuad backdrop(&device, -512, 384, 0, 512, 384, 0, -512, 307.2f, 0, 512, 307.2f, 0);
  ScreenQuad cover(&device, -512, 384, 0, 512, 384, 0, -512, 307.2f, 0, 512, 307.2f, 0);
  cover.SetColour(0, 0, 0, 127);
  SpriteRenderer renderer(&device);
  SpriteTexture sprite(&device);
  sprite.LoadFile((kDir / "sprite.png").c_str());
  Vector2 pos[10];
  // The sprites stand at x = 100, 180 and so on up to 820, all at y = 300, as in the SDL version.
  for (int i = 0; i < 10; ++i) pos[i] = {static_cast<float>(100 + 80 * i), 300.0f};
  SurfaceImage cursor(&device);
  if (!cursor.LoadFile((kDir / "cursor.png").c_str())) state.SkipWithError("cursor.png did not load");
  // The cursor is handed over once and the loop never draws it itself, so its cost lies within the
  // device's own calls. With a hot spot of 0, 0 its top left corner belongs at 500, 400, where the
  // SDL version blits it.
  device.SetCursorProperties(0, 0, cursor.GetSurface());
  device.SetCursorPosition(500, 400);
  device.ShowCursor(true);
  // The quad is twice as wide and twice as high as the screen, so three quarters of its area falls
  // outside and has to be clipped.
  ScreenQuad fade(&device, -1024, 768, 0, 1024, 768, 0, -1024, -768, 0, 1024, -768, 0);
  fade.SetColour(0, 0, 0, 127);

  for (auto _ : state) {
    // The view covers rows 50 to 749. Without the clear, the rows below it would keep the last
    // frame's pixels and the half-black fade would darken them further on each pass.
    device.Clear(0xFF0000FF);
    device.BeginScene();
    view.Draw();
    SetBlend(device, true);
    for (auto& p : pos) {
      sprite.SetPosition(p);
      renderer.Draw(&sprite);
    }
    fade.Draw(timeGetTime());
    // The backdrop replaces what lies under it, so blending goes off for it and on again for the
    // half-transparent cover. The order matters: drawn the other way round, the backdrop would
    // hide the cover.
    SetBlend(device, false);
    backdrop.Draw(timeGetTime());
    SetBlend(device, true);
    cover.Draw(timeGetTime());
    SetBlend(device, false);
    device.EndScene();
    device.Present();
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// The panorama of the frame above in perspective, across the seam; `turning` moves the view every frame.
void Perspective(benchmark::State& state, bool turning, int threads = 0) {
  MakeFiles();
  RenderDevice device(std::make_unique<NullPresenter>());
  PanoramaView view(&device, 1024, 700, 0, 50);
  if (!view.LoadImage((kDir / "pano.jpg").c_str())) state.SkipWithError("pano.jpg did not load");
  view.SetPosition(5800);
  view.SetProjection(Projection::Perspective);
  view.SetWarpThreads(threads);
  if (!view.DrawsInPerspective()) state.SkipWithError("the picture is too narrow for perspective");
  // One draw before the timing, so that in the still case the loop starts with the warp already
  // made.
  view.Draw();
  float position = 5800;
  for (auto _ : state) {
    if (turning) {
      // The position swaps between 5800 and 5801, beginning with 5801 because 5800 was drawn
      // above, so no frame repeats the place of the one before it. Both are whole numbers that a
      // float holds exactly, which makes the comparison reliable.
      position = position == 5800 ? 5801 : 5800;  // every frame warps anew
      view.SetPosition(position);
    }
    view.Draw();  // a still view copies the kept warp
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
// The argument is the number of threads: one, or two where the machine has two cores (the game's choice). Real time,
// as a second thread's work does not show in the caller's processor time.
void BM_PerspectiveWarp(benchmark::State& state) { Perspective(state, true, static_cast<int>(state.range(0))); }
BENCHMARK(BM_PerspectiveWarp)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
void BM_PerspectiveStill(benchmark::State& state) { Perspective(state, false); }
BENCHMARK(BM_PerspectiveStill)->Unit(benchmark::kMicrosecond);

// A still view with the hotspot reveal held (four places outlined) against the same view without it; arg 0: flat or
// perspective, arg 1: reveal. The outlines are made when the view moves and drawn every frame, as the game does; a
// turning frame makes them again (BM_OutlinesMade).
// The panorama at 5800 (across the seam), and four places around it to outline.
const PictureBox kOutlined[] = {
    {5500, 200, 5700, 500}, {5900, 100, 5990, 700}, {0, 300, 200, 400}, {300, 600, 420, 800}};
// Shared setup for the outline benchmarks. A failed load is recorded in the state and the function
// still returns normally, so callers may go on with their setup and their loop is skipped.
void OpenPanorama(benchmark::State& state, PanoramaView& view, Projection projection) {
  MakeFiles();
  if (!view.LoadImage((kDir / "pano.jpg").c_str())) state.SkipWithError("pano.jpg did not load");
  view.SetPosition(5800);
  view.SetProjection(projection);
}

void BM_StillFrameReveal(benchmark::State& state) {
  // One view per projection, shared by the runs with and without the reveal: buffers placed elsewhere in memory
  // (huge pages or not) differ by more than the reveal costs.
  struct Shown {
    RenderDevice device{std::make_unique<NullPresenter>()};
    PanoramaView view{&device, 1024, 700, 0, 50};
    Outlines outlines;
  };
  static std::unique_ptr<Shown> shown[2];
  const int perspective = state.range(0) != 0 ? 1 : 0;
  if (!shown[perspective]) {
    shown[perspective] = std::make_unique<Shown>();
    Shown& s = *shown[perspective];
    OpenPanorama(state, s.view, perspective ? Projection::Perspective : Projection::Flat);
    int32_t cx = 0, cy = 0;
    for (const PictureBox& b : kOutlined) s.outlines.Add(s.view, b, 50, 750, cx, cy);
    s.outlines.SetColour(0xFFFFE08A);
  }
  RenderDevice& device = shown[perspective]->device;
  PanoramaView& view = shown[perspective]->view;
  const Outlines* reveal = state.range(1) != 0 ? &shown[perspective]->outlines : nullptr;
  for (auto _ : state) {
    device.Clear(0xFF0000FF);
    device.BeginScene();
    view.Draw(reveal);  // as the game draws it: the view paints them as it draws
    device.EndScene();
    device.Present();
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
BENCHMARK(BM_StillFrameReveal)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The reveal shown and let go on every other frame of a still perspective view: each shown frame paints the outlines
// into the kept warp and each next one puts back what they covered (arg 1), against the same frames without (arg 0).
void BM_RevealShownAndLetGo(benchmark::State& state) {
  RenderDevice device(std::make_unique<NullPresenter>());
  PanoramaView view(&device, 1024, 700, 0, 50);
  OpenPanorama(state, view, Projection::Perspective);
  Outlines outlines;
  int32_t cx = 0, cy = 0;
  for (const PictureBox& b : kOutlined) outlines.Add(view, b, 50, 750, cx, cy);
  outlines.SetColour(0xFFFFE08A);
  view.Draw();
  view.Draw();  // kept
  const bool reveal = state.range(0) != 0;
  bool shown = false;
  for (auto _ : state) {
    shown = !shown;
    device.Clear(0xFF0000FF);
    device.BeginScene();
    view.Draw(reveal && shown ? &outlines : nullptr);
    device.EndScene();
    device.Present();
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
BENCHMARK(BM_RevealShownAndLetGo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame warped anew in perspective (on the game's two threads) with the reveal made again, against one without: as
// the frame on which a turning view comes to rest (the game hides the outlines while it turns) or a node's first.
void BM_NewViewReveal(benchmark::State& state) {
  RenderDevice device(std::make_unique<NullPresenter>());
  PanoramaView view(&device, 1024, 700, 0, 50);
  OpenPanorama(state, view, Projection::Perspective);
  // Made when the view asks, as the game's are: while the helper warps.
  struct Made final : PanoramaView::Overlay {
    explicit Made(const PanoramaView& v) : view(v) { outlines.SetColour(0xFFFFE08A); }
    void PaintRow(int32_t y, uint32_t* row, int32_t x0, int32_t x1, std::vector<Covered>* covered) const override {
      outlines.PaintRow(y, row, x0, x1, covered);
    }
    uint64_t Version() const override { return outlines.Version(); }
    void Prepare() const override {
      int32_t cx = 0, cy = 0;
      outlines.Clear();
      for (const PictureBox& b : kOutlined) outlines.Add(view, b, 50, 750, cx, cy);
    }
    const PanoramaView& view;
    mutable Outlines outlines;
  } made(view);
  const bool reveal = state.range(0) != 0;
  float position = 5800;
  for (auto _ : state) {
    position = position == 5800 ? 5801 : 5800;
    view.SetPosition(position);
    device.Clear(0xFF0000FF);
    device.BeginScene();
    view.Draw(reveal ? &made : nullptr);
    device.EndScene();
    device.Present();
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
BENCHMARK(BM_NewViewReveal)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OutlinesMade(benchmark::State& state) {
  RenderDevice device(std::make_unique<NullPresenter>());
  PanoramaView view(&device, 1024, 700, 0, 50);
  OpenPanorama(state, view, Projection::Perspective);
  Outlines outlines;
  int32_t cx = 0, cy = 0;
  for (auto _ : state) {
    // Emptied on every pass, so that each one makes the same four outlines rather than adding to
    // those of earlier passes.
    outlines.Clear();
    for (const PictureBox& b : kOutlined) outlines.Add(view, b, 50, 750, cx, cy);
    benchmark::DoNotOptimize(cx);
  }
}
BENCHMARK(BM_OutlinesMade)->Unit(benchmark::kMicrosecond);

// A still view of a location's node with a fire of 8 frames of 60 x 90 on screen, a new frame every frame (60 a
// second: the dearest an animation can be), against the same node without it; arg 0: flat or perspective, arg 1:
// animated. Through the location, as the game draws it.
void BM_StillFrameAnimated(benchmark::State& state) {
  MakeFiles();
  // This function runs for four argument pairs and perhaps several times for each, so its files
  // are written once. MakeFiles has to come first, as it creates the folder.
  static bool written = false;
  if (!written) {
    written = true;
    // Eight frames of 60 pixels side by side make the 480. The pattern uses x % 60 and so starts
    // again in each frame: the frames look alike and cost the same to blend.
    PixelBuffer fire(480, 90);
    for (uint32_t y = 0; y < 90; ++y)
      for (uint32_t x = 0; x < 480; ++x) fire.Row(y)[x] = (x % 60 + y) % 7 ? 0xC0F08020u : 0x00000000u;
    SavePng((kDir / "fire.png").c_str(), fire.Data(), 480, 90, fire.Pitch());
    // Two nodes with the same picture, numbered 1 and 2; the first also carries the animation.
    // Load below picks one by its number, so the runs differ in the animation alone.
    std::ofstream((kDir / "bench.X").string()) << "xof 0303txt 0032\n"
                                               << LocationTemplatesText() << "LocationRecord { \"bench.X\"; \"\";\n"
                                               << " NodeRecord { \"pano.jpg\"; 1; 0;\n  AnimationRecord { "
                                                  "\"fire.png\"; 5850; 400; 60; 90; 8; 8; 60; 1; 0; 0; }\n }\n"
                                               << " NodeRecord { \"pano.jpg\"; 2; 0; }\n}\n";
  }
  // The location file names its pictures without a folder, so they are looked up from the working
  // folder. It is switched for the load and put back before the timing.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(kDir);
  RenderDevice device(std::make_unique<NullPresenter>());
  GameFlags flags;
  Location location(&device, &flags, nullptr);
  location.SetProjection(state.range(0) != 0 ? Projection::Perspective : Projection::Flat);
  location.Load("bench.X", state.range(1) != 0 ? 1 : 2, 5800);
  std::filesystem::current_path(before);
  if (location.View() == nullptr) state.SkipWithError("bench.X did not load");
  // A made-up clock that moves 16 ms per pass. With the real clock, quick passes could fall within
  // the same millisecond and the animation would stand still for many of them.
  uint32_t now = 1000;
  for (auto _ : state) {
    device.Clear(0xFF0000FF);
    device.BeginScene();
    location.Update(now += 16);
    device.EndScene();
    device.Present();
    benchmark::DoNotOptimize(device.BackBuffer().Pixels().Data());
  }
}
BENCHMARK(BM_StillFrameAnimated)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The floor for any frame: copying 1024 x 768 x 4 = 3,145,728 bytes once, with nothing drawn.
void BM_MemcpyFrame(benchmark::State& state) {
  PixelBuffer a(1024, 768), b(1024, 768);
  for (auto _ : state) {
    std::memcpy(b.Data(), a.Data(), size_t{1024} * 768 * 4);
    benchmark::DoNotOptimize(b.Data());
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_ComposeFrameSdl(benchmark::State& state) {
  MakeFiles();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* pano = IMG_Load((kDir / "pano.jpg").c_str());
  // Converted to the target's pixel format up front, so the blits in the loop need not convert
  // each pixel.
  SDL_Surface* panoArgb = SDL_ConvertSurfaceFormat(pano, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* sprite = IMG_Load((kDir / "sprite.png").c_str());
  SDL_Surface* cursor = IMG_Load((kDir / "cursor.png").c_str());
  SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceBlendMode(cursor, SDL_BLENDMODE_BLEND);
  SDL_Surface* fade = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
  // Black with alpha 0x7F = 127, the strength that the fade and cover quads have in
  // BM_ComposeFrame.
  SDL_FillRect(fade, nullptr, 0x7F000000u);
  SDL_SetSurfaceBlendMode(fade, SDL_BLENDMODE_BLEND);
  SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, 1024, 77, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(band, nullptr, 0x7F000000u);
  SDL_SetSurfaceBlendMode(band, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_FillRect(target, nullptr, 0xFF0000FFu);
    // Three copies lay the picture across its seam: columns 5801 to 5999 go to 512 to 710, columns
    // 0 to 312 to 711 to 1023, and columns 5288 to 5799 to 0 to 511. Row 70 centres 700 rows in
    // 840. SDL_BlitSurface ignores the target's width and height and writes the clipped rectangle
    // back, so the rectangles are set anew for each blit.
    SDL_Rect src{5801, 70, 199, 700}, dst{512, 50, 0, 0};
    SDL_BlitSurface(panoArgb, &src, target, &dst);
    src = {0, 70, 313, 700}, dst = {711, 50, 0, 0};
    SDL_BlitSurface(panoArgb, &src, target, &dst);
    src = {5288, 70, 512, 700}, dst = {0, 50, 0, 0};
    SDL_BlitSurface(panoArgb, &src, target, &dst);
    for (int i = 0; i < 10; ++i) {
      SDL_Rect d{100 + 80 * i, 300, 0, 0};
      SDL_BlitSurface(sprite, nullptr, target, &d);
    }
    SDL_BlitSurface(fade, nullptr, target, nullptr);
    SDL_Rect bandRect{0, 0, 1024, 77};
    SDL_FillRect(target, &bandRect, 0xFF000000u);
    SDL_BlitSurface(band, nullptr, target, nullptr);
    SDL_Rect c{500, 400, 0, 0};
    SDL_BlitSurface(cursor, nullptr, target, &c);
    benchmark::DoNotOptimize(target->pixels);
  }
  for (SDL_Surface* s : {target, pano, panoArgb, sprite, cursor, fade, band}) SDL_FreeSurface(s);
}
BENCHMARK(BM_ComposeFrameSdl)->Unit(benchmark::kMicrosecond);

// The image is made and destroyed inside the loop, so each pass pays for reading, decoding, the
// surface and its release. BM_BareSdlImageJpeg is the baseline.
void BM_NodeEntryJpeg(benchmark::State& state) {
  MakeFiles();
  RenderDevice device(std::make_unique<NullPresenter>());
  for (auto _ : state) {
    SurfaceImage image(&device);
    if (!image.LoadFile((kDir / "pano.jpg").c_str())) state.SkipWithError("pano.jpg did not load");
    benchmark::DoNotOptimize(image.GetSurface());
  }
}
BENCHMARK(BM_NodeEntryJpeg)->Unit(benchmark::kMillisecond);

void BM_BareSdlImageJpeg(benchmark::State& state) {
  MakeFiles();
  for (auto _ : state) {
    SDL_Surface* s = IMG_Load((kDir / "pano.jpg").c_str());
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_BareSdlImageJpeg)->Unit(benchmark::kMillisecond);

// A move to a node whose picture was decoded ahead (arriving at the other node asked for it), up to its first
// frame drawn; compare with BM_NodeEntryJpeg, the same picture decoded on the spot.
void BM_MoveToPrefetchedNode(benchmark::State& state) {
  MakeFiles();
  // A second name for the same picture gives each node a file of its own at equal decoding cost.
  // The copy may remain from an earlier call or run, and without skip_existing copy_file would
  // throw then.
  std::filesystem::copy_file(kDir / "pano.jpg", kDir / "pano2.jpg", std::filesystem::copy_options::skip_existing);
  // The end of a hotspot record, from just after its target node. Node 1 gets target 2 and node 2
  // gets target 1, so each leads to the other.
  const std::string hot = "; 512; \"\"; 0; 0; 0; 200; 500; 1000; 3; 0; 0; }\n";
  std::ofstream((kDir / "Bench.X").string())
      << "xof 0303txt 0032\n"
      << LocationTemplatesText() << "LocationRecord { \"Bench.X\"; \"\";\n"
      << " NodeRecord { \"pano.jpg\"; 1; 0;\n  HotspotRecord { 0; \"\"; \"\"; \"\"; 2" << hot << " }\n"
      << " NodeRecord { \"pano2.jpg\"; 2; 0;\n  HotspotRecord { 0; \"\"; \"\"; \"\"; 1" << hot << " }\n}\n";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(kDir);
  {
    // The inner block ends before the working folder is put back, so the location and its
    // prefetcher are gone by then and cannot look up a relative name in the wrong folder.
    RenderDevice device(std::make_unique<NullPresenter>());
    device.SetTransform(TransformType::Projection, Matrix::OrthoLH(1024, 768, 0, 1));
    GameFlags flags;
    Location location(&device, &flags, nullptr);
    location.Load("Bench.X", 1, 0);
    uint32_t next = 2;
    for (auto _ : state) {
      state.PauseTiming();
      // Waits outside the timing until the other node's picture is ready. Without this the timed
      // Load could also include the rest of a decode still under way.
      location.Prefetcher()->WaitIdle();
      state.ResumeTiming();
      location.Load("Bench.X", next, 0);
      device.Clear(0xFF0000FFu);
      location.Update(timeGetTime());
      device.Present();
      // Swaps the two nodes: 3 - 2 = 1 and 3 - 1 = 2.
      next = 3 - next;
    }
  }
  std::filesystem::current_path(before);
}
BENCHMARK(BM_MoveToPrefetchedNode)->Unit(benchmark::kMillisecond);

void BM_NodeEntryDxt1(benchmark::State& state) {
  MakeFiles();
  RenderDevice device(std::make_unique<NullPresenter>());
  for (auto _ : state) {
    SurfaceImage image(&device);
    if (!image.LoadFile((kDir / "pano.dds").c_str())) state.SkipWithError("pano.dds did not load");
    benchmark::DoNotOptimize(image.GetSurface());
  }
}
BENCHMARK(BM_NodeEntryDxt1)->Unit(benchmark::kMillisecond);

// Reads the file and decodes its blocks, skipping the 128 header bytes unparsed. Both buffers live
// outside the loop, so later passes can reuse their memory.
void BM_BareSquishDxt1(benchmark::State& state) {
  MakeFiles();
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> rgba(size_t{6000} * 840 * 4);
  for (auto _ : state) {
    ReadWholeFile((kDir / "pano.dds").c_str(), bytes);
    squish::DecompressImage(rgba.data(), 6000, 840, bytes.data() + 128, squish::kDxt1);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_BareSquishDxt1)->Unit(benchmark::kMillisecond);

}  // namespace
