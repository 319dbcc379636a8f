// Renders every sound of the game's sound and music files and shows how they came out: one PNG per sound
// (waveform over spectrogram), a sheet of all effects, the levels on stdout, and optionally the WAV files.
#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SoundPlot.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/WavFile.h"
#include "engine/audio/synth/SoundPatch.h"

namespace {

using Engine::SoundEntry;
constexpr int kSheetColumns = 4;
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 170;
constexpr int kLoudWindow = Engine::Synth::kSampleRate / 20;  // 50 ms

// Reads the whole file unchanged, in binary mode. If it cannot be opened, the text keeps its
// former content.
bool ReadText(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The lower bound makes silence print as -180 dB instead of minus infinity.
double Db(double x) { return 20.0 * std::log10(std::max(x, 1e-9)); }

// All levels are linear, with 1.0 as full scale; they become decibels only when printed. The
// loudest value is the highest RMS over the sliding window, while seam and step are sample jumps
// and can reach almost 2.
struct Levels {
  double seconds = 0.0, peak = 0.0, loudest = 0.0, seam = 0.0, step = 0.0;
};

// Takes interleaved samples and keeps a running sum of squares, so the window costs one addition
// and one subtraction per sample. The sum is divided by the full window even before it has filled:
// a sound of 25 ms held at 0.5 reads about 0.354, not 0.5.
Levels Measure(const std::vector<int16_t>& pcm, int channels) {
  Levels out;
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  out.seconds = static_cast<double>(frames) / Engine::Synth::kSampleRate;
  double window = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double x = pcm[i] / 32768.0;
    out.peak = std::max(out.peak, std::abs(x));
    window += x * x;
    if (i >= static_cast<size_t>(kLoudWindow * channels)) {
      const double old = pcm[i - static_cast<size_t>(kLoudWindow * channels)] / 32768.0;
      window -= old * old;
    }
    // Repeated adding and subtracting can leave the sum slightly below zero through rounding,
    // which would turn the square root into NaN.
    out.loudest = std::max(out.loudest, std::sqrt(std::max(window, 0.0) / (kLoudWindow * channels)));
  }
  // A jump needs two frames, and the check also stops frames - 1 from wrapping around for an empty
  // sound.
  if (frames > 1) {
    // The jump from the last frame to the first (a loop's seam) against the largest jump inside.
    for (int c = 0; c < channels; ++c) {
      out.seam = std::max(out.seam, std::abs(pcm[static_cast<size_t>(c)] - pcm[(frames - 1) * channels + c]) / 32768.0);
    }
    // Going back by the channel count compares each sample with the previous one of its own
    // channel, never left with right.
    for (size_t i = static_cast<size_t>(channels); i < pcm.size(); ++i) {
      out.step = std::max(out.step, std::abs(pcm[i] - pcm[i - static_cast<size_t>(channels)]) / 32768.0);
    }
  }
  return out;
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (IMG_SavePNG(surface, file.string().c_str()) == 0) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", file.string().c_str(), IMG_GetError());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data = ORVANE_DATA_DIR;
  std::filesystem::path out = "sound-preview";
  std::vector<std::string> only;
  bool wav = false;
  CLI::App cli{"Renders the game's sounds to PNG pictures (waveform and spectrogram) and prints their levels."};
  cli.add_option("--data", data, "Folder with sounds.json and music.json");
  cli.add_option("--out", out, "Folder for the pictures (and WAV files)");
  cli.add_option("--only", only, "Only these sounds");
  cli.add_flag("--wav", wav, "Also write each sound as a WAV file");
  CLI11_PARSE(cli, argc, argv);

  Engine::SoundBank bank;
  std::string text, error;
  if (!ReadText(data / "sounds.json", text) || !bank.AddEffects(text, error) || !ReadText(data / "music.json", text) ||
      !bank.AddMusic(text, error)) {
    std::fprintf(stderr, "orvane-sound-preview: %s\n", error.empty() ? "cannot read the sound files" : error.c_str());
    return 1;
  }
  std::filesystem::create_directories(out);
  TTF_Init();
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13);

  std::vector<const SoundEntry*> effects;
  std::vector<std::vector<int16_t>> rendered;
  std::printf("%-22s %7s %8s %9s %8s %9s\n", "sound", "seconds", "peak dB", "loud dB", "make ms", "seam/max");
  for (const SoundEntry& entry : bank.entries()) {
    if (!only.empty() && std::find(only.begin(), only.end(), entry.name) == only.end()) continue;
    const auto start = std::chrono::steady_clock::now();
    std::vector<int16_t> pcm = entry.Synthesise();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Levels levels = Measure(pcm, entry.channels());
    std::printf("%-22s %7.3f %8.1f %9.1f %8.1f", entry.name.c_str(), levels.seconds, Db(levels.peak),
                Db(levels.loudest), ms);
    if (entry.loops()) std::printf(" %4.3f/%4.3f", levels.seam, levels.step);
    std::printf("\n");

    char caption[128];
    std::snprintf(caption, sizeof caption, "%s  %.2f s  peak %.1f dB  loud %.1f dB", entry.name.c_str(), levels.seconds,
                  Db(levels.peak), Db(levels.loudest));
    const int width = entry.kind == SoundEntry::Kind::Music ? 1800 : 900;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    Orvane::Tools::SoundPlot::Draw(picture, 0, 0, width, 300, pcm, entry.channels(), Engine::Synth::kSampleRate,
                                   caption, font);
    SavePng(picture, out / (entry.name + ".png"));
    SDL_FreeSurface(picture);
    if (wav) {
      std::ofstream file(out / (entry.name + ".wav"), std::ios::binary);
      file << Engine::WavFile::Encode(pcm, entry.channels(), Engine::Synth::kSampleRate);
    }
    if (entry.kind == SoundEntry::Kind::Effect) {
      effects.push_back(&entry);
      rendered.push_back(std::move(pcm));
    }
  }

  if (!effects.empty()) {
    const int rows = (static_cast<int>(effects.size()) + kSheetColumns - 1) / kSheetColumns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetColumns * (kPanelWidth + 4), rows * (kPanelHeight + 4),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 0, 0, 0));
    for (size_t i = 0; i < effects.size(); ++i) {
      const int col = static_cast<int>(i) % kSheetColumns;
      const int row = static_cast<int>(i) / kSheetColumns;
      const Levels levels = Measure(rendered[i], 1);
      char caption[96];
      std::snprintf(caption, sizeof caption, "%s %.2fs %.0f dB", effects[i]->name.c_str(), levels.seconds,
                    Db(levels.loudest));
      Orvane::Tools::SoundPlot::Draw(sheet, col * (kPanelWidth + 4), row * (kPanelHeight + 4), kPanelWidth,
                                     kPanelHeight, rendered[i], 1, Engine::Synth::kSampleRate, caption, font);
    }
    SavePng(sheet, out / "sheet.png");
    SDL_FreeSurface(sheet);
  }
  if (font) TTF_CloseFont(font);
  TTF_Quit();
  std::printf("pictures in %s\n", out.string().c_str());
  return 0;
}
