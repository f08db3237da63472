#pragma once
// The game's one way to tell the player and the content author something on standard error: every line starts
// "velmora: ", and names of missing content are told once each.
#include <string>
#include <string_view>

namespace velmora {

// Prints "velmora: " and the formatted text (which ends its own line), in one write.
// MinGW's "printf" checks the old system library's formats; the game prints through C99's.
#if defined(__MINGW32__) && !defined(__clang__)
#define VELMORA_PRINTF_CHECK gnu_printf
#else
#define VELMORA_PRINTF_CHECK printf
#endif
// Control bytes in the text (but its line ends) are shown as \xNN, as Printable does.
void Say(const char* format, ...) __attribute__((format(VELMORA_PRINTF_CHECK, 1, 2)));

// The text as a terminal shows it harmlessly: control bytes (C0, DEL, C1) and bytes that are not UTF-8 become
// \xNN; other UTF-8 characters stay as they are. `keepLineEnds` leaves '\n' alone.
std::string Printable(std::string_view text, bool keepLineEnds = false);

// Prints "velmora: cannot read <kind> "<name>"" the first time a name is reported; later reports are silent.
void ReportUnreadableOnce(const char* kind, const std::string& name);
// Prints "velmora: refused <kind> "<name>": <why>" for a file the content check turned down. It counts as the
// name's report, so a later ReportUnreadableOnce of the same kind and name stays silent.
void ReportRefusedOnce(const char* kind, const std::string& name, const std::string& why);

}  // namespace velmora
