/*
 * Records a session by wrapping a platform: mouse reads and key messages pass through unchanged
 * while a line for each goes to the journal. RecordingPlatform owns the wrapped platform, the open
 * file and the two recorders, and forwards everything else. FrameTime also hands its value to the
 * mouse recorder, so it has to be called before a frame's mouse read for that record to carry the
 * frame's time. PrepareJournal comes first, to find out whether the file can be opened.
 */
#include "system/Journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "system/Clock.h"
#include "system/Diagnostics.h"
#include "system/MediaGraph.h"
#include "system/MouseSource.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

// Buffered by stdio: recording is opt-in, and a few bytes a frame go to memory, not to disk, until flushed.
struct JournalFile {
  // Null when opening failed; the recorders then write nothing and input still passes through.
  FILE* f = nullptr;
  std::string path;
  explicit JournalFile(const std::string& name) : path(name) {
    std::string why;  // named before anything is played (PrepareJournal)
    f = os::OpenRegularForWriting(path, why);
    if (f != nullptr) std::fputs("velmora-journal 1\n", f);
  }
  ~JournalFile() {
    if (f == nullptr) return;
    // Read before fclose, after which the stream may no longer be touched. It catches earlier
    // failed writes, while fclose reports a failure to flush the rest.
    const bool failed = std::ferror(f) != 0;
    // Cleared so that a leftover error from elsewhere is not named as the cause; if it stays 0,
    // the message says only that a write failed.
    errno = 0;
    if (std::fclose(f) != 0 || failed)
      Say("the journal %s could not be written whole: %s\n", path.c_str(),
          errno != 0 ? std::strerror(errno) : "a write failed");
  }
};

// Forwards to the wrapped mouse, or answers E_FAIL when there is none, and journals the reads that
// succeed.
class RecordingMouse : public MouseSource {
 public:
  RecordingMouse(MouseSource* inner, JournalFile& journal) : inner_(inner), journal_(journal) {}
  HRESULT Acquire() override { return inner_ ? inner_->Acquire() : E_FAIL; }
  HRESULT Unacquire() override { return inner_ ? inner_->Unacquire() : E_FAIL; }
  HRESULT Poll() override { return inner_ ? inner_->Poll() : E_FAIL; }
  void SetSpeed(int percent) override {
    if (inner_) inner_->SetSpeed(percent);
  }
  HRESULT GetDeviceState(MouseState& state) override {
    if (!inner_) return E_FAIL;
    const HRESULT hr = inner_->GetDeviceState(state);
    // A failed read leaves no record. The button's high bit means pressed, so a read at 5000 that
    // moved 3 right and 2 up with the button down becomes "m 5000 3 -2 1".
    if (Succeeded(hr) && journal_.f != nullptr)
      std::fprintf(journal_.f, "m %u %d %d %d\n", frameTime_ ? *frameTime_ : timeGetTime(), state.lX, state.lY,
                   (state.buttons[0] & 0x80) ? 1 : 0);
    return hr;
  }
  // A read is journalled with the time of the frame it belongs to, the time that frame's game saw (the read while
  // the game loads, before any frame, with the clock's).
  void SetFrameTime(uint32_t now) { frameTime_ = now; }

 private:
  MouseSource* inner_;
  JournalFile& journal_;
  // Empty until the first FrameTime call, which is how a read during loading is told from one at
  // time 0.
  std::optional<uint32_t> frameTime_;
};

// Listens on the window's message queue rather than on the wrapped pump, so it works whatever the
// pump does to produce messages.
class RecordingPump : public EventPump {
 public:
  RecordingPump(EventPump* inner, JournalFile& journal) : inner_(inner), journal_(journal) {}
  void Pump(Window& target) override {
    if (!observing_) {
      // Installed once, on the first window pumped, and before the inner pump runs so that its
      // first messages are recorded too. The observer captures `this` and must not be called after
      // this object is gone.
      observing_ = true;
      // Characters come only from this thread's pump; sound notifications from the audio thread are not logged.
      target.Queue().SetObserver([this](const MSG& m) {
        if (journal_.f == nullptr) return;
        if (m.message == WM_CHAR)
          std::fprintf(journal_.f, "k %u %llu\n", timeGetTime(), static_cast<unsigned long long>(m.wParam));
        if (m.message == WM_KEYDOWN)
          std::fprintf(journal_.f, "v %u %llu\n", timeGetTime(), static_cast<unsigned long long>(m.wParam));
        if (m.message == WM_KEYUP)
          std::fprintf(journal_.f, "u %u %llu\n", timeGetTime(), static_cast<unsigned long long>(m.wParam));
        if (m.message == WM_SYSKEYDOWN)
          std::fprintf(journal_.f, "a %u %llu\n", timeGetTime(), static_cast<unsigned long long>(m.wParam));
      });
    }
    if (inner_) inner_->Pump(target);
  }

 private:
  EventPump* inner_;
  JournalFile& journal_;
  bool observing_ = false;
};

class RecordingPlatform : public Platform {
 public:
  RecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path)
      : inner_(std::move(inner)), journal_(path), mouse_(inner_->Mouse(), journal_), pump_(inner_->Pump(), journal_) {}
  std::unique_ptr<NativeWindow> CreateMainWindow(const char* t, uint32_t w, uint32_t h) override {
    return inner_->CreateMainWindow(t, w, h);
  }
  void ShowCredits(const char* title, const char* text) override { inner_->ShowCredits(title, text); }
  void ShowError(const char* title, const char* text) override { inner_->ShowError(title, text); }
  std::string WindowProblem() const override { return inner_->WindowProblem(); }
  std::unique_ptr<Presenter> CreatePresenter(NativeWindow* w) override { return inner_->CreatePresenter(w); }
  bool CanCreateDirect3D() override { return inner_->CanCreateDirect3D(); }
  EventPump* Pump() override { return &pump_; }
  MouseSource* Mouse() override { return &mouse_; }
  AudioBackend* Audio() override { return inner_->Audio(); }
  uint32_t FrameTime() override {
    const uint32_t now = inner_->FrameTime();
    // The same value goes to the game and to the mouse records, so a replay can match a read to
    // its frame.
    mouse_.SetFrameTime(now);
    return now;
  }

 private:
  // The order of these members matters: the recorders take pointers from `inner_` and a reference
  // to `journal_`, so both must be built before them and destroyed after them.
  std::unique_ptr<Platform> inner_;
  JournalFile journal_;
  RecordingMouse mouse_;
  RecordingPump pump_;
};

}  // namespace

std::string PrepareJournal(const std::string& path) {
  std::string why;
  FILE* f = os::OpenRegularForWriting(path, why);
  if (f == nullptr) return why;
  // Opened only as a trial and left empty; JournalFile opens the path again when the recording
  // platform is made.
  std::fclose(f);
  return "";
}

std::unique_ptr<Platform> CreateRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path) {
  return std::make_unique<RecordingPlatform>(std::move(inner), path);
}

}  // namespace velmora
