#pragma once
// Telling content authors what is missing: each name once, on standard error.
#include <string>

namespace velmora {

// Prints "velmora: cannot read <kind> "<name>"" the first time a name is reported; later reports are silent.
void ReportUnreadableOnce(const char* kind, const std::string& name);

}  // namespace velmora
