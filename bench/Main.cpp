#include <benchmark/benchmark.h>

#include "system/PixelMemory.h"

int main(int argc, char** argv) {
  // As the game sets it at start, so that decoding is measured under the same allocator policy.
  velmora::FixLargeAllocationPolicy();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
