#include "game/match/PowerUpPickup.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ItemSpawner.h"
#include "game/match/PowerUp.h"
#include "engine/render/GlowRenderer.h"
#include "game/match/PowerUpIcon.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {

const PowerUp* PowerUpPickup::powerUp() const {
  return gm && gm->itemSpawner ? gm->itemSpawner->FindPowerUp(itemHandled) : nullptr;
}

const std::vector<std::string>& PowerUpPickup::Items(const GameMap& map) const { return map.spawnablePowerUps; }

std::string PowerUpPickup::FixedItem(const GameMap& map, int point) const {
  if (point < 0 || static_cast<size_t>(point) >= map.powerUpSpawnPoints.size()) return {};
  return map.powerUpSpawnPoints[static_cast<size_t>(point)].onlySpawnThisHere;
}

int PowerUpPickup::PointCount(const GameMap& map) const { return static_cast<int>(map.powerUpSpawnPoints.size()); }

const char* PowerUpPickup::GiveCall() const { return MatchProtocol::kReceivePowerUp; }

std::string PowerUpPickup::PickUpEffect() const {
  const PowerUp* definition = powerUp();
  return definition ? definition->pickUpEffect : std::string();
}

void PowerUpPickup::ShowItem(Engine::Transform& graphic) {
  auto& icon = graphic.object().AddComponent<PowerUpIcon>();
  icon.sortingOrder = 3;
  if (const PowerUp* definition = powerUp()) {
    icon.icon = definition->icon;
    icon.color = definition->iconColor;
    // The glow around it takes the icon's colour, so each kind reads from afar too.
    for (Engine::GlowRenderer* glow : graphic.object().GetComponentsInChildren<Engine::GlowRenderer>(true)) {
      glow->color = {definition->iconColor.r, definition->iconColor.g, definition->iconColor.b, glow->color.a};
    }
  }
}

void PowerUpPickup::PointEmptied(ItemSpawner& spawner, int point) { spawner.PowerUpPickedUp(point); }

}  // namespace Orvane
