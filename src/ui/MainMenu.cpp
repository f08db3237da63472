/*
 * Runs a strip of picture buttons that a cover quad hides until the pointer enters the band at the
 * top. Update() starts a cover fade whenever the pointer enters or leaves the band, and marks the
 * button under it as hot, which makes Current() return the other picture. Draw() only paints that
 * state, so hover and fades are decided in Update() alone.
 */
#include "ui/MainMenu.h"

#include "system/Screen.h"
#include "ui/InterfaceAssets.h"

namespace velmora {

void MenuButton::SetPictures(const char* coldFile, const char* hotFile) {
  cold_.LoadFile(coldFile);
  if (cold_.GetTexture() == nullptr) return;  // as before: no hot picture without a cold one
  hot_.LoadFile(hotFile);
}

void MenuButton::SetPlace(int32_t x, int32_t y) {
  position_ = {static_cast<float>(x), static_cast<float>(y)};
  cold_.SetPosition(position_);
  hot_.SetPosition(position_);
}

MainMenu::MainMenu(RenderDevice* device) : device_(device) {
  const float b = screen::kMenuBandBottomCentred;
  // Cover and backdrop get the same corners, so an opaque cover hides the whole strip.
  cover_ = std::make_unique<ScreenQuad>(device, -512.0f, 384.0f, 0.0f, 512.0f, 384.0f, 0.0f, -512.0f, b, 0.0f, 512.0f,
                                        b, 0.0f);
  backdrop_ = std::make_unique<ScreenQuad>(device, -512.0f, 384.0f, 0.0f, 512.0f, 384.0f, 0.0f, -512.0f, b, 0.0f,
                                           512.0f, b, 0.0f);
  sprite_ = std::make_unique<SpriteRenderer>(device);
  const auto& pictures = assets::kMenuButtons;
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<MenuButton> button;
    switch (i) {
      case 0: button = std::make_unique<OpenButton>(device); break;
      case 1: button = std::make_unique<SaveButton>(device); break;
      case 2: button = std::make_unique<AboutButton>(device); break;
      case 3: button = std::make_unique<ExitButton>(device); break;
      default: button = std::make_unique<OptionsButton>(device); break;
    }
    button->SetPictures(pictures[i].cold, pictures[i].hot);
    // Button i starts at i button widths, so the places touch without overlapping.
    button->SetPlace(screen::kMenuButtonSize * i, 0);
    AddButton(std::move(button));
  }
}

MainMenu::~MainMenu() {
  cover_.reset();
  backdrop_.reset();
  sprite_.reset();
  buttons_.clear();
}

MenuButton* MainMenu::ButtonAt(int32_t x, int32_t y) const {
  for (const auto& b : buttons_) {
    const int32_t bx = static_cast<int32_t>(b->Position().x), by = static_cast<int32_t>(b->Position().y);
    // The right and bottom edges are exclusive: a pointer on the border between two buttons
    // belongs to the right one only.
    if (bx <= x && x < bx + screen::kMenuButtonSize && 0 <= y && y < by + screen::kMenuButtonSize) return b.get();
  }
  return nullptr;
}

void MainMenu::Update(MouseDevice& mouse, uint32_t now) {
  const int32_t x = mouse.X(), y = mouse.Y();
  if (y >= screen::kMenuBandBottom) {
    // shown_ makes the fade start once per crossing; without it each update in the same place
    // would restart it.
    if (shown_) {
      cover_->StopFade();
      cover_->Fade(FadeKind::ToOpaque, 1000, now);
      shown_ = false;
    }
    if (hotButton_ != nullptr) {
      hotButton_->hot = false;
      hotButton_ = nullptr;
    }
    return;
  }
  if (!shown_) {
    cover_->StopFade();
    cover_->Fade(FadeKind::ToClear, 1000, now);
    shown_ = true;
  }
  // While the cover is still fading, neither hover nor clicks are taken.
  if (cover_->GetFadeKind() != FadeKind::None) return;
  if (MenuButton* b = ButtonAt(x, y)) {
    if (hotButton_ != nullptr) hotButton_->hot = false;
    b->hot = true;
    hotButton_ = b;
  }
  if (mouse.IsButtonDown(0) && hotButton_ != nullptr) hotButton_->Click();
}

void MainMenu::Draw(uint32_t now) {
  if (!cover_ || !backdrop_) return;
  backdrop_->Draw(now);
  BlendOver(*device_);
  for (const auto& b : buttons_) sprite_->Draw(&b->Current());
  // Drawn last, and blended, so that a half-faded cover dims the buttons beneath it.
  cover_->Draw(now);
  BlendOff(*device_);
}

}  // namespace velmora
