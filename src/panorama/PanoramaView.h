#pragma once
// A node's wide picture wrapped around the player: scrolled, turned and mapped to picture coordinates.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Pictures.h"
#include "panorama/Warp.h"
#include "system/Screen.h"
#include "system/Worker.h"

namespace velmora {

// Flat shows each picture column as one screen column (exact, the default). Perspective looks along each screen
// column's own angle into the cylinder the picture was made for, so straight lines stay straight.
enum class Projection { Flat, Perspective };

class PanoramaView {
 public:
  PanoramaView(RenderDevice* device, float width, float height, float x, float y);

  [[nodiscard]] bool LoadImage(const char* fileName);
  // The node's picture, decoded ahead of the move.
  [[nodiscard]] bool AdoptImage(DecodedPicture picture);
  void SetPosition(float x);
  float Position() const { return position_; }
  bool IsTurning() const { return turning_; }
  // Called every frame: the first call starts the animation, later calls advance it.
  // Started by the first call, moved on by each later one; `now` is the frame's time.
  void Turn(float from, float to, int32_t durationMs, int32_t direction, uint32_t now);
  void StopTurn();
  // Painted over the view as it draws (the hotspot reveal's outlines). A still perspective view keeps its warp with
  // the overlay on it, so that a still frame still costs one copy: painting over a frame just copied meets rows
  // long gone from the cache.
  class Overlay {
   public:
    // Paints frame row y, whose pixel for screen column x0 is row[0], from column x0 to x1 (exclusive); with
    // `covered`, adds each pixel's place in the row and what it held, in the order written.
    struct Covered {
      uint32_t x, pixel;
    };
    virtual void PaintRow(int32_t y, uint32_t* row, int32_t x0, int32_t x1,
                          std::vector<Covered>* covered = nullptr) const = 0;
    // Changes whenever what it paints changes.
    virtual uint64_t Version() const = 0;
    // Called once a draw, before anything is painted: a frame warped anew calls it while the helper warps, so that
    // an overlay made again for a new place costs the frame half as much.
    virtual void Prepare() const = 0;

   protected:
    ~Overlay() = default;
  };
  void Draw(const Overlay* overlay = nullptr);
  void ScreenToImage(int32_t x, int32_t y, int32_t& pictureX, int32_t& pictureY) const;
  // Where screen column x looks, as ScreenToImage maps it: the picture column, and screen row y's picture row as
  // (rowBase + (y - top) * rowStep) >> 16 before the picture's edges clamp it. False outside the view's columns.
  struct ColumnLook {
    int32_t pictureX = 0, rowBase = 0, rowStep = 0;
  };
  bool LookOfColumn(int32_t x, ColumnLook& look) const;
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Right() const { return right_; }
  int32_t Bottom() const { return bottom_; }
  // Perspective needs a picture wide enough for the view to span under 140 degrees; a narrower one stays flat.
  void SetProjection(Projection projection);
  Projection GetProjection() const { return projection_; }
  bool DrawsInPerspective() const;
  // The rows a picture this wide needs for the game's view (1024 x 700, from picture row 70) to show it in
  // perspective: the middle columns look further up and down than the flat view. 0 when it would stay flat.
  static uint32_t PerspectiveRowsNeeded(uint32_t pictureWidth);
  // How the last perspective frame was drawn: pictures whose columns or rows spread further than a vector reaches
  // take the plain path.
  warp::Path WarpPath() const { return warpRows_.path; }
  // Turning frames warp on two cores where the machine has them; tests compare one with two.
  void SetWarpThreads(int threads) { warpThreads_ = threads; }
  // A helper thread that outlives the view (the location's, shared by the views of its nodes); without one the view
  // starts its own on its first two-thread warp.
  void LendWarpHelper(Worker* helper) { lentHelper_ = helper; }

