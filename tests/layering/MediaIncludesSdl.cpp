// Built by the layering check, which expects it not to compile: only the system seam sees SDL.
#include <SDL.h>

#include "media/Picture.h"
