#include "engine/audio/synth/Envelope.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {

namespace {
// Falls from 1 to 0 as x goes from 0 to 1, faster at first the higher the curve.
double Fall(double x, double curve) {
  const double rest = 1.0 - std::clamp(x, 0.0, 1.0);
  if (curve == 1.0) return rest;
  if (curve == 2.0) return rest * rest;  // the default, so the common case needs no pow
  return std::pow(rest, curve);
}
}  // namespace

double Envelope::At(double t) const {
  if (t < 0.0) return 0.0;
  if (t < p_.attack) return t / p_.attack;
  t -= p_.attack;
  if (t < p_.decay) return p_.sustain + (1.0 - p_.sustain) * Fall(t / p_.decay, p_.curve);
  t -= p_.decay;
  if (t < p_.hold) return p_.sustain;
  t -= p_.hold;
  // Without a sustain level the decay has already reached silence; the release then has nothing to fade.
  if (t < p_.release) return p_.sustain * Fall(t / p_.release, p_.curve);
  return 0.0;
}

}  // namespace Engine::Synth
