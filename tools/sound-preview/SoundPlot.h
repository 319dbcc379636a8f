#pragma once
// Draws a sound as a picture: its waveform (the range of each column's samples) above its spectrogram (a
// log-frequency axis from 40 Hz to 18 kHz, loudness as colour), with its name and levels written over it.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <span>
#include <string>

namespace Orvane::Tools {

class SoundPlot {
 public:
  /// Draws into `target` at (x, y), `width` × `height` pixels; `samples` interleaved over `channels` (the
  /// channels are averaged).
  static void Draw(SDL_Surface* target, int x, int y, int width, int height, std::span<const int16_t> samples,
                   int channels, int sampleRate, const std::string& caption, TTF_Font* font);
};

}  // namespace Orvane::Tools
