#pragma once
// A combatant's emote bubble as the combatant sees it; the component of the emote-bubble template implements
// it. The combatant makes one copy at set-up.
namespace Orvane {

class PlayerController;

class EmoteBubble {
 public:
  virtual ~EmoteBubble() = default;
  /// The combatant the bubble belongs to; given once, right after the copy is made.
  virtual void SetOwner(PlayerController& owner) = 0;
  /// Seconds of cool-down left; a new emote shows only at 0 or less.
  virtual float curCD() const = 0;
  virtual void Show(int emote) = 0;
};

}  // namespace Orvane
