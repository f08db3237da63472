#pragma once
// The row of picture buttons under a black cover that fades away when the pointer reaches the top.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Pictures.h"
#include "graphics/ScreenQuad.h"
#include "input/MouseDevice.h"
#include "ui/Screens.h"

namespace velmora {

class MenuButton {
 public:
  explicit MenuButton(RenderDevice* device) : cold_(device), hot_(device) {}
  virtual ~MenuButton() = default;
  void SetPictures(const char* coldFile, const char* hotFile);
  void SetPlace(int32_t x, int32_t y);
  const SpriteTexture& Current() const { return hot ? hot_ : cold_; }
  const Vector2& Position() const { return position_; }
  // Choosing an item is the game's work, from its own test of the menu row.
  virtual void Click() {}
  virtual ScreenKind Opens() const = 0;
  bool hot = false;

 private:
  SpriteTexture cold_;
  SpriteTexture hot_;
  Vector2 position_;
};

class OpenButton : public MenuButton {
  using MenuButton::MenuButton;
  ScreenKind Opens() const override { return ScreenKind::Load; }
};
class SaveButton : public MenuButton {
  using MenuButton::MenuButton;
  ScreenKind Opens() const override { return ScreenKind::Save; }
};
class AboutButton : public MenuButton {
  using MenuButton::MenuButton;
  ScreenKind Opens() const override { return ScreenKind::About; }
};
class ExitButton : public MenuButton {
  using MenuButton::MenuButton;
  ScreenKind Opens() const override { return ScreenKind::Exit; }
};

class OptionsButton : public MenuButton {
  using MenuButton::MenuButton;
  ScreenKind Opens() const override { return ScreenKind::Options; }
};

class MainMenu {
 public:
  explicit MainMenu(RenderDevice* device);
  ~MainMenu();
  // `now`: the frame's time, for the row's fades.
  void Update(MouseDevice& mouse, uint32_t now);
  void Draw(uint32_t now);
  MenuButton* ButtonAt(int32_t x, int32_t y) const;
  void AddButton(std::unique_ptr<MenuButton> button) { buttons_.push_back(std::move(button)); }

  MenuButton* HotButton() const { return hotButton_; }
  bool Shown() const { return shown_; }
  const ScreenQuad* Cover() const { return cover_.get(); }

 private:
  std::unique_ptr<ScreenQuad> cover_;
  std::unique_ptr<ScreenQuad> backdrop_;
  std::vector<std::unique_ptr<MenuButton>> buttons_;  // in row order
  MenuButton* hotButton_ = nullptr;
  RenderDevice* device_;
  std::unique_ptr<SpriteRenderer> sprite_;
  bool shown_ = false;
};

}  // namespace velmora
