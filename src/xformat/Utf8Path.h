#pragma once
// Moved to the bottom layer; this name stays until every include says so.
#include "base/Utf8Path.h"
