/*
 * Records a session's mouse reads and keys as lines of text while the game plays, and turns such a
 * text back into reads with their keys. RecordingPlatform passes calls on to the platform it owns,
 * but hands out its own mouse and pump, which both print into one shared JournalFile. Its
 * FrameTime also gives the frame's time to the mouse, so it has to be called before that frame's
 * mouse reads. ReadJournal runs the other way, line by line through ReadRecord, and stops at the
 * first line it cannot take.
 */
#include "system/Journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <optional>
#include <sstream>

#include "system/Clock.h"
#include "system/Diagnostics.h"
#include "system/MediaGraph.h"
#include "system/MouseSource.h"
#include "system/OsFiles.h"

namespace velmora {
namespace {

using Kind = InputEvent::Kind;

constexpr char kHeader[] = "velmora-journal";
// Kept out of the key table because a mouse record has other fields and starts a new JournalRead,
// where a key record joins an existing one.
constexpr char kMouseRecord = 'm';

// Every key record by its letter: what the writer writes and the reader reads.
struct KeyRecord {
  char letter;
  Kind kind;
};
constexpr KeyRecord kKeyRecords[] = {
    {'k', Kind::Character},
    {'v', Kind::KeyDown},
    {'u', Kind::KeyUp},
    {'a', Kind::AltKeyDown},
};

// Null for a kind without a row, which the pump's observer takes as "do not write".
const KeyRecord* RecordOf(Kind kind) {
  for (const KeyRecord& r : kKeyRecords)
    if (r.kind == kind) return &r;
  return nullptr;
}

// Only a word of exactly one character can match: "kk" gives null and ends up as an unknown
// record.
const KeyRecord* RecordOf(std::string_view letter) {
  for (const KeyRecord& r : kKeyRecords)
    if (letter.size() == 1 && letter[0] == r.letter) return &r;
  return nullptr;
}

// Buffered by stdio: recording is opt-in, and a few bytes a frame go to memory, not to disk, until flushed.
struct JournalFile {
  FILE* f = nullptr;
  std::string path;
  // A failed open leaves `f` null. Both recorders test for that before printing, so the game then
  // runs on without a journal.
  explicit JournalFile(const std::string& name) : path(name) {
    std::string why;  // named before anything is played (PrepareJournal)
    f = os::OpenRegularForWriting(path, why);
    if (f != nullptr) std::fprintf(f, "%s 1\n", kHeader);
  }
  ~JournalFile() {
    if (f == nullptr) return;
    // Asked before fclose, after which the stream may no longer be touched. An earlier failed
    // write is remembered here even when the close itself succeeds.
    const bool failed = std::ferror(f) != 0;
    // Cleared so that the message cannot name an unrelated, older error; if it is still 0
    // afterwards, the general text is used.
    errno = 0;
    if (std::fclose(f) != 0 || failed)
      Say("the journal %s could not be written whole: %s\n", path.c_str(),
          errno != 0 ? std::strerror(errno) : "a write failed");
  }
};

// Owns neither the inner mouse nor the journal. Without an inner mouse the device calls fail with
// E_FAIL and nothing is written.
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
    // Failed reads leave no record, so the journal's reads match the successful ones one to one.
    // Motion 3, -2 with the left button held in the frame of time 1500 gives "m 1500 3 -2 1"; the
    // button's top bit means pressed.
    if (Succeeded(hr) && journal_.f != nullptr)
      std::fprintf(journal_.f, "%c %u %d %d %d\n", kMouseRecord, frameTime_ ? *frameTime_ : timeGetTime(), state.lX,
                   state.lY, (state.buttons[0] & 0x80) ? 1 : 0);
    return hr;
  }
  // A read is journalled with the time of the frame it belongs to, the time that frame's game saw (the read while
  // the game loads, before any frame, with the clock's).
  void SetFrameTime(uint32_t now) { frameTime_ = now; }

 private:
  MouseSource* inner_;
  JournalFile& journal_;
  std::optional<uint32_t> frameTime_;
};

