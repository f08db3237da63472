/*
 * Plays a recorded journal or a script through the game's Shell on a headless platform and reports
 * how it went. The input's first line decides which: a journal becomes a mouse source that replays
 * its reads and sets the clock from them, while a script runs line by line, its commands moving
 * the clock and making frames. Both paths meet in Runner's Frame, which drains waiting messages,
 * steps the shell once more and hashes the picture. A failure is written into one shared result
 * that carries the message out. The manual clock is shared state, so two runs must not overlap.
 */
#include "ReplayRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/Game.h"
#include "app/Shell.h"
#include "doubles/HeadlessPlatform.h"
#include "media/Picture.h"
#include "system/Clock.h"
#include "system/InputEvent.h"
#include "system/Journal.h"

namespace velmora {
namespace {

constexpr uint32_t kFrameMs = 16;
// A journal whose reads stop being consumed (the game no longer reads the mouse) ends after this many frames.
constexpr int kStalledFrames = 10000;

// Serves each journalled read to the read it was recorded from (the game's first read happens while it loads,
// before any frame), setting the clock to the time of the read.
class JournalMouse : public MouseSource {
 public:
  // Takes the window pointer by reference because there is no window yet when this is built; Run
  // fills the pointer in later.
  JournalMouse(ScriptedMouse& inner, Window*& window) : inner_(inner), window_(window) {}
  void Feed(std::vector<JournalRead> records) {
    records_ = std::move(records);
    next_ = 0;
  }
  // Tells whether records were fed, not whether some are left, so Mouse() goes on handing out this
  // source after the last record.
  bool Active() const { return !records_.empty(); }
  bool Done() const { return next_ >= records_.size(); }
  // The frame about to be made reads the next record: it runs at that record's time, as the recorded frame did.
  void StartFrame() const {
    // This is a peek: next_ moves in GetDeviceState, so a frame that reads nothing leaves the same
    // record waiting for the next frame.
    if (next_ < records_.size()) clock::Set(records_[next_].time);
  }
  size_t Served() const { return next_; }

  HRESULT Acquire() override { return inner_.Acquire(); }
  HRESULT Unacquire() override { return inner_.Unacquire(); }
  HRESULT Poll() override { return inner_.Poll(); }
  // Replays one record per call in a fixed order: clock, movement, button, the read itself, then
  // the keys recorded after it. Once the records run out, reads go straight to the inner mouse and
  // the clock is left alone.
  HRESULT GetDeviceState(MouseState& state) override {
    if (next_ < records_.size()) {
      const JournalRead& r = records_[next_++];
      clock::Set(r.time);
      inner_.Move(r.dx, r.dy);
      // A record holds the button's state, while the inner mouse takes changes: down, down, up
      // becomes one Press and one Release.
      if (r.down != down_) r.down ? inner_.Press() : inner_.Release();
      down_ = r.down;
      const HRESULT hr = inner_.GetDeviceState(state);
      for (const InputEvent& key : r.keysAfter)
        if (window_ != nullptr) Post(*window_, key);
      return hr;
    }
    return inner_.GetDeviceState(state);
  }

 private:
  ScriptedMouse& inner_;
  Window*& window_;
  std::vector<JournalRead> records_;
  size_t next_ = 0;
  bool down_ = false;
};

class ReplayPlatform : public HeadlessPlatform {
 public:
  MouseSource* Mouse() override { return journal.Active() ? static_cast<MouseSource*>(&journal) : &mouse; }
  uint32_t FrameTime() override {
    journal.StartFrame();
    return HeadlessPlatform::FrameTime();
  }
  Window* window = nullptr;
  JournalMouse journal{mouse, window};
};

class Runner {
 public:
  Runner(std::string shotDir, std::vector<uint64_t>* frameHashes, const std::string& saveFolder)
      : shotDir_(std::move(shotDir)),
        frameHashes_(frameHashes),
        shell_(platform_, [saveFolder](RenderDevice& d, Window& w, Platform& p) {
          // The factory holds its own copy of saveFolder, so it does not depend on the caller's
          // string when the shell calls it.
          auto game = std::make_unique<Game>(&d, &w, &p);
          game->SetSaveFolder(saveFolder);
          return std::unique_ptr<ShellGame>(std::move(game));
        }) {
    // Time stands at 1000 until a record or Advance moves it; the destructor puts the real clock
    // back, however the run ended.
    clock::UseManual(1000);
    PlayerKeys keys;
    keys.screenshotFolder = shotDir_;  // F12 writes beside the script's own shots
    shell_.SetPlayerKeys(std::move(keys));
  }
  ~Runner() { clock::UseReal(); }

