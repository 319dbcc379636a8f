#pragma once
// Runs the loading scene: loads DataCarrier.sceneToLoad in the background and shows its progress.
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

namespace Orvane {

class LoadingScreenManager : public Engine::Component {
 public:
  /// The bar's value, 0 to 1: progress / 0.9, so that a finished read already shows a full bar.
  float loadingBar = 0.0f;

  void Awake() override;

  /// Builds the "LoadingScreen" scene.
  static void BuildScene(Engine::Scene& scene);

 private:
  Engine::Routine LoadAsync();
};

}  // namespace Orvane
