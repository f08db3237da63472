#pragma once
// Telling content authors what is missing: each name once, on standard error.
#include <string>

namespace velmora {

// Prints "velmora: cannot read <kind> "<name>"" the first time a name is reported; later reports are silent.
void ReportUnreadableOnce(const char* kind, const std::string& name);
// Prints "velmora: refused <kind> "<name>": <why>" for a file the content check turned down. It counts as the
// name's report, so a later ReportUnreadableOnce of the same kind and name stays silent.
void ReportRefusedOnce(const char* kind, const std::string& name, const std::string& why);

}  // namespace velmora
