#include "SoundPlot.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Orvane::Tools {

namespace {

constexpr int kLongestFft = 2048;
constexpr int kShortestFft = 256;
constexpr double kLowHz = 40.0;
constexpr double kHighHz = 18000.0;
constexpr double kFloorDb = -90.0;

// In-place radix-2 transform, without scaling. The length must be a power of two, which the caller
// ensures by only halving 2048.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order: j counts with its carry running downwards, so for n = 8
  // it goes 4, 2, 6 while i goes 1, 2, 3. Swapping only when i < j keeps a pair from being swapped
  // back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Ignores points outside the surface, so callers need not clip. The surface must have 32-bit
// pixels, since the byte pitch is divided by 4 to step rows.
void Put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
  auto* row = static_cast<Uint32*>(s->pixels) + static_cast<ptrdiff_t>(y) * (s->pitch / 4);
  row[x] = SDL_MapRGB(s->format, r, g, b);
}

// Dark blue through violet and orange to pale yellow, as loudness rises from the floor to 0 dB.
void Heat(double t, Uint8& r, Uint8& g, Uint8& b) {
  t = std::clamp(t, 0.0, 1.0);
  // Clamping each channel keeps the conversion to Uint8 in range: t = 0 gives (0, 0, 63), t = 0.5
  // gives (178, 0, 165) and t = 1 gives (255, 255, 0).
  r = static_cast<Uint8>(255 * std::clamp(1.6 * t - 0.1, 0.0, 1.0));
  g = static_cast<Uint8>(255 * std::clamp(2.0 * t - 1.0, 0.0, 1.0));
  b = static_cast<Uint8>(255 * std::clamp(0.25 + 1.2 * t - 1.6 * t * t * t, 0.0, 1.0));
}

}  // namespace

void SoundPlot::Draw(SDL_Surface* target, int x0, int y0, int width, int height, std::span<const int16_t> samples,
                     int channels, int sampleRate, const std::string& caption, TTF_Font* font) {
  std::vector<double> mono(samples.size() / static_cast<size_t>(channels));
  for (size_t i = 0; i < mono.size(); ++i) {
    double sum = 0.0;
    for (int c = 0; c < channels; ++c) sum += samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    mono[i] = sum / channels / 32768.0;
  }
  const int waveHeight = height / 3;
  const int spectrumHeight = height - waveHeight - 2;
  SDL_Rect panel{x0, y0, width, height};
  SDL_FillRect(target, &panel, SDL_MapRGB(target->format, 12, 14, 26));
  if (mono.empty()) return;

  // Waveform: full scale is the panel's edge; the grey lines mark half scale.
  const int mid = y0 + waveHeight / 2;
  for (int col = 0; col < width; ++col) {
    Put(target, x0 + col, mid - waveHeight / 4, 50, 54, 74);
    Put(target, x0 + col, mid + waveHeight / 4, 50, 54, 74);
    const size_t from = mono.size() * static_cast<size_t>(col) / static_cast<size_t>(width);
    const size_t to = std::max(from + 1, mono.size() * static_cast<size_t>(col + 1) / static_cast<size_t>(width));
    double low = 0.0, high = 0.0;
    for (size_t i = from; i < to && i < mono.size(); ++i) {
      low = std::min(low, mono[i]);
      high = std::max(high, mono[i]);
    }
    const int top = mid - static_cast<int>(std::lround(high * waveHeight / 2));
    const int bottom = mid - static_cast<int>(std::lround(low * waveHeight / 2));
    for (int y = top; y <= bottom; ++y) Put(target, x0 + col, y, 110, 220, 210);
  }

  // Spectrogram: one Hann-windowed transform per column, shorter for short sounds so their time shows.
  int fftSize = kLongestFft;
  while (fftSize > kShortestFft && static_cast<size_t>(fftSize) * 8 > mono.size()) fftSize /= 2;
  const int sy0 = y0 + waveHeight + 2;
  std::vector<std::complex<double>> frame(fftSize);
  for (int col = 0; col < width; ++col) {
    const auto centre = static_cast<ptrdiff_t>(mono.size() * static_cast<size_t>(col) / static_cast<size_t>(width));
    for (int i = 0; i < fftSize; ++i) {
      const ptrdiff_t at = centre - fftSize / 2 + i;
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (fftSize - 1));
      frame[static_cast<size_t>(i)] =
          at >= 0 && at < static_cast<ptrdiff_t>(mono.size()) ? mono[static_cast<size_t>(at)] * window : 0.0;
    }
    Fft(frame);
    for (int row = 0; row < spectrumHeight; ++row) {
      const double hz = kLowHz * std::pow(kHighHz / kLowHz, 1.0 - static_cast<double>(row) / spectrumHeight);
      const auto bin = std::min<size_t>(fftSize / 2 - 1, static_cast<size_t>(hz * fftSize / sampleRate));
      const double magnitude = std::abs(frame[bin]) / (fftSize / 4.0);
      const double db = 20.0 * std::log10(std::max(magnitude, 1e-9));
      Uint8 r, g, b;
      Heat((db - kFloorDb) / -kFloorDb, r, g, b);
      Put(target, x0 + col, sy0 + row, r, g, b);
    }
  }

  if (!font) return;
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, caption.c_str(), SDL_Color{235, 235, 245, 255});
  if (!text) return;
  SDL_Rect at{x0 + 4, y0 + 2, text->w, text->h};
  SDL_BlitSurface(text, nullptr, target, &at);
  SDL_FreeSurface(text);
}

}  // namespace Orvane::Tools
