// SDL's events as the game hears them: every key the game has a use for, with Shift, Alt and a key's repeats, the
// releases of the keys that act while held, and the window's own events. Pushed into SDL's queue under its
// invisible driver and read back as the window's messages.
#include <SDL.h>

#include <ostream>
#include <vector>

#include "TestSupport.h"
#include "system/Platform.h"

namespace velmora {
namespace {

struct Message {
  uint32_t message;
  uint64_t code;
  bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m) {
  return out << "{0x" << std::hex << m.message << ", 0x" << m.code << std::dec << "}";
}

struct PumpFixture {
  bool video = (test::SetEnv("SDL_VIDEODRIVER", "dummy"), test::SetEnv("SDL_AUDIODRIVER", "dummy"), true);
  std::unique_ptr<Platform> platform = CreateSdlPlatform({false, false});
  std::unique_ptr<NativeWindow> native = platform->CreateMainWindow("Velmora", 1024, 768);
  MessageQueue queue;
  Window window{queue, nullptr};

  PumpFixture() { Heard(); }  // whatever the driver queued while the window was made
  // Everything the pump posts for the events pushed since the last call.
  std::vector<Message> Heard() {
    platform->Pump()->Pump(window);
    std::vector<Message> heard;
    for (MSG m; PeekMessage(queue, m, true);) heard.push_back({m.message, m.wParam});
    return heard;
  }
  static void Key(SDL_Keycode sym, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    SDL_PushEvent(&e);
  }
};

// A key with its modifiers, and what the game hears of its press.
struct KeyCase {
  SDL_Keycode sym;
  uint16_t mod;
  std::vector<Message> heard;
};

TEST(SdlEventPumpTest, EveryKeyTheGameUsesIsHeardAsItsKeyOrCharacter) {
  PumpFixture f;
  if (!f.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  const KeyCase cases[] = {
      {SDLK_LEFT, KMOD_NONE, {{WM_KEYDOWN, VK_LEFT}}},
      {SDLK_RIGHT, KMOD_NONE, {{WM_KEYDOWN, VK_RIGHT}}},
      {SDLK_h, KMOD_NONE, {{WM_KEYDOWN, VK_H}}},
      {SDLK_ESCAPE, KMOD_NONE, {{WM_CHAR, 27}}},
      {SDLK_F5, KMOD_NONE, {{WM_KEYDOWN, VK_F5}}},
      {SDLK_F9, KMOD_NONE, {{WM_KEYDOWN, VK_F9}}},
      {SDLK_F11, KMOD_NONE, {{WM_KEYDOWN, VK_F11}}},
      {SDLK_F12, KMOD_NONE, {{WM_KEYDOWN, VK_F12}}},
      {SDLK_APPLICATION, KMOD_NONE, {{WM_KEYDOWN, VK_APPS}}},
      {SDLK_TAB, KMOD_NONE, {{WM_KEYDOWN, VK_TAB}}},
      {SDLK_TAB, KMOD_LSHIFT, {{WM_KEYDOWN, VK_TAB | kShiftHeld}}},
      {SDLK_RETURN, KMOD_NONE, {{WM_KEYDOWN, VK_RETURN}}},
      {SDLK_KP_ENTER, KMOD_NONE, {{WM_KEYDOWN, VK_RETURN}}},
      {SDLK_RETURN, KMOD_LALT, {{WM_SYSKEYDOWN, VK_RETURN}}},
      {SDLK_KP_ENTER, KMOD_RALT | KMOD_LSHIFT, {{WM_SYSKEYDOWN, VK_RETURN}}},
      {SDLK_SPACE, KMOD_NONE, {{WM_KEYDOWN, VK_SPACE}}},
      {SDLK_BACKSPACE, KMOD_NONE, {{WM_KEYDOWN, VK_BACK}}},
      {SDLK_KP_PLUS, KMOD_NONE, {{WM_KEYDOWN, VK_ADD}}},
      {SDLK_KP_MINUS, KMOD_NONE, {{WM_KEYDOWN, VK_SUBTRACT}}},
      {SDLK_EQUALS, KMOD_NONE, {{WM_CHAR, '='}}},
      {SDLK_EQUALS, KMOD_RSHIFT, {{WM_CHAR, '+'}}},  // + where it is shifted =
      {SDLK_MINUS, KMOD_NONE, {{WM_CHAR, '-'}}},
      {SDLK_a, KMOD_NONE, {{WM_CHAR, 'a'}}},
      {SDLK_ESCAPE, KMOD_LALT, {{WM_CHAR, 27}}},  // Alt changes only Enter
      {SDLK_F1, KMOD_NONE, {}},
      {SDLK_UP, KMOD_NONE, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.sym << " mod " << c.mod);
    PumpFixture::Key(c.sym, true, c.mod);
    EXPECT_EQ(f.Heard(), c.heard);
  }
}

// A held key's repeats are heard only where repeating means something: stepping with Tab, the volume, characters.
TEST(SdlEventPumpTest, ARepeatIsHeardOnlyForKeysThatStepOrType) {
  PumpFixture f;
  if (!f.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  const KeyCase cases[] = {
      {SDLK_LEFT, KMOD_NONE, {}},
      {SDLK_h, KMOD_NONE, {}},
      {SDLK_F5, KMOD_NONE, {}},
      {SDLK_F12, KMOD_NONE, {}},
      {SDLK_APPLICATION, KMOD_NONE, {}},
      {SDLK_RETURN, KMOD_NONE, {}},
      {SDLK_RETURN, KMOD_LALT, {}},
      {SDLK_SPACE, KMOD_NONE, {}},
      {SDLK_BACKSPACE, KMOD_NONE, {}},
      {SDLK_ESCAPE, KMOD_NONE, {{WM_CHAR, 27}}},
      {SDLK_TAB, KMOD_LSHIFT, {{WM_KEYDOWN, VK_TAB | kShiftHeld}}},
      {SDLK_KP_PLUS, KMOD_NONE, {{WM_KEYDOWN, VK_ADD}}},
      {SDLK_EQUALS, KMOD_LSHIFT, {{WM_CHAR, '+'}}},
      {SDLK_a, KMOD_NONE, {{WM_CHAR, 'a'}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.sym << " mod " << c.mod);
    PumpFixture::Key(c.sym, true, c.mod, true);
    EXPECT_EQ(f.Heard(), c.heard);
  }
}

// Only keys that act while held tell their release: an arrow once its press was heard, H always. A window that loses
// the focus lets every held key go; one uncovered is drawn again; one closed asks the game to end.
TEST(SdlEventPumpTest, HeldKeysTellTheirReleaseAndTheWindowItsChanges) {
  PumpFixture f;
  if (!f.native) GTEST_SKIP() << "SDL's dummy video driver is not available";
  PumpFixture::Key(SDLK_RIGHT, false);  // never pressed
  PumpFixture::Key(SDLK_TAB, false);
  PumpFixture::Key(SDLK_F5, false);
  PumpFixture::Key(SDLK_a, false);
  EXPECT_EQ(f.Heard(), std::vector<Message>{});
  PumpFixture::Key(SDLK_LEFT, true);
  PumpFixture::Key(SDLK_LEFT, false);
  PumpFixture::Key(SDLK_h, false);
  EXPECT_EQ(f.Heard(), (std::vector<Message>{{WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}, {WM_KEYUP, VK_H}}));
  PumpFixture::Key(SDLK_RIGHT, true);
  PumpFixture::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PumpFixture::Key(SDLK_RIGHT, false);  // let go elsewhere: already told
  EXPECT_EQ(f.Heard(), (std::vector<Message>{
                           {WM_KEYDOWN, VK_RIGHT}, {WM_KEYUP, VK_LEFT}, {WM_KEYUP, VK_RIGHT}, {WM_KEYUP, VK_H}}));
  PumpFixture::WindowEvent(SDL_WINDOWEVENT_EXPOSED);
  PumpFixture::WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  PumpFixture::WindowEvent(SDL_WINDOWEVENT_MOVED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(f.Heard(), (std::vector<Message>{{WM_PAINT, 0}, {WM_PAINT, 0}, {WM_DESTROY, 0}}));
}

}  // namespace
}  // namespace velmora
