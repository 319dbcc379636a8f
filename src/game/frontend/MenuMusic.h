#pragma once
// The main menu's background music: its loop is the scene's music for as long as the object lives, heard
// whenever the stored "Music" is 1 (GameAudio follows the switch frame by frame).
#include <string>

#include "engine/core/Component.h"

namespace Orvane {

class MenuMusic : public Engine::Component {
 public:
  static constexpr const char* kMenuTrack = "menu";

  /// The loop of data/music.json to play.
  std::string track = kMenuTrack;

  void Start() override;
  void OnDestroy() override;
};

}  // namespace Orvane
