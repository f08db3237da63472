// A gamepad plays as the mouse and keyboard do: the stick moves the pointer, A clicks, the shoulders turn, Y holds
// the reveal, Start goes to the menu row. Driven through SDL's virtual joystick, headless.
#include <SDL.h>

#include <cmath>

#include "TestSupport.h"
#include "app/Game.h"
#include "system/Platform.h"

namespace velmora {
namespace {

struct PadWorld : test::DeviceFixture {
  test::ManualClock clock;
  test::TempDir dir;
  test::ScopedCwd cwd{(test::WriteSmallWorld(dir.path), dir.path)};
  bool video = (test::SetEnv("SDL_VIDEODRIVER", "dummy"), test::SetEnv("SDL_AUDIODRIVER", "dummy"), true);
  std::unique_ptr<Platform> platform = CreateSdlPlatform({false, false});
  std::unique_ptr<NativeWindow> native = platform->CreateMainWindow("Velmora", 1024, 768);
  MessageQueue queue;
  std::unique_ptr<Game> game;
  Window window{queue, [this](Window*, uint32_t message, uint64_t key, int64_t) -> int64_t {
                  if (message == WM_KEYDOWN) game->OnKey(key);
                  if (message == WM_KEYUP) game->OnKeyUp(key);
                  return 0;
                }};
  SDL_Joystick* pad = nullptr;
  SDL_Joystick* second = nullptr;  // a second player's pad, where a test plugs one in
  uint32_t now = 1000;