  ReplayResult Run(std::istream& in) {
    // Read whole because the first line is examined here and the chosen player then parses the
    // text from its start.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool journal = IsJournalHeader(std::string_view(text).substr(0, text.find('\n')));
    // The journal has to be in place before the device is made, since reads made during loading
    // must already come from it.
    if (journal && !FeedJournal(text)) return result_;
    shell_.CreateMainWindow();
    // Set before InitDevice, so that keys recorded after a read made during loading have a window
    // to go to.
    platform_.window = shell_.GetWindow();
    if (!shell_.InitDevice()) return Fail(0, "the device could not be made");
    if (!(journal ? PlayJournal() : PlayScript(text))) return result_;
    // Reached also when the game quit early; a failed run returns above with frames still 0.
    result_.frames = frames_;
    return result_;
  }

 private:
  Game* TheGame() { return dynamic_cast<Game*>(shell_.Game()); }

  ReplayResult Fail(int line, const std::string& what) {
    result_.ok = false;
    result_.message = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what;
    return result_;
  }

  // One pass of the loop that updates and draws, after any waiting messages.
  void Frame() {
    // The step after this loop finds the queue empty, so it is the one that updates and draws. A
    // quit while draining leaves at once, with the frame neither counted nor hashed; a quit in the
    // last step still counts its frame.
    while (shell_.Queue().Size() > 0)
      if (!shell_.Step()) {
        quit_ = true;
        return;
      }
    if (!shell_.Step()) quit_ = true;
    ++frames_;
    const MemoryPresenter* p = platform_.presenter;
    // Nothing is appended before the first present, so the list can be shorter than the frame
    // count.
    if (frameHashes_ != nullptr && p != nullptr && p->PresentCount() > 0)
      frameHashes_->push_back(HashFrame(p->Frame().data(), p->Frame().size()));
  }

  void Advance(uint32_t ms) {
    clock::Advance(ms);
    Frame();
  }

  // Passes on changes alone: pressing a held button does nothing here, though the command still
  // makes its frame.
  void SetButton(bool down) {
    if (down && !down_) platform_.mouse.Press();
    if (!down && down_) platform_.mouse.Release();
    down_ = down;
  }

  bool FeedJournal(const std::string& text) {
    std::istringstream in(text);
    JournalContents journal = ReadJournal(in);
    if (!journal.error.empty()) return Fail(0, journal.error).ok;
    platform_.journal.Feed(std::move(journal.reads));
    return true;
  }

  // One frame per journalled read, until every read has been served or the game quits.
  bool PlayJournal() {
    // Counts frames in a row that served no read; a served read sets it back to 0. Quitting with
    // reads left is a success here, while reaching the limit is a failure.
    int stalled = 0;
    while (!quit_ && !platform_.journal.Done() && stalled < kStalledFrames) {
      const size_t before = platform_.journal.Served();
      Frame();
      stalled = platform_.journal.Served() == before ? stalled + 1 : 0;
    }
    return stalled < kStalledFrames || Fail(0, "the game stopped reading the mouse").ok;
  }

