#pragma once
// Journals of every input the game reads, for replaying a session exactly.
//
// Format, one record a line (`#` starts a comment, blank lines are skipped):
//   velmora-journal 1
//   m TIME DX DY BUTTON   a mouse read at clock TIME: motion since the last read, left button 0 or 1
//   k TIME CHAR           a character (27 is Escape)
//   v TIME KEY            a key without a character (VK_F5 is 0x74; kShiftHeld, 0x10000, added for Shift)
//   u TIME KEY            a key that acts while held let go (the arrows, H)
//   a TIME KEY            a key pressed with Alt held (VK_RETURN: Alt+Enter)
// A key record belongs to the mouse read before it: the game heard it after that read. Keys before the first read
// go with the first.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "system/InputEvent.h"
#include "system/Platform.h"

namespace velmora {

// Opens (creates or empties) the journal file at `path`, or says why it cannot. Only a regular file is taken: a
// FIFO would block the game before its window, a device would swallow the journal.
Status PrepareJournal(const std::string& path);

// Wraps a platform so that its mouse reads and key characters are written to `path` as they happen; a failure
// while writing is named on standard error when the game ends.
std::unique_ptr<Platform> CreateRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path);

// Whether a file's first line opens a journal (anything else is read as a replay script).
bool IsJournalHeader(std::string_view firstLine);

// One journalled mouse read and the keys the game heard after it.
struct JournalRead {
  uint32_t time = 0;
  int32_t dx = 0, dy = 0;
  bool down = false;
  std::vector<InputEvent> keysAfter;
};

struct JournalContents {
  std::vector<JournalRead> reads;
  std::string error;  // empty when the journal was read whole; else what is wrong and where ("line 4: ...")
};

// Reads a journal from its header on.
JournalContents ReadJournal(std::istream& in);

}  // namespace velmora
