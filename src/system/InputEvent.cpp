/*
 * Translates between player events and window messages through one table, searched by kind in
 * ToMessage and by message number in FromMessage.
 */
#include "system/InputEvent.h"

namespace velmora {
namespace {

using Kind = InputEvent::Kind;

struct Carrier {
  Kind kind;
  uint32_t message;
};
constexpr Carrier kCarriers[] = {
    {Kind::Quit, WM_DESTROY},    {Kind::Redraw, WM_PAINT}, {Kind::Character, WM_CHAR},
    {Kind::KeyDown, WM_KEYDOWN}, {Kind::KeyUp, WM_KEYUP},  {Kind::AltKeyDown, WM_SYSKEYDOWN},
};

}  // namespace

MSG ToMessage(const InputEvent& event, Window* window) {
  for (const Carrier& c : kCarriers)
    if (c.kind == event.kind) return MSG{window, c.message, event.code, 0};
  // Every kind in the enum has a row above, so only a value outside it gets here, and its code is
  // dropped.
  return MSG{window, 0, 0, 0};
}

std::optional<InputEvent> FromMessage(const MSG& message) {
  for (const Carrier& c : kCarriers)
    if (c.message == message.message) return InputEvent{c.kind, message.wParam};
  return std::nullopt;
}

void Post(Window& target, const InputEvent& event) { target.Queue().Post(ToMessage(event, &target)); }

}  // namespace velmora
