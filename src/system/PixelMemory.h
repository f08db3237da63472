#pragma once
// Storage for pixel buffers. Large buffers (panoramas, decoded pictures, the back buffer) are mapped pages that
// go back to the system when freed, so that walking from node to node never fragments the heap.
#include <cstddef>

namespace velmora {

// Buffers of at least this many bytes are page-mapped.
inline constexpr size_t kPageMappedPixelBytes = 256u << 10;

// Zeroed, 64-byte aligned storage of `bytes`; throws std::bad_alloc when none can be had.
void* AllocatePixels(size_t bytes);
// `bytes` must be what was asked of AllocatePixels.
void FreePixels(void* p, size_t bytes);

// Pins the C library's policy for large blocks (the decoders' own short-lived surfaces) instead of letting it
// adapt to the sizes freed, so memory use does not depend on the order pictures were seen in.
// Called once at start; harmless to call again.
void FixLargeAllocationPolicy();

}  // namespace velmora
