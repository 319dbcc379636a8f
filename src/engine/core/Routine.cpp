/*
 * Routine owns its coroutine frame: destruction or move assignment destroys it, unless Release has
 * passed that duty to the caller.
 */
#include "engine/core/Routine.h"

namespace Engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

Routine::Handle Routine::Release() {
  Handle h = handle_;
  handle_ = {};
  return h;
}

}  // namespace Engine
