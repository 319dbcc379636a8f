#pragma once
// One peer's world: scenes, prefs, generator, log, time, templates and backends. Several can live in one process;
// class-wide accessors of the game resolve through the application that is current.
#include <filesystem>
#include <memory>

#include "base/log/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/EffectPlayer.h"
#include "engine/core/Device.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"

namespace Engine {

struct ApplicationOptions {
  /// Folder of prefs.json; empty keeps the preferences in memory only.
  std::filesystem::path profileDir;
  /// Folder for files the application makes and could make again (synthesised sounds); empty: a folder under
  /// the system's temporary directory.
  std::filesystem::path cacheDir{};
  uint64_t seed = 0x5eed;
  std::unique_ptr<Renderer> renderer{};    ///< NullRenderer when empty
  std::unique_ptr<InputBackend> input{};   ///< NullInputBackend when empty
  std::unique_ptr<Audio> audio{};          ///< NullAudio when empty
};

class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// The application being stepped; aborts with a message when none is.
  static Application& Current();
  static Application* CurrentOrNull();
  /// The log of the current application, or the process log when none is current.
  static Base::Log& CurrentLog();

  /// Makes an application current for its lifetime, restoring the previous one after.
  class Scope {
   public:
    explicit Scope(Application& app);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Application* previous_;
  };

  /// Runs one frame of `realDeltaSeconds` (capped at 1/3 s): starts, fixed steps with physics, per-frame calls,
  /// delayed calls and routines, late calls, destruction, scene switch, render, end-of-frame routines, prefs save.
  void Tick(double realDeltaSeconds);

  SceneManager& scenes() { return scenes_; }
  Scene& scene() { return scenes_.active(); }
  Prefs& prefs() { return *prefs_; }
  Random& random() { return random_; }
  Base::Log& log() { return log_; }
  const Time& time() const { return time_; }
  Time& mutableTime() { return time_; }
  Input& input() { return input_; }
  Renderer& renderer() { return *renderer_; }
  Audio& audio() { return *audio_; }
  /// Where audio sources play their clips, by name; none (the default) plays them from files on audio().
  EffectPlayer* effectPlayer() const { return effectPlayer_; }
  /// `player` must outlive every frame it is set for; null goes back to files.
  void SetEffectPlayer(EffectPlayer* player) { effectPlayer_ = player; }
  Device& device() { return device_; }
  TemplateRegistry& templates() { return templates_; }
  const std::filesystem::path& cacheDir() const { return cacheDir_; }

  bool quitRequested() const { return quitRequested_; }
  void Quit() { quitRequested_ = true; }

 protected:
  /// Called at the start of every frame, before any component runs (the game pumps its network here).
  virtual void BeforeFrame() {}

 private:
  Base::Log log_;
  Time time_;
  Random random_;
  Device device_;
  TemplateRegistry templates_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Renderer> renderer_;
  Input input_;
  std::unique_ptr<Audio> audio_;
  EffectPlayer* effectPlayer_ = nullptr;
  SceneManager scenes_;
  std::filesystem::path cacheDir_;
  double fixedAccumulator_ = 0.0;
  bool quitRequested_ = false;
};

}  // namespace Engine
