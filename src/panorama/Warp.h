#pragma once
// The perspective warp in two passes: across (each screen column blends its two picture columns, on every picture
// row the view needs) and down (each screen pixel blends two of those rows). Weights are in 1/64. AVX2 and AVX-512
// paths run where the processor has them; the plain path gives the same pixels.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::warp {

// The plain path, eight columns at a time with AVX2, or sixteen with AVX-512. Tables record the path they were made
// for, so one frame never mixes them.
enum class Path { Plain, Avx2, Avx512 };
Path BestPath();
// Tests compare the paths; a path the processor lacks falls back to the best it has.
void UsePath(Path path);
Path CurrentPath();

// Per picture size: where each screen pixel looks down its column.
struct Rows {
  Path path = Path::Plain;
  int32_t columns = 0;
  std::vector<int32_t> base, step;  // per screen column, the top row's source row and the step per row, in 16.16
  int32_t lastFixed = 0;            // the picture's last row, in 16.16: rows beyond repeat the edge
  int32_t firstRow = 0;             // the blended rows start at this picture row
  int32_t blendedRows = 0;          // and are this many (the last picture row repeats past the picture)
  // The blended rows live in a ring this many rows deep (a power of two): enough for the rows any one screen row
  // reads and the few made ahead of it, small enough to stay in the cache between being made and being read.
  int32_t ringRows = 0;
  // Per screen row and group of columns: the first blended row any of the group's pixels reads. Empty (and the path
  // plain) when some group reads further than the vector path reaches.
  std::vector<int32_t> groupRow;
  std::vector<int32_t> rowsNeeded;  // per screen row: blended rows that must be ready before it is drawn
  std::vector<int32_t> rowsFirst;   // per screen row: the first blended row it reads (no later row reads an earlier)
  std::vector<uint8_t> rowReach;    // per screen row: how many rows past its first a group's pixels may start
};

// Shared by the kernels and the tables made for them.
inline constexpr int32_t kAvx2Lanes = 8, kAvx512Lanes = 16;  // 32-bit pixels in a 256-bit and a 512-bit register
inline int32_t Lanes(Path path) { return path == Path::Avx512 ? kAvx512Lanes : path == Path::Avx2 ? kAvx2Lanes : 0; }
// How far past a group's first row its pixels may start: the vector path has a version for each reach up to this.
inline constexpr int32_t kMaxReach = 4;
inline int32_t SourceRow(const Rows& r, int32_t i, int32_t y) {
  return std::clamp(r.base[static_cast<size_t>(i)] + y * r.step[static_cast<size_t>(i)], 0, r.lastFixed);
}

Rows MakeRows(std::vector<int32_t> base, std::vector<int32_t> step, int32_t screenRows, int32_t pictureHeight);

// Per frame: which picture columns each screen column blends, and how.
struct Columns {
  Path path = Path::Plain;
  std::vector<int32_t> x0, x1;   // per screen column, x1 the next column (wrapped)
  std::vector<uint8_t> fx;       // the weight of x1, 0..63
  int32_t width = 0, pitch = 0;  // the picture's width, and its row length in memory, in pixels
  // Per group: the first picture column its pixels read, or -1 when the group is blended a pixel at a time (the seam,
  // the picture's right end); then a permutation index per column and a weight per column (fx << 9 in both words).
  std::vector<int32_t> groupStart, groupIndex;
  std::vector<uint32_t> groupKeep;  // per group, AVX-512: which of the two loads' 32 pixels lie in the picture
  std::vector<uint32_t> groupWeights;
  // AVX-512: per group, 128 bytes of weight pairs (64 - fx, fx) per channel, in the order its mix unpacks them.
  std::vector<uint8_t> groupPairs;
};
// Screen column i looks at picture column `position + offsets[i]`, wrapped into `width`; rows are `pitch` long.
void FillColumns(Columns& c, float position, const std::vector<float>& offsets, int32_t width, int32_t pitch);

// Where blended row `row` starts in the ring.
inline size_t RingOffset(const Rows& r, int32_t row) {
  return static_cast<size_t>(row & (r.ringRows - 1)) * static_cast<size_t>(r.columns);
}

// One blended row: `out[i]` mixes the picture row's columns x0 and x1 of screen column i, for i from `first` to n
// (columns before `first`, back to a multiple of sixteen, may be written too, with the same values). The picture row
// `aheadRows` further on (negative: further up) is asked for meanwhile, as the next to be read.
void BlendAcross(const Columns& c, const uint32_t* pictureRow, uint32_t* out, int32_t first, int32_t n,
                 int32_t aheadRows = 2);
// Two rows at once: the same pixels, with each group's tables read once.
void BlendAcross2(const Columns& c, const uint32_t* rowA, const uint32_t* rowB, uint32_t* outA, uint32_t* outB,
                  int32_t first, int32_t n, int32_t aheadRows = 2);
// Four rows at once (`aheadRows` as for one row: four further on are the next to be read).
void BlendAcross4(const Columns& c, const uint32_t* const* rows, uint32_t* const* outs, int32_t first, int32_t n,
                  int32_t aheadRows);
// One screen row `y` of the view from the blended rows (`blended` is the ring: Rows::ringRows rows of `columns`),
// columns `first` to n as above.
void BlendDown(const Rows& r, const uint32_t* blended, int32_t y, uint32_t* out, int32_t first, int32_t n);

// Screen rows taken in bands from either end: one thread draws from the top down, another from the bottom up, and
// they meet wherever the slower one has got to. Each thread's bands follow one another, so its ring of blended rows
// carries on from band to band. Closed after Reset until Open(), so the helper can be woken before the frame's
// column tables are ready.
class Bands {
 public:
  static constexpr int32_t kRows = 16;
  void Reset(int32_t from, int32_t to);
  void Open();
  // The next band from that end, [from, to); false once the two ends have met. Waits while closed.
  bool TakeTop(int32_t& from, int32_t& to);
  bool TakeBottom(int32_t& from, int32_t& to);

 private:
  bool Take(uint64_t one, int32_t& from, int32_t& to);
  int32_t from_ = 0, to_ = 0, count_ = 0;
  std::atomic<uint64_t> taken_{0};  // bands taken from the top (low half) and from the bottom (high half)
  std::atomic<bool> open_{false};
};

// What a warp draws: the tables, the picture, and the view's place in the screen.
struct Frame {
  const Rows* rows = nullptr;
  const Columns* columns = nullptr;
  const uint32_t* picture = nullptr;  // the picture's first row
  size_t picturePitch = 0;            // pixels from one picture row to the next
  int32_t pictureRows = 0;
  uint32_t* view = nullptr;  // on the screen, the left pixel of view row `viewRow` (the first row drawn)
  int32_t viewRow = 0;
  size_t viewPitch = 0;
  int32_t drawnColumns = 0;  // screen columns drawn from the left: the view's width, or less where the screen ends
  // A part of the view drawn again: its columns [firstColumn, endColumn); an endColumn of -1 draws to the end.
  int32_t firstColumn = 0, endColumn = -1;
};
enum class End { Top, Bottom };
// Draws bands taken from `end` until none are left, blending the picture rows they need into `ring`.
void DrawBands(const Frame& frame, Bands& bands, End end, uint32_t* ring);

}  // namespace velmora::warp
