/*
 * Messages wait in a locked first-in, first-out queue until a reader takes them with Peek. A read
 * that finds the queue empty runs the pump once on the reading thread, which may fill it through
 * Post. PostMessage only stores the message, while SendMessage bypasses the queue and runs the
 * window procedure directly on the caller's thread.
 */
#include "system/Messages.h"

namespace velmora {

void MessageQueue::Post(const MSG& msg) {
  {
    // The observer runs under observerMutex_, so it must not call Post or SetObserver on this
    // queue: that would lock a non-recursive mutex twice.
    std::lock_guard watch(observerMutex_);
    if (observer_) observer_(msg);
  }
  std::lock_guard lock(mutex_);
  messages_.push_back(msg);
}

void MessageQueue::SetObserver(std::function<void(const MSG&)> observer) {
  std::lock_guard watch(observerMutex_);
  observer_ = std::move(observer);
}

bool MessageQueue::Peek(MSG& out, bool remove) {
  std::unique_lock lock(mutex_);
  if (messages_.empty() && pump_ != nullptr && pumpTarget_ != nullptr) {
    // The pump posts into this queue, so it runs without the lock held.
    lock.unlock();
    pump_->Pump(*pumpTarget_);
    lock.lock();
  }
  // Checked again because the pump may have posted nothing, or another reader may have emptied the
  // queue while it was unlocked.
  if (messages_.empty()) return false;
  out = messages_.front();
  if (remove) messages_.pop_front();
  return true;
}

void MessageQueue::SetPump(EventPump* pump, Window* target) {
  pump_ = pump;
  pumpTarget_ = target;
}

size_t MessageQueue::Size() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

int64_t Window::Dispatch(const MSG& msg) { return proc_ ? proc_(this, msg.message, msg.wParam, msg.lParam) : 0; }

void Window::Show() {
  shown_ = true;
  if (native_ != nullptr) native_->Show();
}

bool PeekMessage(MessageQueue& queue, MSG& out, bool remove) { return queue.Peek(out, remove); }

bool PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (window == nullptr) return false;
  window->Queue().Post(MSG{window, message, wParam, lParam});
  return true;
}

int64_t SendMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (window == nullptr) return 0;
  return window->Dispatch(MSG{window, message, wParam, lParam});
}

void PostQuitMessage(MessageQueue& queue, int exitCode) {
  queue.Post(MSG{nullptr, WM_QUIT, static_cast<uint64_t>(exitCode), 0});
}

}  // namespace velmora
