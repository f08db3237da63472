#pragma once
// The world of Velmora: three places, every node's picture, every location file.
#include <cstdint>
#include <string>

namespace world {

struct WorldOptions {
  int threads = 2;
  bool quick = false;  // draft pictures, for tests: the same files, nodes and hotspots, rendered faster
};

// What the generator tells of its rendering as it goes, for a progress bar: first the whole world's rendering, in
// pixels, then each rendering (a picture, a fire's frames) as it begins, with its own.
class WorldProgress {
 public:
  virtual ~WorldProgress() = default;
  virtual void Planned(uint64_t pixels) = 0;
  virtual void Rendering(const std::string& name, uint64_t pixels) = 0;
};

// With a progress, a planning pass through the places first adds up what the real pass will render.
bool GenerateWorld(const std::string& dir, const WorldOptions& options, WorldProgress* progress = nullptr);

// How far the world's rendering has come and how long the rest will take, judged by the pixels rendered so far (the
// time between renderings counted with them). Times are seconds from any start, handed in by the caller.
class ProgressMeter {
 public:
  explicit ProgressMeter(uint64_t totalPixels) : total_(totalPixels) {}
  void Begin(const std::string& name, uint64_t pixels, double now);
  const std::string& Name() const { return name_; }
  double Fraction(double now) const;
  // Negative until a rendering has finished to judge by.
  double SecondsLeft(double now) const;

 private:
  double Rate() const;                  // pixels a second; 0 while unknown
  double DoneInStep(double now) const;  // of the rendering under way, as far as the rate expects

  uint64_t total_, done_ = 0, step_ = 0;
  double first_ = 0, begun_ = 0;  // when the first rendering and the one under way began
  bool started_ = false;
  std::string name_;
};

// One line of a progress bar, always kProgressLineWidth characters so that each redraw covers the last: what is
// rendered now, a bar and the percentage of `fraction`, and the time left (`secondsLeft` negative: not known yet).
inline constexpr int kProgressLineWidth = 79;
std::string ProgressLine(const std::string& name, double fraction, double secondsLeft);

}  // namespace world
