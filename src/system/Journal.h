#pragma once
// Journals of every input the game reads, for replaying a session exactly.
//
// Format, one record a line:
//   velmora-journal 1
//   m TIME DX DY BUTTON   a mouse read at clock TIME: motion since the last read, left button 0 or 1
//   k TIME CHAR           a character message (27 is Escape)
//   v TIME KEY            a key without a character (WM_KEYDOWN's virtual key, 0x74 is F5; 0x10000 added for Shift)
//   u TIME KEY            a held key let go (WM_KEYUP: the arrows)
#include <memory>
#include <string>

#include "system/Platform.h"

namespace velmora {

// Opens (creates or empties) the journal file at `path`; empty when it can be written, else why not. Only a
// regular file is taken: a FIFO would block the game before its window, a device would swallow the journal.
std::string PrepareJournal(const std::string& path);

// Wraps a platform so that its mouse reads and key characters are written to `path` as they happen; a failure
// while writing is named on standard error when the game ends.
std::unique_ptr<Platform> CreateRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path);

}  // namespace velmora