  bool PlayScript(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
      // Without a '#' find gives npos, which min turns into the full length. Blank and comment
      // lines are skipped but still numbered, so errors name the line as it stands in the script.
      line.resize(std::min(line.find('#'), line.size()));
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      // Tested after the blank-line skip, so trailing comments do not count as lines still to run.
      // The result stays ok.
      if (quit_) {
        result_.quitEarly = true;
        break;
      }
      std::istringstream words(line);
      std::string cmd;
      words >> cmd;
      if (!Script(cmd, words, lineNo)) return false;
    }
    return true;
  }

  // A script's command, after its name: false when it failed (result_ says why).
  using Command = bool (Runner::*)(std::istringstream& words, int line);

  bool Script(const std::string& cmd, std::istringstream& words, int line) {
    // The handlers share one signature so that a name can be paired with a member pointer; a new
    // command needs a method and an entry here.
    static constexpr std::pair<std::string_view, Command> kCommands[] = {
        {"move", &Runner::Move},     {"press", &Runner::Press},     {"release", &Runner::Release},
        {"click", &Runner::Click},   {"wait", &Runner::Wait},       {"frame", &Runner::Frames},
        {"key", &Runner::Character}, {"keydown", &Runner::KeyDown}, {"keyup", &Runner::KeyUp},
        {"altkey", &Runner::AltKey}, {"shot", &Runner::Shot},       {"goto", &Runner::Goto},
        {"flag", &Runner::SetFlag},  {"expect", &Runner::Expect},
    };
    for (const auto& [name, run] : kCommands)
      if (name == cmd) return (this->*run)(words, line);
    return Fail(line, "unknown command \"" + cmd + "\"").ok;
  }

  bool Move(std::istringstream& w, int line) {
    int32_t x, y;
    if (!(w >> x >> y)) return Fail(line, "move needs X Y").ok;
    Game* game = TheGame();
    MouseDevice* mouse = game ? game->Mouse() : nullptr;
    // Script coordinates are absolute but the mouse takes steps: with the pointer at 100, 200,
    // "move 130 190" sends 30, -10.
    if (mouse) platform_.mouse.Move(x - mouse->X(), y - mouse->Y());
    Advance(kFrameMs);
    return true;
  }
  bool Press(std::istringstream&, int) {
    SetButton(true);
    Advance(kFrameMs);
    return true;
  }
  bool Release(std::istringstream&, int) {
    SetButton(false);
    Advance(kFrameMs);
    return true;
  }
  // Takes two frames, so the game gets one with the button down and one with it up.
  bool Click(std::istringstream& w, int line) { return Press(w, line) && Release(w, line); }
  bool Wait(std::istringstream& w, int line) {
    uint32_t ms;
    if (!(w >> ms)) return Fail(line, "wait needs milliseconds").ok;
    // The last step is cut to what is left: "wait 40" makes frames of 16, 16 and 8 ms, and "wait
    // 0" makes none.
    for (uint32_t done = 0; done < ms && !quit_; done += kFrameMs) Advance(std::min(kFrameMs, ms - done));
    return true;
  }
  bool Frames(std::istringstream& w, int) {
    // Stays 1 when nothing follows the command word, so a plain "frame" makes one.
    int n = 1;
    w >> n;
    for (int i = 0; i < n && !quit_; ++i) Advance(kFrameMs);
    return true;
  }
  // A key as the window hears it: `key` a character, `keydown` and `keyup` a key without one, `altkey` with Alt.
  bool Character(std::istringstream& w, int line) {
    return PostKey(w, line, InputEvent::Kind::Character, "key needs a character code");
  }
  bool KeyDown(std::istringstream& w, int line) {
    return PostKey(w, line, InputEvent::Kind::KeyDown, "keydown needs a virtual key code");
  }
  bool KeyUp(std::istringstream& w, int line) {
    return PostKey(w, line, InputEvent::Kind::KeyUp, "keyup needs a virtual key code");
  }
  bool AltKey(std::istringstream& w, int line) {
    return PostKey(w, line, InputEvent::Kind::AltKeyDown, "altkey needs a virtual key code");
  }
  // Posts before making the frame, so the key is drained in that same frame. It calls Frame rather
  // than Advance, so the clock does not move.
  bool PostKey(std::istringstream& w, int line, InputEvent::Kind kind, const char* needs) {
    InputEvent event{kind};
    if (!(w >> event.code)) return Fail(line, needs).ok;
    if (Window* window = shell_.GetWindow()) Post(*window, event);
    Frame();
    return true;
  }
  // Saves the last presented frame and makes no new one, so something must have been presented
  // before it.
  bool Shot(std::istringstream& w, int line) {
    std::string name;
    if (!(w >> name)) return Fail(line, "shot needs a file name").ok;
    if (platform_.presenter == nullptr || platform_.presenter->PresentCount() == 0)
      return Fail(line, "no frame to save").ok;
    std::error_code ec;  // a folder that cannot be made shows as the write failing below
    std::filesystem::create_directories(shotDir_, ec);
    const std::string path = (std::filesystem::path(shotDir_) / name).string();
    const MemoryPresenter& p = *platform_.presenter;
    if (!SavePng(path.c_str(), p.Frame().data(), p.Width(), p.Height(), p.Width()))
      return Fail(line, "cannot write " + path).ok;
    return true;
  }
  bool Goto(std::istringstream& w, int line) {
    std::string file;
    uint32_t node = 0, view = 0;
    if (!(w >> file >> node >> view)) return Fail(line, "goto needs FILE NODE VIEW").ok;
    Game* game = TheGame();
    if (game && game->GetLocation()) game->GetLocation()->Load(file.c_str(), node, view);
    Advance(kFrameMs);
    return true;
  }
  bool SetFlag(std::istringstream& w, int line) {
    uint32_t id = 0, value = 0;
    if (!(w >> id >> value)) return Fail(line, "flag needs ID VALUE").ok;
    Game* game = TheGame();
    // No frame is made here; the change can show from the next command that makes one.
    if (game && game->Flags()) game->Flags()->Set(id, value);
    return true;
  }

