#pragma once
// Images loaded once per renderer by path (SDL2_image); a file that cannot be read is logged once.
#include <string>
#include <unordered_map>

#include "engine/render/SdlDeleter.h"

namespace Engine {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

  /// The texture of the image at `path`, or nullptr when it cannot be loaded.
  SDL_Texture* Get(const std::string& path);
  size_t size() const { return textures_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::unordered_map<std::string, SdlPtr<SDL_Texture>> textures_;
};

}  // namespace Engine
