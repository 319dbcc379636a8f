#pragma once
// A set of the 32 physics layers, as queries take it.
#include <cstdint>

namespace Engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kIgnoreRaycastLayer = 2;

  /// The empty mask.
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t bits) : bits_(bits) {}

  static constexpr LayerMask Everything() { return LayerMask(~0u); }
  /// Every layer but "Ignore Raycast": what queries see when no mask is given.
  static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << kIgnoreRaycastLayer)); }
  /// The mask of one layer; empty for a layer outside 0..31.
  static constexpr LayerMask Of(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
  }

  constexpr uint32_t value() const { return bits_; }
  constexpr bool Contains(int layer) const { return (Of(layer).bits_ & bits_) != 0; }
  constexpr LayerMask operator|(LayerMask other) const { return LayerMask(bits_ | other.bits_); }
  constexpr bool operator==(const LayerMask&) const = default;

 private:
  uint32_t bits_ = 0;
};

}  // namespace Engine
