#include "RelayLoad.h"

#include <atomic>
#include <memory>
#include <thread>

#include "net/SteadyClock.h"
#include "net/client/RoomClient.h"
#include "net/transport/EnetClientTransport.h"

namespace Bench {

using namespace Net;

namespace {

constexpr double kSetupSeconds = 20.0;  // longest wait for every client to connect and join

struct Shared {
  const LoadSpec& spec;
  uint16_t port;
  SteadyClock clock;
  std::vector<std::atomic<bool>> roomReady;
  std::atomic<size_t> streaming{0};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
  Shared(const LoadSpec& s, uint16_t p) : spec(s), port(p), roomReady(static_cast<size_t>(s.rooms)) {}
};

class BenchClient final : public RoomClientListener {
 public:
  BenchClient(Shared& shared, int index, LoadResult& result)
      : shared_(shared),
        result_(result),
        client_(EnetClientTransport::Factory("127.0.0.1", shared.port), shared.clock),
        room_(index / shared.spec.perRoom),
        creator_(index % shared.spec.perRoom == 0) {
    client_.SetListener(this);
    client_.SetLocalName("bench" + std::to_string(index));
    client_.Connect("bench");
  }

  void Step(double now) {
    client_.Service();
    const std::string name = "bench-" + std::to_string(room_);
    switch (phase_) {
      case Phase::Connecting:
        if (!client_.IsConnected()) return;
        if (creator_) {
          RoomOptions options;
          options.maxPlayers = static_cast<uint8_t>(shared_.spec.perRoom);
          client_.CreateRoom(name, options);
        } else if (shared_.roomReady[room_]) {
          client_.JoinRoom(name);
        } else {
          return;
        }
        phase_ = Phase::Joining;
        return;
      case Phase::Joining:
        if (!client_.InRoom()) return;
        if (creator_) shared_.roomReady[room_] = true;
        view_ = client_.Instantiate("Player", {}, {}, {});
        nextState_ = now;
        nextCall_ = now + 0.5 * static_cast<double>(room_ % 10) / 10.0;
        phase_ = Phase::Streaming;
        ++shared_.streaming;
        return;
      case Phase::Streaming: {
        const bool counting = shared_.measuring;
        if (now >= nextState_) {
          nextState_ += 1.0 / shared_.spec.statesPerSecond;
          client_.SendState(view_, SampleState(now));
          if (counting) ++result_.sent;
        }
        if (now >= nextCall_) {
          nextCall_ += 1.0 / shared_.spec.callsPerSecond;
          client_.Rpc(view_, "Shoot", RpcTarget::Others, SampleCall(now));
          if (counting) ++result_.sent;
        }
        return;
      }
    }
  }

  bool Streaming() const { return phase_ == Phase::Streaming; }

  void OnState(int32_t, const ValueArray& data, const StateInfo&) override { Count(data); }
  void OnRpc(int32_t, const std::string&, const ValueArray& args, const RpcInfo&) override { Count(args); }

 private:
  enum class Phase { Connecting, Joining, Streaming };

  void Count(const ValueArray& values) {
    if (!shared_.measuring || values.empty()) return;
    const double* sentAt = values.back().Get<double>();
    if (!sentAt) return;
    ++result_.received;
    result_.delays.push_back(shared_.clock.Now() - *sentAt);
  }

  Shared& shared_;
  LoadResult& result_;
  RoomClient client_;
  size_t room_;
  bool creator_;
  Phase phase_ = Phase::Connecting;
  int32_t view_ = 0;
  double nextState_ = 0;
  double nextCall_ = 0;
};

}  // namespace

ValueArray SampleState(double sentAt) {
  return {Value(Vec3{12.5f, 3.25f, 0}), Value(Vec3{4.0f, -1.5f, 0}), Value(Vec2{0.7f, 0.7f}), Value(int32_t{87}),
          Value(true), Value(sentAt)};
}

ValueArray SampleCall(double sentAt) { return {Value(Vec3{20, 4, 0}), Value(Vec2{12.5f, 3.25f}), Value(sentAt)}; }

LoadResult RunRelayLoad(const LoadSpec& spec, uint16_t port) {
  Shared shared(spec, port);
  const int total = spec.rooms * spec.perRoom;
  std::vector<LoadResult> results(static_cast<size_t>(spec.threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < spec.threads; ++t) {
    workers.emplace_back([&, t] {
      // Each worker owns its clients: RoomClient is single-threaded.
      std::vector<std::unique_ptr<BenchClient>> clients;
      for (int i = t; i < total; i += spec.threads) {
        clients.push_back(std::make_unique<BenchClient>(shared, i, results[static_cast<size_t>(t)]));
      }
      results[static_cast<size_t>(t)].clients = clients.size();
      while (!shared.stop) {
        const double now = shared.clock.Now();
        for (auto& c : clients) c->Step(now);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      for (auto& c : clients) results[static_cast<size_t>(t)].connected += c->Streaming() ? 1 : 0;
    });
  }
  const double setupEnd = shared.clock.Now() + kSetupSeconds;
  while (shared.streaming < static_cast<size_t>(total) && shared.clock.Now() < setupEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let every stream settle
  if (spec.window) spec.window(true);
  shared.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(spec.seconds));
  shared.measuring = false;
  if (spec.window) spec.window(false);
  shared.stop = true;
  for (auto& w : workers) w.join();
  LoadResult all;
  for (const auto& r : results) all.Merge(r);
  return all;
}

}  // namespace Bench
