#pragma once
// Shared helpers: an in-memory device with the fixed 2D view, and a test clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "doubles/HeadlessPlatform.h"
#include "input/MouseDevice.h"
#include "panorama/Warp.h"
#include "renderer/RenderDevice.h"
#include "system/Clock.h"

namespace velmora::test {

struct DeviceFixture {
  MemoryPresenter* presenter = nullptr;
  std::unique_ptr<RenderDevice> device;

  DeviceFixture() {
    auto p = std::make_unique<MemoryPresenter>();
    presenter = p.get();
    device = std::make_unique<RenderDevice>(std::move(p));
    device->SetTransform(TransformType::Projection, Matrix::OrthoLH(1024.0f, 768.0f, 0.0f, 1.0f));
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::ZEnable, 0);
  }
  uint32_t Pixel(uint32_t x, uint32_t y) const { return device->BackBuffer().Pixels().At(x, y); }
};

// The device plus a scripted mouse read through the game's own input objects.
struct InputFixture : DeviceFixture {
  HeadlessPlatform platform;
  InputSystem input{&platform};
  std::unique_ptr<MouseDevice> mouse = input.CreateMouse(device.get());
};

// Puts the clock under the test's control for the test's lifetime.
struct ManualClock {
  explicit ManualClock(uint32_t start = 1000) { clock::UseManual(start); }
  ~ManualClock() { clock::UseReal(); }
  void Advance(uint32_t ms) { clock::Advance(ms); }
  void Set(uint32_t t) { clock::Set(t); }
};

// A fresh folder under the system temp dir, removed afterwards.
// Sets an environment variable for this process, on every system.
bool SetEnv(const char* name, const char* value);

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return (path / name).string(); }
};

// Runs the test body with the working directory changed to a folder.
struct ScopedCwd {
  std::filesystem::path old;
  explicit ScopedCwd(const std::filesystem::path& p) : old(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~ScopedCwd() { std::filesystem::current_path(old); }
};

// Draws with one warp path while it lives, then with the processor's best again, however the test ends.
class ScopedWarpPath {
 public:
  explicit ScopedWarpPath(warp::Path path) { warp::UsePath(path); }
  ~ScopedWarpPath() { warp::UsePath(warp::BestPath()); }
  ScopedWarpPath(const ScopedWarpPath&) = delete;
  ScopedWarpPath& operator=(const ScopedWarpPath&) = delete;
};

// The paths this processor has, from the plain one up; `missing` names those it lacks, for the test's skip message.
inline std::vector<warp::Path> WarpPathsHere(std::string& missing) {
  std::vector<warp::Path> paths;
  for (warp::Path path : {warp::Path::Plain, warp::Path::Avx2, warp::Path::Avx512}) {
    if (path <= warp::BestPath())
      paths.push_back(path);
    else
      missing += std::string(missing.empty() ? "" : " and ") + (path == warp::Path::Avx2 ? "AVX2" : "AVX-512");
  }
  return paths;
}

}  // namespace velmora::test

#include <functional>
#include <vector>

namespace velmora::test {

// Writes an uncompressed 32-bit A8R8G8B8 .dds whose pixel (x, y) is colour(x, y).
void WriteDdsArgb(const std::string& path, uint32_t width, uint32_t height,
                  const std::function<uint32_t(uint32_t, uint32_t)>& colour);
// A DDS header for any pixel format, followed by raw data.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCC, uint32_t bitCount,
                               uint32_t r, uint32_t g, uint32_t b, uint32_t a);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace velmora::test

namespace velmora::test {

// A two-file world with coded panoramas, the six cursors and menu pictures:
//   AncientRoom.X node 7 (type 0, "room.dds", 2048 wide, column x has colour 0xFF000000 | x),
//     a Forward hotspot at picture x 200..300, y 300..400 to node 8 (view 1000),
//     a hotspot at picture x 200..300, y 600..700 fading to "Garden.X" node 1 (view 300);
//   AncientRoom.X node 8 (type 0, "room.dds"), a Backwards hotspot at 0..2047 x 650..760 back to node 7 (view 512);
//   Garden.X node 1 (type 0, "garden.dds", every pixel 0xFF20A040).
// `node7Extra` is written into node 7's record after its hotspots (an animation, say).
void WriteSmallWorld(const std::filesystem::path& dir, const std::string& node7Extra = "");

}  // namespace velmora::test