  PadWorld() {
    if (!native) return;
    // Nothing has the focus under the invisible driver, and SDL drops a pad's motion for unfocused programs.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    game = std::make_unique<Game>(device.get(), &window, platform.get());
    queue.SetPump(platform->Pump(), &window);
    game->Load(kStartFile, kStartNode, kStartView);
    pad = Attach();
    Frames(2);
  }
  ~PadWorld() {
    Detach(second);
    Detach(pad);
    game.reset();
    queue.SetPump(nullptr, nullptr);
  }
  static SDL_Joystick* Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Velmora test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  }
  static void Detach(SDL_Joystick*& p) {
    if (p == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(p);
    SDL_JoystickClose(p);
    p = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i, now += 16) {
      clock.Set(now);
      MSG msg;
      while (PeekMessage(queue, msg, true)) window.Dispatch(msg);
      game->Update(now);
      device->BeginScene();
      game->Draw(now);
      device->EndScene();
    }
  }
  void Button(SDL_GameControllerButton b, bool down, SDL_Joystick* on = nullptr) {
    SDL_JoystickSetVirtualButton(on != nullptr ? on : pad, b, down ? SDL_PRESSED : SDL_RELEASED);
    Frames(1);
  }
  void Key(SDL_Keycode sym, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    Frames(1);
  }
  float Position() { return game->GetLocation()->View()->Position(); }
  void Stick(int x, int y) {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
  }
  uint32_t NodeId() { return game->GetLocation()->File()->CurrentNode()->Record()->NodeID; }
};

TEST(GamepadTest, TheStickSteersThePointerOntoAHotspotAndAClicksIt) {
  PadWorld w;
  if (!w.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  ASSERT_NE(w.pad, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(0) || SDL_NumJoysticks() > 0);
  // A small push moves slowly; held, the same push speeds up.
  const int32_t x0 = w.game->Mouse()->X();
  w.Stick(14000, 0);
  w.Frames(2);
  const int32_t early = w.game->Mouse()->X() - x0;
  w.Frames(40);
  const int32_t before = w.game->Mouse()->X();
  w.Frames(2);
  const int32_t late = w.game->Mouse()->X() - before;
  EXPECT_GT(early, 0);
  EXPECT_GT(late, early);
  // Steer onto the first hotspot's middle, as a player would: push towards it, let go when there.
  const std::vector<Location::KeyTarget> targets = w.game->GetLocation()->KeyTargets();
  ASSERT_FALSE(targets.empty());
  for (int i = 0; i < 600; ++i) {
    const int32_t dx = targets[0].x - w.game->Mouse()->X(), dy = targets[0].y - w.game->Mouse()->Y();
    if (std::abs(dx) <= 2 && std::abs(dy) <= 2) break;
    auto push = [](int32_t d) { return d == 0 ? 0 : (d > 0 ? 1 : -1) * std::min(32767, 9000 + std::abs(d) * 400); };
    w.Stick(push(dx), push(dy));
    w.Frames(1);
  }
  w.Stick(0, 0);
  w.Frames(1);
  EXPECT_NEAR(w.game->Mouse()->X(), targets[0].x, 3);
  EXPECT_NEAR(w.game->Mouse()->Y(), targets[0].y, 3);
  EXPECT_EQ(w.game->Mouse()->CursorId(), CursorForward);
  // Y held shows the reveal; let go, it goes.
  w.Button(SDL_CONTROLLER_BUTTON_Y, true);
  EXPECT_TRUE(w.game->RevealShown());
  w.Button(SDL_CONTROLLER_BUTTON_Y, false);
  EXPECT_FALSE(w.game->RevealShown());
  w.Button(SDL_CONTROLLER_BUTTON_A, true);
  w.Button(SDL_CONTROLLER_BUTTON_A, false);
  w.Frames(2);
  EXPECT_EQ(w.NodeId(), 8u);
}

TEST(GamepadTest, ShouldersTurnWhileHeldAndStartGoesToTheMenuRow) {
  PadWorld w;
  if (!w.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  ASSERT_NE(w.pad, nullptr) << SDL_GetError();
  const float start = w.game->GetLocation()->View()->Position();
  w.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  w.Frames(20);
  w.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  const float turned = w.game->GetLocation()->View()->Position();
  EXPECT_GT(turned, start);
  w.Frames(10);
  EXPECT_EQ(w.game->GetLocation()->View()->Position(), turned);  // let go, it stops
  w.Button(SDL_CONTROLLER_BUTTON_START, true);
  w.Button(SDL_CONTROLLER_BUTTON_START, false);
  w.Frames(40);
  EXPECT_LT(w.game->Mouse()->Y(), screen::kMenuButtonSize);
  EXPECT_TRUE(w.game->Menu()->Shown());
  // A on the first button opens its screen.
  w.Button(SDL_CONTROLLER_BUTTON_A, true);
  w.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(w.game->ScreenOpen());
}

// Keys as SDL reports them: Shift+Tab steps the pointer back through what can be clicked, Tab forward; H held shows
// the reveal and its release ends it.
TEST(GamepadTest, ShiftTabStepsBackAndLettingGoOfHEndsTheReveal) {
  PadWorld w;
  if (!w.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  const std::vector<Location::KeyTarget> targets = w.game->GetLocation()->KeyTargets();
  ASSERT_EQ(targets.size(), 2u);
  struct Step {
    uint16_t mod;
    size_t target;
  };
  // From nowhere Shift+Tab takes the last; a Tab read without its Shift would take the first.
  for (const Step& s : {Step{KMOD_LSHIFT, 1}, Step{KMOD_RSHIFT, 0}, Step{KMOD_NONE, 1}, Step{KMOD_NONE, 0}}) {
    SCOPED_TRACE(testing::Message() << "mod " << s.mod << " to " << s.target);
    w.Key(SDLK_TAB, true, s.mod);
    w.Key(SDLK_TAB, false, s.mod);
    EXPECT_EQ(w.game->Mouse()->X(), targets[s.target].x);
    EXPECT_EQ(w.game->Mouse()->Y(), targets[s.target].y);
  }
  w.Key(SDLK_h, true);
  w.Frames(2);
  EXPECT_TRUE(w.game->RevealShown());
  w.Key(SDLK_h, false);
  EXPECT_FALSE(w.game->RevealShown());
  w.Frames(2);
  EXPECT_FALSE(w.game->RevealShown());
}

// A turn lasts while anything still holds it: another pad's shoulder or the arrow let go, or another pad pulled
// out, leaves the first holder turning; the last to let go stops it.
TEST(GamepadTest, ATurnLastsWhileAnyPadOrArrowStillHoldsIt) {
  enum class Holder { Pad, SecondPad, Arrow };
  auto hold = [](PadWorld& w, Holder h, bool down) {
    if (h == Holder::Arrow)
      w.Key(SDLK_RIGHT, down);
    else
      w.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down, h == Holder::SecondPad ? w.second : w.pad);
  };
  struct Case {
    Holder first, other;
    bool pullOut;  // the other holder's pad is pulled out rather than let go
  };
  for (const Case& c : {Case{Holder::Pad, Holder::SecondPad, false}, Case{Holder::Pad, Holder::SecondPad, true},
                        Case{Holder::Arrow, Holder::Pad, false}, Case{Holder::Pad, Holder::Arrow, false}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.first) << " " << static_cast<int>(c.other) << " "
                                    << c.pullOut);
    PadWorld w;
    if (!w.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
    ASSERT_NE(w.pad, nullptr) << SDL_GetError();
    if (c.other == Holder::SecondPad) {
      w.second = PadWorld::Attach();
      ASSERT_NE(w.second, nullptr) << SDL_GetError();
      w.Frames(2);
    }
    hold(w, c.first, true);
    hold(w, c.other, true);
    w.Frames(5);
    if (c.pullOut) {
      PadWorld::Detach(w.second);
      w.Frames(1);
    } else {
      hold(w, c.other, false);
    }
    w.Frames(2);
    const float before = w.Position();
    w.Frames(10);
    EXPECT_GT(w.Position(), before);
    hold(w, c.first, false);
    w.Frames(2);
    const float stopped = w.Position();
    w.Frames(10);
    EXPECT_EQ(w.Position(), stopped);
  }
}

}  // namespace
}  // namespace velmora
