// Built by the layering check and expected to fail: the bottom layer sees the standard library alone.
#include "base/Utf8Path.h"
#include "xformat/XFile.h"
