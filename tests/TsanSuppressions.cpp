// SDL is not built with ThreadSanitizer: its spinlocks are invisible to the tool, so the pixel-format cache it
// shares between the screenshot writer's thread and the main thread looks like a race. Reports from inside SDL's
// own calls are left out; races in our code are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this name up.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libSDL2-2.0.so.0\n"; }
