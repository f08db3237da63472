#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "input/MouseDevice.h"

namespace velmora {
namespace {

using test::DeviceFixture;
using test::TempDir;

struct MouseFixture : test::InputFixture {
  TempDir dir;

  // Cursor pictures: each a solid colour, id in the blue byte, 128 x 128.
  void AddCursors(bool skipForward = false) {
    // Indexed by cursor id, so the order here decides which file each id loads.
    const char* names[6] = {"n.dds", "l.dds", "r.dds", "f.dds", "p.dds", "b.dds"};
    for (uint32_t id = 0; id < 6; ++id) {
      if (skipForward && id == CursorForward) continue;
      test::WriteDdsArgb(dir.File(names[id]), 128, 128, [id](uint32_t, uint32_t) { return 0xFF00FF00u | id; });
    }
    // Registers all six ids even when a file was left out, so the device itself has to cope with
    // the missing picture.
    for (uint32_t id = 0; id < 6; ++id)
      mouse->AddCursor(dir.File(names[id]).c_str(), id == CursorPeg ? 64 : 0, id == CursorPeg ? 64 : 0, id);
  }
  // Moves by an offset from the current position, not to a point, and polls once so the result can
  // be read straight away.
  void Move(int32_t dx, int32_t dy) {
    platform.mouse.Move(dx, dy);
    mouse->Poll();
  }
};

TEST(MouseDeviceTest, PointerClampsToTheScreenOrTheTurnBounds) {
  MouseFixture f;
  f.AddCursors();
  struct Case {
    int32_t cursor, dx, dy, x, y;
  } cases[] = {
      {CursorNeutral, 5000, 5000, 1024, 768}, {CursorNeutral, -9000, -9000, 0, 0},    {CursorRight, 5000, 0, 896, 0},
      {CursorLeft, 0, 5000, 896, 640},        {CursorForward, 5000, 5000, 1024, 768},
  };
  // The rows share one mouse, and each starts where the last ended, so their order matters.
  // CursorRight starts at 0, 0 and stops at 896, which is 1024 - 128; CursorLeft keeps that 896
  // and stops at 640, which is 768 - 128.
  for (const Case& c : cases) {
    f.mouse->SetCursor(c.cursor);
    f.Move(c.dx, c.dy);
    EXPECT_EQ(f.mouse->X(), c.x) << c.cursor;
    EXPECT_EQ(f.mouse->Y(), c.y) << c.cursor;
  }
  // The last row left x at 1024, so this brings it to 5.
  f.Move(-1019, 0);
  f.Move(-40, 0);  // from x = 5 a large step left stops at 0
  EXPECT_EQ(f.mouse->X(), 0);
  f.Move(-10, 0);  // pushing against the edge is no movement
  EXPECT_FALSE(f.mouse->HasMoved());
  f.Move(3, 0);
  EXPECT_TRUE(f.mouse->HasMoved());
}

TEST(MouseDeviceTest, PressIsReportedInExactlyOnePoll) {
  MouseFixture f;
  f.platform.mouse.Press();
  f.mouse->Poll();
  EXPECT_TRUE(f.mouse->ButtonChanged());
  EXPECT_TRUE(f.mouse->IsButtonDown(0));
  f.mouse->Poll();
  EXPECT_FALSE(f.mouse->ButtonChanged());
  EXPECT_TRUE(f.mouse->IsButtonDown(0));
  f.platform.mouse.Release();
  f.mouse->Poll();
  EXPECT_TRUE(f.mouse->ButtonChanged());
  EXPECT_FALSE(f.mouse->IsButtonDown(0));

  // A click entirely between two polls is still seen, as a press then a release.
  f.platform.mouse.Press();
  f.platform.mouse.Release();
  // One poll yields only the press; the release waits for the next, so neither change is lost.
  f.mouse->Poll();
  EXPECT_TRUE(f.mouse->ButtonChanged() && f.mouse->IsButtonDown(0));
  f.mouse->Poll();
  EXPECT_TRUE(f.mouse->ButtonChanged() && !f.mouse->IsButtonDown(0));
}

TEST(MouseDeviceTest, FailedPollKeepsTheLastState) {
  MouseFixture f;
  f.Move(30, 40);
  f.platform.mouse.SetFailing(true);
  // This movement stays pending through the failed poll, and the next good one delivers it: 30 + 5
  // = 35.
  f.platform.mouse.Move(5, 5);
  EXPECT_FALSE(f.mouse->Poll());
  EXPECT_EQ(f.mouse->X(), 30);
  EXPECT_FALSE(f.mouse->HasMoved());
  f.platform.mouse.SetFailing(false);
  f.mouse->Poll();
  EXPECT_EQ(f.mouse->X(), 35);

  // A press is one change: polls that fail after it report none, so nobody sees the press again.
  f.platform.mouse.Press();
  f.mouse->Poll();
  EXPECT_TRUE(f.mouse->ButtonChanged());
  f.platform.mouse.SetFailing(true);
  for (int i = 0; i < 2; ++i) {
    f.mouse->Poll();
    EXPECT_FALSE(f.mouse->ButtonChanged());
    EXPECT_TRUE(f.mouse->IsButtonDown(0));
  }
}

TEST(MouseDeviceTest, MissingCursorIsSkipped) {
  MouseFixture f;
  f.AddCursors(/*skipForward=*/true);
  EXPECT_TRUE(f.mouse->SetCursor(CursorBackwards));
  // A refused id, whether its picture is missing or it is out of range, leaves the earlier cursor
  // installed.
  EXPECT_FALSE(f.mouse->SetCursor(CursorForward));
  EXPECT_FALSE(f.mouse->SetCursor(6));
  EXPECT_EQ(f.mouse->CursorId(), CursorBackwards);
  EXPECT_EQ(f.mouse->Installed()->id, static_cast<uint32_t>(CursorBackwards));
}

TEST(MouseDeviceTest, PegCursorIsDrawnWithItsHotspotAtThePointer) {
  MouseFixture f;
  f.AddCursors();
  f.mouse->SetCursor(CursorPeg);
  f.mouse->ShowCursor(true);
  f.Move(300, 200);
  f.mouse->SetCursorPosition(f.mouse->X(), f.mouse->Y());
  f.device->Clear(0xFF0000FF);
  f.device->Present();
  // The 128-pixel image spans 236..363 x 136..263.
  EXPECT_EQ(f.presenter->At(236, 136), 0xFF00FF04u);
  EXPECT_EQ(f.presenter->At(363, 263), 0xFF00FF04u);
  EXPECT_EQ(f.presenter->At(235, 136), 0xFF0000FFu);
  EXPECT_EQ(f.presenter->At(364, 263), 0xFF0000FFu);
}

// Only the part of a cursor's picture that shows is blended; the frame is exactly the whole picture's blend.
TEST(MouseDeviceTest, ACursorsTransparentMarginChangesNothing) {
  MouseFixture f;
  test::WriteDdsArgb(f.dir.File("c.dds"), 128, 128, [](uint32_t x, uint32_t y) {
    if (x == 70 && y == 90) return 0xFFFFFF00u;
    return x >= 40 && x < 60 && y >= 30 && y < 50 ? 0x80FF0000u : 0x00FFFFFFu;  // clear, but not black
  });
  f.mouse->AddCursor(f.dir.File("c.dds").c_str(), 64, 64, CursorPeg);
  f.mouse->ShowCursor(true);
  f.Move(300, 200);
  f.mouse->SetCursorPosition(f.mouse->X(), f.mouse->Y());
  f.device->Clear(0xFF0000FF);
  f.device->Present();
  const std::vector<uint32_t> shown = f.presenter->Frame();
  EXPECT_EQ(shown[(200 - 64 + 90) * 1024 + 300 - 64 + 70], 0xFFFFFF00u);
  EXPECT_NE(shown[(200 - 64 + 30) * 1024 + 300 - 64 + 40], 0xFF0000FFu);
  // The whole picture blended at the same place, without the cursor.
  f.mouse->ShowCursor(false);
  f.device->Clear(0xFF0000FF);
  f.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  f.device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  f.device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
  f.device->DrawTexture(*f.mouse->CursorPicture(CursorPeg)->GetSurface(), nullptr, 300 - 64, 200 - 64, 0xFFFFFFFFu);
  f.device->Present();
  EXPECT_TRUE(f.presenter->Frame() == shown);
}

TEST(MouseDeviceTest, NoPlatformMouseGivesNoMouse) {
  InputSystem input(nullptr);
  DeviceFixture f;
  EXPECT_EQ(input.CreateMouse(f.device.get()), nullptr);
}

}  // namespace
}  // namespace velmora
