#include "engine/render/TextCache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"

namespace Engine {

namespace {
constexpr int kMaxPixelSize = 512;

// Written into `key`, whose room is kept from call to call.
void CacheKey(const std::vector<TextRun>& runs, int pixelSize, TextAlignment alignment, bool bold, std::string& key) {
  key.clear();
  // Size 24, bold and alignment value 1 begin the key as 24b1. Texts that differ only in alpha
  // share a key, and so a block.
  key += std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  key += static_cast<char>('0' + static_cast<int>(alignment));
  for (const auto& run : runs) {
    key += '\x1f';
    key.append(reinterpret_cast<const char*>(&run.color), 3);  // rgb: the block's alpha is applied when drawn
    key += run.text;
  }
}

struct Piece {
  std::string text;
  SDL_Color color;
};

// Lines of one-colour pieces, split at '\n'.
std::vector<std::vector<Piece>> SplitLines(const std::vector<TextRun>& runs) {
  // Starting with one empty line, "a\n\nb" gives three lines; the middle one has no pieces but
  // still counts in the height.
  std::vector<std::vector<Piece>> lines(1);
  for (const auto& run : runs) {
    const SDL_Color color{run.color.r, run.color.g, run.color.b, 255};
    size_t start = 0;
    while (true) {
      const size_t nl = run.text.find('\n', start);
      const std::string part = run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!part.empty()) lines.back().push_back({part, color});
      if (nl == std::string::npos) break;
      lines.emplace_back();
      start = nl + 1;
    }
  }
  return lines;
}
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path fontDir)
    : renderer_(renderer), fontDir_(std::move(fontDir)) {}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
  auto& font = fonts_[{pixelSize, bold}];
  // A font that failed to open stays null in the map and is tried again for the next new block of
  // its size and weight.
  if (!font) {
    const auto file = fontDir_ / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    font.reset(TTF_OpenFont(file.c_str(), pixelSize));
    if (!font) Application::CurrentLog().Error("render: cannot open font '", file.string(), "': ", TTF_GetError());
  }
  return font.get();
}

const TextCache::Block& TextCache::Get(const std::vector<TextRun>& runs, float pixelSize, TextAlignment alignment,
                                       bool bold) {
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxPixelSize);
  CacheKey(runs, size, alignment, bold, key_);
  auto it = blocks_.find(key_);
  // The returned reference stays valid while other blocks are added, since unordered_map does not
  // move its elements, but not past the EndFrame that drops the block.
  if (it == blocks_.end()) it = blocks_.emplace(key_, Rasterise(runs, size, alignment, bold)).first;
  it->second.lastUsedFrame = frame_;
  return it->second;
}

void TextCache::EndFrame() {
  ++frame_;
  // A block last used in frame 10 is dropped when the counter reaches 131.
  std::erase_if(blocks_, [this](const auto& entry) { return frame_ - entry.second.lastUsedFrame > kKeepFrames; });
}

TextCache::Block TextCache::Rasterise(const std::vector<TextRun>& runs, int pixelSize, TextAlignment alignment,
                                      bool bold) {
  ++rasterised_;
  Block block;
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return block;
  const int lineHeight = TTF_FontLineSkip(font);
  struct Rendered {
    std::vector<SdlPtr<SDL_Surface>> pieces;
    int width = 0;
  };
  std::vector<Rendered> lines;
  for (const auto& line : SplitLines(runs)) {
    Rendered rendered;
    for (const auto& piece : line) {
      SdlPtr<SDL_Surface> surface(TTF_RenderUTF8_Blended(font, piece.text.c_str(), piece.color));
      if (!surface) continue;
      rendered.width += surface->w;
      rendered.pieces.push_back(std::move(surface));
    }
    block.width = std::max(block.width, rendered.width);
    lines.push_back(std::move(rendered));
  }
  block.height = lineHeight * static_cast<int>(lines.size());
  if (block.width == 0) return block;

  SdlPtr<SDL_Surface> canvas(
      SDL_CreateRGBSurfaceWithFormat(0, block.width, block.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas) return block;
  SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
  int y = 0;
  for (const auto& line : lines) {
    const int slack = block.width - line.width;
    int x = alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Right ? slack : slack / 2;
    for (const auto& piece : line.pieces) {
      SDL_SetSurfaceBlendMode(piece.get(), SDL_BLENDMODE_NONE);  // copy the glyph alpha as it is
      SDL_Rect dst{x, y, piece->w, piece->h};
      SDL_BlitSurface(piece.get(), nullptr, canvas.get(), &dst);
      x += piece->w;
    }
    y += lineHeight;
  }
  block.texture.reset(SDL_CreateTextureFromSurface(renderer_, canvas.get()));
  if (block.texture) SDL_SetTextureBlendMode(block.texture.get(), SDL_BLENDMODE_BLEND);
  return block;
}

}  // namespace Engine
