// Built by the layering check, which expects it not to compile: graphics sits below location.
#include "graphics/Pictures.h"
#include "location/Location.h"