  bool Expect(std::istringstream& w, int line) {
    static constexpr std::pair<std::string_view, Command> kExpectations[] = {
        {"file", &Runner::ExpectFile},
        {"node", &Runner::ExpectNode},
        {"view", &Runner::ExpectView},
        {"flag", &Runner::ExpectFlag},
        {"fullscreen", &Runner::ExpectFullscreen},
        {"volume", &Runner::ExpectVolume},
        {"pixel", &Runner::ExpectPixel},
    };
    std::string what;
    w >> what;
    for (const auto& [name, check] : kExpectations)
      if (name == what) return (this->*check)(w, line);
    return Fail(line, "unknown expectation \"" + what + "\"").ok;
  }

  Location* TheLocation() {
    Game* game = TheGame();
    return game ? game->GetLocation() : nullptr;
  }
  LocationFile* TheFile() {
    Location* loc = TheLocation();
    return loc ? loc->File() : nullptr;
  }
  // Passes when `got` is `want`, else fails saying both.
  bool Same(int line, const std::string& what, const std::string& want, const std::string& got) {
    return got == want || Fail(line, "expected " + what + want + ", got " + got).ok;
  }

  bool ExpectFile(std::istringstream& w, int line) {
    std::string name;
    w >> name;
    LocationFile* file = TheFile();
    // "(none)" means no file, so "expect file (none)" passes while nothing is loaded.
    return Same(line, "file ", name, file && file->Header() ? file->Header()->FileName : "(none)");
  }
  bool ExpectNode(std::istringstream& w, int line) {
    long n = -1;
    w >> n;
    LocationFile* file = TheFile();
    const long got = file && file->CurrentNode() ? static_cast<long>(file->CurrentNode()->Record()->NodeID) : -1;
    return Same(line, "node ", std::to_string(n), std::to_string(got));
  }
  bool ExpectView(std::istringstream& w, int line) {
    double v = -1;
    w >> v;
    Location* loc = TheLocation();
    const double got = loc && loc->View() ? loc->View()->Position() : -1.0;
    // Allows a difference of 0.001, as the position is a floating-point value: 12.5 matches
    // 12.5004 but not 12.502.
    return !(std::fabs(got - v) > 0.001) ||
           Fail(line, "expected view " + std::to_string(v) + ", got " + std::to_string(got)).ok;
  }
  bool ExpectFlag(std::istringstream& w, int line) {
    uint32_t id = 0, value = 0;
    w >> id >> value;
    Game* game = TheGame();
    const GameFlag* f = game && game->Flags() ? game->Flags()->Find(id) : nullptr;
    // A flag that was not found fails even when 0 is expected, and the message says so.
    if (f != nullptr && f->value == value) return true;
    return Fail(line, "expected flag " + std::to_string(id) + " = " + std::to_string(value) + ", got " +
                          (f ? std::to_string(f->value) : std::string("no such flag")))
        .ok;
  }
  bool ExpectFullscreen(std::istringstream& w, int line) {
    int want = -1;
    w >> want;
    const NativeWindow* native = shell_.GetWindow() ? shell_.GetWindow()->Native() : nullptr;
    // Having no native window reads as 0. If the script leaves the number out, want stays -1 and
    // matches neither state.
    const int got = native != nullptr && native->Fullscreen() ? 1 : 0;
    return Same(line, "fullscreen ", std::to_string(want), std::to_string(got));
  }
  bool ExpectVolume(std::istringstream& w, int line) {
    int want = -1;
    w >> want;
    const int got = platform_.Audio() != nullptr ? platform_.Audio()->Volume() : -1;
    return Same(line, "volume ", std::to_string(want), std::to_string(got));
  }
  bool ExpectPixel(std::istringstream& w, int line) {
    uint32_t x = 0, y = 0;
    std::string hex;
    w >> x >> y >> hex;
    // These tests must precede stoul, which throws on text that is no number; at most eight digits
    // keep the value within 32 bits.
    if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return Fail(line, "expect pixel needs X Y RRGGBB, the colour in hexadecimal").ok;
    const uint32_t want = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    if (platform_.presenter == nullptr || x >= 1024 || y >= 768) return Fail(line, "no such pixel").ok;
    const uint32_t got = platform_.presenter->At(x, y) & 0xFFFFFF;
    // Compares the low 24 bits, so FF102030 and 102030 ask for the same colour.
    if (got == (want & 0xFFFFFF)) return true;
    char buf[64];
    std::snprintf(buf, sizeof buf, "expected pixel %06X, got %06X", want & 0xFFFFFF, got);
    return Fail(line, buf).ok;
  }

  std::string shotDir_;
  // Not owned; null turns hashing off.
  std::vector<uint64_t>* frameHashes_;
  // Declared before shell_, which is built with it and, as members are destroyed in reverse order,
  // is gone before it.
  ReplayPlatform platform_;
  Shell shell_;
  bool quit_ = false;
  bool down_ = false;
  int frames_ = 0;
  ReplayResult result_;
};

}  // namespace

ReplayResult RunReplay(std::istream& input, const std::string& shotDir, std::vector<uint64_t>* frameHashes,
                       const std::string& saveFolder) {
  Runner runner(shotDir, frameHashes, saveFolder);
  return runner.Run(input);
}

// Mixes in a whole 32-bit pixel per step, not a byte, so the value differs from a bytewise FNV-1a
// of the same memory. Pixel order matters, and a count of 0 returns the starting value.
uint64_t HashFrame(const uint32_t* pixels, size_t count) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < count; ++i) {
    h ^= pixels[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace velmora
