#pragma once
// The window and its message queue: the game's only way of hearing about the outside world.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace velmora {

inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;  // only for keys that act while held (the arrows, H)
inline constexpr uint32_t WM_CHAR = 0x0102;
// A key pressed with Alt held.
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
// Keys without a character, as WM_KEYDOWN and WM_SYSKEYDOWN carry them.
inline constexpr uint64_t VK_BACK = 0x08;
inline constexpr uint64_t VK_TAB = 0x09;
inline constexpr uint64_t VK_RETURN = 0x0D;
inline constexpr uint64_t VK_SPACE = 0x20;
inline constexpr uint64_t VK_LEFT = 0x25;
inline constexpr uint64_t VK_RIGHT = 0x27;
inline constexpr uint64_t VK_APPS = 0x5D;      // the menu key (a gamepad's Start): the pointer to the menu row
inline constexpr uint64_t VK_H = 0x48;         // held: every clickable place of the view outlined
inline constexpr uint64_t VK_ADD = 0x6B;       // the keypad's +
inline constexpr uint64_t VK_SUBTRACT = 0x6D;  // the keypad's -
inline constexpr uint64_t VK_F5 = 0x74;
inline constexpr uint64_t VK_F9 = 0x78;
inline constexpr uint64_t VK_F11 = 0x7A;
inline constexpr uint64_t VK_F12 = 0x7B;
// Added to a key's code when Shift was held (Shift+Tab goes backwards).
inline constexpr uint64_t kShiftHeld = 0x10000;

class Window;

struct MSG {
  Window* window = nullptr;
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};

using WindowProcFn = std::function<int64_t(Window*, uint32_t, uint64_t, int64_t)>;

// Turns outside events (the SDL queue) into messages when the queue runs dry.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void Pump(Window& target) = 0;
};

// Something the window shows on screen; absent in tests.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void Show() = 0;
  // Full screen (letterboxed) or a window; false when the display refuses.
  virtual bool SetFullscreen(bool) { return false; }
  virtual bool Fullscreen() const { return false; }
};

class MessageQueue {
 public:
  // Locked, so that any thread may post.
  void Post(const MSG& msg);
  bool Peek(MSG& out, bool remove);
  void SetPump(EventPump* pump, Window* target);
  size_t Size() const;
  // Called for every posted message, on the posting thread, before it is queued.
  void SetObserver(std::function<void(const MSG&)> observer);

 private:
  mutable std::mutex mutex_;
  std::mutex observerMutex_;  // apart from mutex_, so an observer may read the queue
  std::deque<MSG> messages_;
  EventPump* pump_ = nullptr;
  Window* pumpTarget_ = nullptr;
  std::function<void(const MSG&)> observer_;
};

class Window {
 public:
  Window(MessageQueue& queue, WindowProcFn proc) : queue_(queue), proc_(std::move(proc)) {}
  MessageQueue& Queue() { return queue_; }
  int64_t Dispatch(const MSG& msg);
  void SetNative(NativeWindow* native) { native_ = native; }
  NativeWindow* Native() const { return native_; }
  void Show();
  bool IsShown() const { return shown_; }

 private:
  MessageQueue& queue_;
  WindowProcFn proc_;
  NativeWindow* native_ = nullptr;
  bool shown_ = false;
};

bool PeekMessage(MessageQueue& queue, MSG& out, bool remove);
bool PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
int64_t SendMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
void PostQuitMessage(MessageQueue& queue, int exitCode);

}  // namespace velmora
