/*
 * Limits warnings per sender by remembering the time of its last line and how many were held back
 * since.
 */
#include "game/session/PeerFaultLog.h"

#include "engine/core/Application.h"

namespace Orvane {

bool PeerFaultLog::Report(int32_t sender, const std::string& what, double now) {
  Sender& record = senders_[sender];
  // Reports at 0, 0.4, 0.9 and 1.0 seconds give a line, two held back, then a line counting those
  // 2.
  if (record.logged && now - record.lastLine < kInterval) {
    ++record.heldBack;
    return false;
  }
  std::string line = "Dropped from actor " + std::to_string(sender) + ": " + what;
  if (record.heldBack > 0) line += " (and " + std::to_string(record.heldBack) + " more since the last line)";
  Engine::Application::CurrentLog().Warning(line);
  record = Sender{now, 0, true};
  return true;
}

}  // namespace Orvane
