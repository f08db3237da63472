// Built by the layering check, which expects it not to compile: the .X format sits below the renderer.
#include "renderer/RenderDevice.h"
#include "xformat/XFile.h"
