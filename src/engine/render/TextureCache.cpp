/*
 * Loads an image on the first request for its path and answers later requests from the map, which
 * keeps ownership of the texture.
 */
#include "engine/render/TextureCache.h"

#include <SDL_image.h>

#include "engine/core/Application.h"

namespace Engine {

SDL_Texture* TextureCache::Get(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
  SdlPtr<SDL_Texture> texture(IMG_LoadTexture(renderer_, path.c_str()));
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  } else {
    Application::CurrentLog().Error("render: cannot load image '", path, "': ", SDL_GetError());
  }
  // A failed load is stored as null, which is why it is not tried again.
  return textures_.emplace(path, std::move(texture)).first->second.get();
}

}  // namespace Engine
