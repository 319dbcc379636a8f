#include "engine/render/Camera.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {

Camera* Camera::Main(const Scene& scene) {
  for (Camera* camera : scene.FindObjectsOfType<Camera>()) {
    if (camera->enabled()) return camera;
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
