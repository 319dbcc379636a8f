/*
 * Picks the scene's camera and builds projections from its position and half height. ProjectionFor
 * adds renderOffset, while projection() leaves it out and reads the renderer's size on each call,
 * so the point conversions follow a resize.
 */
#include "engine/render/Camera.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {

Camera* Camera::Main(const Scene& scene) {
  // Asked every frame: walks the objects without collecting them.
  for (const auto& object : scene.objects()) {
    if (!object->alive() || !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      auto* camera = dynamic_cast<Camera*>(component.get());
      // With several usable cameras, the order of objects and then of their components decides.
      if (camera && camera->enabled()) return camera;
    }
  }
  return nullptr;
}

Projection Camera::ProjectionFor(int width, int height) const {
  const Vec3 p = transform().position();
  return Projection(Vec2(p.x, p.y) + renderOffset, orthographicSize, width, height);
}

Projection Camera::projection() const {
  const Renderer& renderer = app().renderer();
  const Vec3 p = transform().position();
  return Projection(Vec2(p.x, p.y), orthographicSize, renderer.width(), renderer.height());
}

}  // namespace Engine
