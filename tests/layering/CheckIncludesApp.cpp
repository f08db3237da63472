// Built by the layering check and expected to fail: the checker stands beside the game's controller, never on it.
#include "app/Game.h"
