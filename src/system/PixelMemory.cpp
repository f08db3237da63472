#include "system/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define VELMORA_HAVE_MMAP 1
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {
namespace {

size_t Rounded(size_t bytes) { return (bytes + 63) & ~static_cast<size_t>(63); }

// Small buffers: 64-byte aligned for the blend's vector loads.
void* AlignedBlock(size_t bytes) {
#ifdef _WIN32
  return _aligned_malloc(bytes, 64);
#else
  return std::aligned_alloc(64, bytes);
#endif
}

void FreeAlignedBlock(void* p) {
#ifdef _WIN32
  _aligned_free(p);
#else
  std::free(p);
#endif
}

// One freed large block kept for the next buffer of the same size: the panorama of the next node is usually
// as large as the last one, and reusing its pages spares mapping and faulting them in again.
struct Spare {
  std::mutex lock;
  void* block = nullptr;
  size_t bytes = 0;
};

Spare& TheSpare() {
  static Spare spare;
  return spare;
}

void* MapPages(size_t bytes) {
#ifdef VELMORA_HAVE_MMAP
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // A picture is written whole as soon as it is made: one fault per 2 MB instead of one per 4 KB. Only a hint.
  madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
#elif defined(_WIN32)
  // Committed pages come zeroed, like a fresh mapping.
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = std::aligned_alloc(64, bytes);
  if (p != nullptr) std::memset(p, 0, bytes);
  return p;
#endif
}

void UnmapPages(void* p, size_t bytes) {
#ifdef VELMORA_HAVE_MMAP
  munmap(p, bytes);
#elif defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  (void)bytes;
  std::free(p);
#endif
}

}  // namespace

void* AllocatePixels(size_t bytes) {
  bytes = Rounded(bytes == 0 ? 64 : bytes);
  if (bytes < kPageMappedPixelBytes) {
    void* p = AlignedBlock(bytes);
    if (p == nullptr) throw std::bad_alloc();
    std::memset(p, 0, bytes);
    return p;
  }
  Spare& s = TheSpare();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.block != nullptr && s.bytes == bytes) {
      void* p = s.block;
      s.block = nullptr;
      std::memset(p, 0, bytes);
      return p;
    }
  }
  void* p = MapPages(bytes);  // fresh pages are zero
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void FreePixels(void* p, size_t bytes) {
  if (p == nullptr) return;
  bytes = Rounded(bytes == 0 ? 64 : bytes);
  if (bytes < kPageMappedPixelBytes) {
    FreeAlignedBlock(p);
    return;
  }
  Spare& s = TheSpare();
  void* old = nullptr;
  size_t oldBytes = 0;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    old = s.block;
    oldBytes = s.bytes;
    s.block = p;
    s.bytes = bytes;
  }
  if (old != nullptr) UnmapPages(old, oldBytes);
}

void FixLargeAllocationPolicy() {
#if defined(__GLIBC__)
  // Our own large buffers are mapped above; what remains large on the heap are the decoders' short-lived
  // surfaces, freed within the decode. Keeping those on the heap with its top kept rather than trimmed reuses
  // resident pages: a fresh mapping per decode costs more in page faults than the decode itself. Setting both
  // by hand also stops the adaptive threshold from changing with the sizes freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace velmora
