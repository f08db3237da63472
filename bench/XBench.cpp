// .X parsing against the simplest loop that reads the same bytes and splits them into tokens.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/LocationFile.h"
#include "media/Picture.h"
#include "system/Files.h"
#include "xformat/XFile.h"

using namespace velmora;

namespace {

// The bytes are read once, on the first call, and kept for the whole run, so reading from disk
// stays out of the timed loops.
const std::vector<uint8_t>& CorpusFile() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b;
    const auto path = std::filesystem::path(VELMORA_BENCH_SOURCE_DIR) / ".." / "shared" / "xcorpus" / "Testwuson.X";
    ReadWholeFile(path.c_str(), b);
    return b;
  }();
  return bytes;
}

// A location file of `nodes` nodes with ten hotspots each, every hotspot with one flag rule.
std::vector<uint8_t> MakeLocationText(int nodes) {
  // The text opens with the templates its records need, so their definitions are read again on
  // every parse.
  std::string s = "xof 0303txt 0032\n" + LocationTemplatesText() + "LocationRecord { \"Big.X\"; \"amb.wav\";\n";
  for (int n = 0; n < nodes; ++n) {
    s += " NodeRecord { \"node" + std::to_string(n) + ".jpg\"; " + std::to_string(n) + "; 0;\n";
    // The target (n + h) % nodes stays within the nodes written here: of 200, node 195 with h = 7
    // leads to node 2, and h = 0 leads back to the node itself. The two numbers made from h are
    // 250 apart and step by 300, so h = 1 gives 300 and 550, and h = 2 gives 600 and 850.
    for (int h = 0; h < 10; ++h)
      s += "  HotspotRecord { 0; \"step.wav\"; \"locked.wav\"; \"\"; " + std::to_string((n + h) % nodes) +
           "; 512; \"\"; 0; 0; " + std::to_string(h * 300) + "; 200; 500; " + std::to_string(h * 300 + 250) +
           "; 3; 0; 0;\n   FlagRuleRecord { 0; 7; 1; }\n  }\n";
    s += " }\n";
  }
  s += "}\n";
  return std::vector<uint8_t>(s.begin(), s.end());
}

const std::vector<uint8_t>& LocationText() {
  static std::vector<uint8_t> bytes = MakeLocationText(200);
  return bytes;
}

// 400,000 hotspots against the 2,000 of LocationText(): throughput that drops between the two
// shows a cost growing faster than the input.
const std::vector<uint8_t>& HugeLocationText() {
  static std::vector<uint8_t> bytes = MakeLocationText(40000);
  return bytes;
}

// The baseline: one pass classifying bytes into whitespace, punctuation and runs.
size_t SimplestTokens(const std::vector<uint8_t>& b) {
  size_t tokens = 0;
  bool inRun = false;
  for (uint8_t c : b) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    const bool punct = c == ';' || c == ',' || c == '{' || c == '}';
    if (space || punct) {
      // Both flags add as 0 or 1. In "a; b" the semicolon ends a run and counts itself (2), the
      // space adds nothing, and the final run makes 3. Quotes mean nothing here, so a quoted name
      // with a space in it counts as two runs.
      tokens += inRun + punct;
      inRun = false;
    } else {
      inRun = true;
    }
  }
  // A run that reaches the end of the input has no separator after it to count it.
  return tokens + inRun;
}

// Registered once and shared by all the parse benchmarks, so this set-up is not repeated in each
// iteration.
const XTemplateRegistry& Registry() {
  static XTemplateRegistry r = [] {
    XTemplateRegistry reg;
    reg.RegisterTemplates(StandardTemplates());
    return reg;
  }();
  return r;
}

void Parse(benchmark::State& state, const std::vector<uint8_t>& b) {
  for (auto _ : state) {
    auto f = ReadXFromMemory(b, Registry());
    benchmark::DoNotOptimize(f->objects.size());
  }
  // Parse and Tokens both report bytes handled, so their rates for the same text compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void Tokens(benchmark::State& state, const std::vector<uint8_t>& b) {
  for (auto _ : state) benchmark::DoNotOptimize(SimplestTokens(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_ParseCorpusText(benchmark::State& s) { Parse(s, CorpusFile()); }
void BM_TokensCorpusText(benchmark::State& s) { Tokens(s, CorpusFile()); }
void BM_ParseLocation200x10(benchmark::State& s) { Parse(s, LocationText()); }
void BM_TokensLocation200x10(benchmark::State& s) { Tokens(s, LocationText()); }
void BM_ParseLocation40000x10(benchmark::State& s) { Parse(s, HugeLocationText()); }
void BM_TokensLocation40000x10(benchmark::State& s) { Tokens(s, HugeLocationText()); }
BENCHMARK(BM_ParseCorpusText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokensCorpusText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLocation200x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokensLocation200x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLocation40000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokensLocation40000x10)->Unit(benchmark::kMillisecond);

}  // namespace
