#include "location/HotspotReveal.h"

#include <algorithm>
#include <climits>

#include "graphics/Blend.h"
#include "puzzles/BoardLayouts.h"
#include "system/Screen.h"

namespace velmora {

bool HotspotReveal::Prepare(const NodeEntry* node, const PanoramaView* view, const layout::Board* board, bool resting) {
  const bool wanted = wanted_;
  wanted_ = false;
  if (!wanted) return false;
  // Not while the view turns: they would be made again every frame, and they show where to click, which one does
  // at rest.
  if (node == nullptr || view == nullptr || view->IsTurning() || !resting) {
    Forget();  // made again when the view shows once more
    return false;
  }
  node_ = node;
  view_ = view;
  board_ = board;
  const Key key{node, view->Position(), view->DrawsInPerspective(), board != nullptr};
  if (!(key == key_)) {
    key_ = key;
    stale_ = true;
  }
  outlines_.SetColour(colour_);
  return true;
}

void HotspotReveal::Make() {
  if (!stale_) return;
  stale_ = false;
  outlines_.Clear();
  outlined_.clear();
  AddHotspots();
  if (board_ != nullptr) AddPieces();
}

void HotspotReveal::AddHotspots() {
  const int32_t top = screen::kMenuButtonSize, bottom = screen::kBarTop;
  Outlined o;
  for (size_t i = 0; i < node_->Hotspots().size(); ++i) {
    const HotspotRecord& r = *node_->Hotspots()[i]->Record();
    const PictureBox box{static_cast<int32_t>(std::min<uint32_t>(r.Left, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Top, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Right, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Bottom, INT32_MAX))};
    if (outlines_.Add(*view_, box, top, bottom, o.x, o.y)) {
      o.cursor = static_cast<int32_t>(r.Cursor);
      o.index = static_cast<int32_t>(i);
      outlined_.push_back(o);
    }
  }
}

void HotspotReveal::AddPieces() {
  const int32_t top = screen::kMenuButtonSize, bottom = screen::kBarTop;
  Outlined o;
  for (int k = 0; k < board_->count; ++k) {
    const layout::Box& b = board_->pieces[k].hit;
    if (outlines_.Add(*view_, {b.left, b.top, b.right, b.bottom}, top, bottom, o.x, o.y)) {
      o.cursor = CursorNeutral;
      o.index = -1 - k;
      outlined_.push_back(o);
    }
  }
}

void HotspotReveal::DrawCursors(RenderDevice& device) const {
  if (cursors_ == nullptr) return;
  BlendOver(device);
  // Each cursor's visible part centred on the place it marks (not its click point there: an arrow's tip would put
  // the arrow beside it), and kept whole between the menu row and the bar.
  const int32_t top = screen::kMenuButtonSize, bottom = screen::kBarTop;
  for (const Outlined& o : outlined_)
    if (const CursorEntry* c = cursors_->CursorPicture(o.cursor); c != nullptr && c->GetSurface() != nullptr) {
      const int32_t w = c->drawn.right - c->drawn.left, h = c->drawn.bottom - c->drawn.top;
      const int32_t x = std::clamp(o.x - w / 2, 0, std::max(0, static_cast<int32_t>(screen::kWidth) - w));
      const int32_t y = std::clamp(o.y - h / 2, top, std::max(top, bottom - h));
      device.DrawTexture(*c->GetSurface(), &c->drawn, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFFu);
    }
  BlendOff(device);
}

}  // namespace velmora
