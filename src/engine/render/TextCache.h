#pragma once
// Rasterised text blocks (SDL2_ttf), kept while they are drawn so unchanged text is not rasterised again;
// a block not drawn for a while is dropped.
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/SdlDeleter.h"

namespace Engine {

class TextCache {
 public:
  struct Block {
    SdlPtr<SDL_Texture> texture;  ///< nullptr for text without visible glyphs
    int width = 0;
    int height = 0;
    int lastUsedFrame = 0;
  };

  /// `fontDir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf.
  TextCache(SDL_Renderer* renderer, std::filesystem::path fontDir);

  /// The block for the runs at that pixel size and alignment of lines; rasterised on first use.
  const Block& Get(const std::vector<TextRun>& runs, float pixelSize, TextAlignment alignment, bool bold);
  /// Marks the end of a frame and drops blocks unused for `kKeepFrames` frames.
  void EndFrame();
  size_t size() const { return blocks_.size(); }
  /// Rasterisations since the cache was made; lets tests see that unchanged text is reused.
  int rasterisedCount() const { return rasterised_; }

  static constexpr int kKeepFrames = 120;

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  Block Rasterise(const std::vector<TextRun>& runs, int pixelSize, TextAlignment alignment, bool bold);

  SDL_Renderer* renderer_;
  std::filesystem::path fontDir_;
  std::map<std::pair<int, bool>, SdlPtr<TTF_Font>> fonts_;
  std::unordered_map<std::string, Block> blocks_;
  std::string key_;
  int frame_ = 0;
  int rasterised_ = 0;
};

}  // namespace Engine
