// Built by the layering check: a graphics-layer file may include its own and lower layers' headers.
#include "graphics/Pictures.h"
#include "system/Types.h"