  const SurfaceImage& Picture() const { return picture_; }
  // The picture's pixels, to paint into (a node's animations); null before a picture is loaded. Each change is told
  // with PictureChanged (inclusive picture columns and rows), so that a kept perspective warp redraws the rows that
  // show it, and only those.
  PixelBuffer* PicturePixels() { return picture_.GetSurface() ? &picture_.GetSurface()->Pixels() : nullptr; }
  void PictureChanged(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Whether some picture column from `left` to `right` shows in the view now.
  bool ShowsColumns(int32_t left, int32_t right) const;

 private:
  float W() const { return static_cast<float>(picture_.Width()); }
  float HalfWidth() const { return static_cast<float>(right_ - left_) / 2.0f; }
  void CopyColumns(int32_t from, int32_t to, int32_t x);
  void PrepareWarp() const;
  static constexpr double kTwoPi = 6.283185307179586;
  // The screen rows [yStart, yEnd) a warp draws, and its columns from the view's left up to xEnd.
  struct Span {
    int32_t yStart, yEnd, xEnd;
  };
  void DrawWarped(const Overlay* overlay);
  void ShowKept(const Overlay* overlay, PixelBuffer& dst, const Span& span);
  void WarpChangedAgain(const Overlay* overlay, const Span& span);
  void WarpAnew(const Overlay* overlay, PixelBuffer& dst, const Span& span);
  void Keep(const PixelBuffer& dst, const Span& span);
  void ForgetWarp();
  // Where screen pixel (x, y) of the view looks in the picture, before wrapping and clamping (the row in 16.16).
  void WarpPoint(int32_t x, int32_t y, float& pictureX, int32_t& rowFixed) const;

  RenderDevice* device_;
  SurfaceImage picture_;
  SurfaceImage backBuffer_;
  float position_ = 0.0f;
  int32_t left_, top_, right_, bottom_;
  float sourceTop_ = static_cast<float>(screen::kPictureTop);
  bool turning_ = false;
  uint32_t turnStart_ = 0;
  int32_t turnDuration_ = 0;
  float turnFrom_ = 0.0f;
  float turnTo_ = 0.0f;
  Projection projection_ = Projection::Flat;
  // The warp's tables, made once per picture size: per screen column, the picture column offset from the view's
  // position, and where the column looks down the picture (in the rows' table).
  mutable uint32_t warpWidth_ = 0, warpHeight_ = 0;
  mutable std::vector<float> warpColumn_;
  mutable warp::Rows warpRows_;
  mutable PixelBuffer blended_;   // the picture rows the view needs, blended across: a ring per part
  warp::Columns warpColumns_;     // per frame: each screen column's picture columns
  PixelBuffer warped_;            // the last warp, shown again while the view stays where it is
  float warpedPosition_ = -1.0f;  // where the last warp looked
  bool warpedValid_ = false;
  int32_t dirtyTop_ = 0, dirtyBottom_ = -1;  // view rows of the kept warp to draw again (none when empty)
  int32_t dirtyLeft_ = 0, dirtyRight_ = -1;  // and its columns
  // An overlay on a still perspective view is painted into the kept warp itself, so that the frame stays one copy
  // of the same buffer; the pixels it covered are kept, by row, to put back.
  const Overlay* overlaidBy_ = nullptr;  // none: the kept warp is the view alone
  uint64_t overlaidVersion_ = 0;
  using Covered = Overlay::Covered;
  std::vector<Covered> covered_, fresh_;
  std::vector<uint32_t> coveredRow_, freshCount_;  // per kept row, its first entry (one more at the end); counts
  void CoverRows(const Overlay& overlay, int32_t from, int32_t to);  // kept rows [from, to), holding no overlay
  void UncoverRows(int32_t from, int32_t to);  // puts back what the overlay covers in kept rows [from, to)
  void Uncover();
  // Over rows [y0, y1) of the frame, within the view's columns.
  void PaintOverlay(const Overlay& overlay, PixelBuffer& frame, int32_t y0, int32_t y1) const;
  int warpThreads_ = 0;  // 0: as many as help (two where the machine has two cores)
  warp::Bands bands_;    // the rows of a warp, shared out between this thread and the helper
  std::unique_ptr<Worker> helper_;
  Worker* lentHelper_ = nullptr;
};

}  // namespace velmora
