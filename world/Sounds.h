#pragma once
// The world's sounds, synthesised: effects and seamless ambient loops, 16-bit PCM .wav.
#include <string>

namespace world {

// Writes every sound the world uses into `dir`; false if a file cannot be written.
bool WriteSounds(const std::string& dir);

}  // namespace world