class RecordingPump : public EventPump {
 public:
  RecordingPump(EventPump* inner, JournalFile& journal) : inner_(inner), journal_(journal) {}
  void Pump(Window& target) override {
    // The queue is first known here, so the observer is set on the first call, and before the
    // inner pump runs, or the first keys would be missed. It keeps `this`, so the pump must
    // outlive any posting to that queue.
    if (!observing_) {
      observing_ = true;
      // Every key the game hears is posted by the pump, on this thread; a window's redraw or close is no key and is
      // not written.
      target.Queue().SetObserver([this](const MSG& m) {
        const std::optional<InputEvent> event = FromMessage(m);
        // Null both for a message that is no input event and for a kind without a letter; neither
        // is written.
        const KeyRecord* record = event ? RecordOf(event->kind) : nullptr;
        // Codes are written in decimal: a KeyDown of 0x74 at clock 1500 becomes "v 1500 116".
        if (journal_.f != nullptr && record != nullptr)
          std::fprintf(journal_.f, "%c %u %llu\n", record->letter, timeGetTime(),
                       static_cast<unsigned long long>(event->code));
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
  // `inner` must not be null. The mouse and pump are fetched through `inner_`, because the
  // parameter is already moved from by then.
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
  // Never null, even when the inner platform has no mouse; its reads then fail instead.
  MouseSource* Mouse() override { return &mouse_; }
  AudioBackend* Audio() override { return inner_->Audio(); }
  // The inner clock is asked once and the same value goes to the caller and to the mouse, so a
  // read's record carries exactly the time the frame saw.
  uint32_t FrameTime() override {
    const uint32_t now = inner_->FrameTime();
    mouse_.SetFrameTime(now);
    return now;
  }

 private:
  // The order of these members matters: the mouse and pump hold pointers into `inner_` and a
  // reference to `journal_`, so they are built last and destroyed first.
  std::unique_ptr<Platform> inner_;
  JournalFile journal_;
  RecordingMouse mouse_;
  RecordingPump pump_;
};

// One record after the header into `reads`; keys before the first read wait in `early`. Empty, or what is wrong.
std::string ReadRecord(const std::string& line, std::vector<JournalRead>& reads, std::vector<InputEvent>& early) {
  std::istringstream words(line);
  std::string letter;
  uint32_t time;
  words >> letter;
  if (letter.size() == 1 && letter[0] == kMouseRecord) {
    JournalRead r;
    int32_t button;
    // The read joins `reads` only after all four numbers parse, so a malformed line leaves no
    // half-filled entry.
    if (!(words >> time >> r.dx >> r.dy >> button)) return "malformed journal record";
    r.time = time;
    r.down = button != 0;
    reads.push_back(std::move(r));
  } else if (const KeyRecord* record = RecordOf(letter)) {
    uint64_t code;
    // The time is parsed only to step over it: a key's place in the file, not its time, decides
    // which read it belongs to.
    if (!(words >> time >> code)) return "malformed journal record";
    (reads.empty() ? early : reads.back().keysAfter).push_back({record->kind, code});
  } else {
    return "unknown journal record \"" + letter + "\"";
  }
  return "";
}

}  // namespace

// Opens the file only to learn whether it can be, and closes it again; the recording platform
// opens it anew and writes the header.
Status PrepareJournal(const std::string& path) {
  std::string why;
  FILE* f = os::OpenRegularForWriting(path, why);
  if (f == nullptr) return Status::Refused(why);
  std::fclose(f);
  return {};
}

std::unique_ptr<Platform> CreateRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path) {
  return std::make_unique<RecordingPlatform>(std::move(inner), path);
}

bool IsJournalHeader(std::string_view firstLine) {
  // Without a '#', find gives npos and the minimum keeps the whole line. "velmora-journal 1 #
  // note" passes, "# velmora-journal" is cut to nothing and does not.
  return firstLine.substr(0, std::min(firstLine.find('#'), firstLine.size())).starts_with(kHeader);
}

JournalContents ReadJournal(std::istream& in) {
  JournalContents journal;
  std::vector<InputEvent> early;
  std::string line;
  // Blank and comment lines count too, so the number in an error is the one an editor shows.
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    line.resize(std::min(line.find('#'), line.size()));
    if (lineNo == 1 && !IsJournalHeader(line)) {
      journal.error = "line 1: not a journal";
      return journal;
    }
    // '\r' counts as blank, so empty lines of a file with Windows line ends are skipped as well.
    if (lineNo == 1 || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (std::string why = ReadRecord(line, journal.reads, early); !why.empty()) {
      // Reads gathered before the bad line stay in the result, so a caller has to look at `error`
      // before using them.
      journal.error = "line " + std::to_string(lineNo) + ": " + why;
      return journal;
    }
  }
  // Also the outcome for an empty file, where the loop never runs, and for one with keys alone,
  // which have no read to join.
  if (journal.reads.empty()) {
    journal.error = "the journal holds no mouse read";
    return journal;
  }
  auto& first = journal.reads.front().keysAfter;
  // Put in front, since they were heard earlier: "k 5 27", "m 10 1 0 0", "k 12 97" give one read
  // with the keys 27, 97 in that order.
  first.insert(first.begin(), early.begin(), early.end());
  return journal;
}

}  // namespace velmora
