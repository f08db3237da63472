// Built by the layering check, which expects it not to compile: the .X format needs nothing of SDL.
#include <SDL.h>

#include "xformat/XFile.h"
