#pragma once
// Names of the 32 physics layers: 0 "Default" and 2 "Ignore Raycast" are fixed, the others are named by data.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/physics/LayerMask.h"

namespace Engine {

class Layers {
 public:
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = LayerMask::kIgnoreRaycastLayer;

  Layers();

  /// The layer with that name, or -1 when no layer has it.
  int NameToLayer(std::string_view name) const;
  /// The layer's name; empty for an unnamed layer or one outside 0..31.
  const std::string& LayerToName(int layer) const;
  /// Names a layer. Refused (false) for the fixed layers, a layer outside 0..31, or a name another layer has.
  bool SetName(int layer, std::string name);
  /// The mask of the named layers; unknown names add nothing.
  LayerMask GetMask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, LayerMask::kLayerCount> names_;
};

}  // namespace Engine
