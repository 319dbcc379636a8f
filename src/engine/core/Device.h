#pragma once
// The small device services the game asks for: target frame rate, screen sleep, internet reachability.

namespace Engine {

enum class InternetReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct Device {
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  /// Frames per second the loop paces itself to; -1 for the platform default (60).
  int targetFrameRate = -1;
  /// kNeverSleep or kSystemSetting.
  int sleepTimeout = kSystemSetting;

  /// Asks the operating system whether a non-loopback network interface is up.
  InternetReachability internetReachability() const;
  /// Tests and headless runs can pin the answer.
  void OverrideReachability(InternetReachability value) {
    overridden_ = true;
    override_ = value;
  }

 private:
  bool overridden_ = false;
  InternetReachability override_ = InternetReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace Engine
