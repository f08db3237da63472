#pragma once
// The reveal: each thing a click reaches in the view outlined (hotspots, then the puzzle's pieces), with the
// cursor it shows at its middle. Made again only when the view has moved.
#include <cstdint>
#include <vector>

#include "content/LocationFile.h"
#include "input/MouseDevice.h"
#include "panorama/Outline.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"

namespace velmora {

struct Outlined {
  int32_t x = 0, y = 0;  // the middle of what shows
  int32_t cursor = 0;
  int32_t index = 0;  // hotspot index, or -1 - piece for a piece
};

class HotspotReveal {
 public:
  HotspotReveal() = default;
  HotspotReveal(const HotspotReveal&) = delete;  // its overlay refers back to it
  HotspotReveal& operator=(const HotspotReveal&) = delete;

  // Outlines over the next frame drawn, with the cursors of `mouse` when it is given.
  void Request(uint32_t colour, const MouseDevice* mouse) {
    colour_ = colour;
    cursors_ = mouse;
    wanted_ = true;
  }
  // Once a frame, before the view draws: whether anything is outlined this frame (it was asked for, and the view
  // rests at a node). `node`, `view` and `puzzle` (its pieces on `board`) stay valid until the frame is drawn.
  bool Prepare(const NodeEntry* node, const PanoramaView* view, const layout::Board* board, bool resting);
  // The outlines as the view's overlay: the view makes them when it is ready for them (while its helper warps).
  const PanoramaView::Overlay* Overlay() const { return &overlay_; }
  // Makes them now, unless the view did already.
  void Make();
  // Over a puzzle, which draws over the view: painted into the frame after it.
  void DrawOver(PixelBuffer& frame) { outlines_.Draw(frame, colour_); }
  void DrawCursors(RenderDevice& device) const;
  // After a move: made afresh at the next node.
  void Forget() {
    outlined_.clear();
    key_ = {};
  }
  // What the last frame outlined, in that order; nothing while a move is under way.
  const std::vector<Outlined>& LastOutlined() const { return outlined_; }

 private:
  struct Key {
    const void* node = nullptr;
    float position = -1.0f;
    bool perspective = false, puzzle = false;
    bool operator==(const Key&) const = default;
  };
  struct ViewOverlay final : PanoramaView::Overlay {
    explicit ViewOverlay(HotspotReveal& r) : reveal(r) {}
    void PaintRow(int32_t y, uint32_t* row, int32_t x0, int32_t x1, std::vector<Covered>* covered) const override {
      reveal.outlines_.PaintRow(y, row, x0, x1, covered);
    }
    uint64_t Version() const override { return reveal.outlines_.Version(); }
    void Prepare() const override { reveal.Make(); }
    HotspotReveal& reveal;
  };
  void AddHotspots();
  void AddPieces();

  Outlines outlines_;
  std::vector<Outlined> outlined_;
  Key key_;
  bool wanted_ = false;
  uint32_t colour_ = 0;
  const MouseDevice* cursors_ = nullptr;
  bool stale_ = false;  // the view has moved: made again before they are painted
  // What this frame outlines, as Prepare was told.
  const NodeEntry* node_ = nullptr;
  const PanoramaView* view_ = nullptr;
  const layout::Board* board_ = nullptr;
  ViewOverlay overlay_{*this};
};

}  // namespace velmora
