#pragma once
// Whether a stream is a terminal someone watches: a line redrawn in place is for a terminal only, never for a pipe
// or a log.
#include <cstdio>

namespace velmora {

bool IsTerminal(FILE* stream);

}  // namespace velmora
