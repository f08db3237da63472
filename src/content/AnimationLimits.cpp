/*
 * Judges an animation record by its numbers alone and words the reasons for skipping it; no
 * picture is opened here, so the callers bring the decoded sizes.
 */
#include "content/AnimationLimits.h"

namespace velmora {

// Rounds up so that a partly filled last row counts: 10 frames in 4 columns give 13 / 4 = 3 rows.
// Zero columns give 0 rows instead of a division by zero.
uint64_t AnimationFrameRows(const AnimationRecord& a) {
  return a.Columns == 0 ? 0 : (uint64_t{a.Count} + a.Columns - 1) / a.Columns;
}

// The tests are independent, so a record with both Rate 0 and Count 0 gets two lines.
std::vector<std::string> AnimationFieldProblems(const AnimationRecord& a) {
  std::vector<std::string> problems;
  auto n = [](uint32_t v) { return std::to_string(v); };
  if (a.Rate == 0 || a.Rate > kMaxAnimationRate)
    problems.push_back("its rate of " + n(a.Rate) + " frames a second is not 1 to " + n(kMaxAnimationRate));
  if (a.Count == 0 || a.Columns == 0 || a.Width == 0 || a.Height == 0)
    problems.push_back("it has no frames (count, columns, width and height must not be 0)");
  if (a.Count > kMaxAnimationFrames || a.Columns > kMaxAnimationFrames)
    problems.push_back("its " + n(a.Count) + " frames in " + n(a.Columns) + " columns are more than " +
                       n(kMaxAnimationFrames));
  if (a.Width > kMaxAnimationSide || a.Height > kMaxAnimationSide)
    problems.push_back("its frames of " + n(a.Width) + " x " + n(a.Height) + " are larger than " +
                       n(kMaxAnimationSide) + " on a side");
  if (a.Left > kMaxAnimationPlace || a.Top > kMaxAnimationPlace)
    problems.push_back("its place (" + n(a.Left) + ", " + n(a.Top) + ") lies past " + n(kMaxAnimationPlace));
  return problems;
}

std::string FramesPastBudget(const std::string& frames, uint64_t bytes, uint64_t held) {
  // Rounds up to whole megabytes, so that even one byte reads as 1 MB and not 0.
  auto mb = [](uint64_t b) { return std::to_string((b + (uint64_t{1} << 20) - 1) >> 20); };
  return "its picture \"" + frames + "\" takes " + mb(bytes) + " MB decoded; beside the " + mb(held) +
         " MB the node's animations hold already it passes the " + mb(kAnimationFramesBudget) + " MB they may";
}

}  // namespace velmora
