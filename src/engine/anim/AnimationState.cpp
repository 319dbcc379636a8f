#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Skeleton.h"

namespace Engine {

namespace {
constexpr int kMaxPassesPerUpdate = 16;  // a runaway loop (tiny duration, long frame) cannot flood the notices

// NaN and infinity become 0 too, since one such value would stay in an entry's clock for good.
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
}  // namespace

float AnimationState::Entry::LocalTime() const {
  if (!animation) return 0.0f;
  const float duration = animation->duration;
  // The entry's clock keeps counting over loops and is wrapped only here: 2.5 s into a 1 s loop
  // reads the animation at 0.5. Without a loop the last moment is held.
  if (loop && duration > 0.0f) return std::fmod(time, duration);
  return std::min(time, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)),
      delta_(static_cast<size_t>(data_->poseSize()), 0.0f),
      reference_(delta_.size(), 0.0f) {
  notices_.reserve(32);
}

AnimationState::Track& AnimationState::TrackAt(int track) {
  // A negative track number lands on track 0.
  const auto index = static_cast<size_t>(std::max(0, track));
  if (index >= tracks_.size()) {
    // Growing may move the tracks, so a Track reference must not be kept across a call that asks
    // for a higher index.
    tracks_.resize(index + 1);
    for (Track& t : tracks_) t.queue.reserve(8);
  }
  return tracks_[index];
}

void AnimationState::Notice(AnimationNotice::Kind kind, int track, const Animation* animation, const EventKey* key) {
  AnimationNotice notice;
  notice.kind = kind;
  notice.track = track;
  notice.animation = animation;
  if (key) {
    notice.key = key;
    notice.event = &data_->events()[static_cast<size_t>(key->event)];
  }
  notices_.push_back(notice);
}

void AnimationState::EndFrom(int track, int first) {
  Track& t = TrackAt(track);
  for (int k = first; k < t.count; ++k) {
    Notice(AnimationNotice::Kind::End, track, t.chain[static_cast<size_t>(k)].animation);
  }
  t.count = std::min(t.count, first);
}

void AnimationState::Start(int track, const Entry& entry) {
  Track& t = TrackAt(track);
  if (entry.mixDuration <= 0.0f) {
    EndFrom(track, 0);
  } else if (t.count == kMaxFading) {
    // A full chain gives up its oldest entry, which leaves room for the shift below.
    EndFrom(track, kMaxFading - 1);
  }
  // Shifts from the back so that each entry is copied before it is overwritten.
  for (int k = t.count; k > 0; --k) t.chain[static_cast<size_t>(k)] = t.chain[static_cast<size_t>(k - 1)];
  t.chain[0] = entry;
  ++t.count;
  Notice(AnimationNotice::Kind::Start, track, entry.animation);
}

void AnimationState::SetAnimation(int track, const Animation* animation, bool loop, float mixDuration, float speed,
                                  float startTime) {
  Entry e;
  e.animation = animation;
  e.loop = loop;
  e.speed = NonNegative(speed);
  e.time = e.lastTime = NonNegative(startTime);
  e.mixDuration = NonNegative(mixDuration);
  Start(track, e);
}

bool AnimationState::SetAnimation(int track, std::string_view name, bool loop, float mixDuration, float speed,
                                  float startTime) {
  const Animation* animation = data_->FindAnimation(name);
  if (!animation) return false;
  SetAnimation(track, animation, loop, mixDuration, speed, startTime);
  return true;
}

void AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  SetAnimation(track, static_cast<const Animation*>(nullptr), false, mixDuration);
}

bool AnimationState::AddAnimation(int track, std::string_view name, bool loop, float mixDuration, float speed) {
  const Animation* animation = data_->FindAnimation(name);
  if (!animation) return false;
  TrackAt(track).queue.push_back({animation, loop, NonNegative(mixDuration), NonNegative(speed)});
  return true;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  EndFrom(track, 0);
  tracks_[static_cast<size_t>(track)].queue.clear();
}

void AnimationState::ClearTracks() {
  for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::SetTrackAlpha(int track, float alpha) { TrackAt(track).alpha = std::clamp(alpha, 0.0f, 1.0f); }

bool AnimationState::Advance(int track, Entry& e) {
  // Each update covers the times after lastTime up to and including time, so a key on the boundary
  // fires once. The first update also includes its start, or an event at 0 would be lost.
  const bool inclusive = e.fresh;
  e.fresh = false;
  if (!e.animation) return false;
  const Animation& a = *e.animation;
  const float lo = e.lastTime;
  const float hi = e.time;
  const auto within = [&](float t) { return (inclusive ? t >= lo : t > lo) && t <= hi; };
  bool completed = false;
  if (!e.loop || a.duration <= 0.0f) {
    for (const EventKey& key : a.events) {
      if (within(key.time)) Notice(AnimationNotice::Kind::Event, track, &a, &key);
    }
    if (within(a.duration)) {
      Notice(AnimationNotice::Kind::Complete, track, &a);
      completed = true;
    }
    return completed;
  }
  // With duration 1, going from 0.9 to 2.1 visits passes 0 to 2: passes 0 and 1 complete at 1 and
  // 2, and pass 2 only raises its events up to 2.1.
  const auto first = static_cast<int64_t>(std::floor(lo / a.duration));
  // Passes beyond the cap raise no notices later either, because the next update starts from the
  // new time.
  const auto last = std::min(static_cast<int64_t>(std::floor(hi / a.duration)), first + kMaxPassesPerUpdate);
  for (int64_t pass = std::max<int64_t>(0, first); pass <= last; ++pass) {
    const float base = static_cast<float>(pass) * a.duration;
    for (const EventKey& key : a.events) {
      // A key exactly at the duration folds to 0, the start of a pass.
      if (within(base + std::fmod(key.time, a.duration))) Notice(AnimationNotice::Kind::Event, track, &a, &key);
    }
    const float end = base + a.duration;
    if (end > lo && end <= hi) {
      Notice(AnimationNotice::Kind::Complete, track, &a);
      completed = true;
    }
  }
  return completed;
}

void AnimationState::Update(float deltaTime) {
  const float scaled = NonNegative(deltaTime) * NonNegative(timeScale);
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const int track = static_cast<int>(i);
    Track& t = tracks_[i];
    bool passDone = t.count == 0;
    if (t.count > 0) {
      for (int k = 0; k < t.count; ++k) {
        Entry& e = t.chain[static_cast<size_t>(k)];
        e.lastTime = e.time;
        e.time += scaled * e.speed;
        e.mixTime += scaled;
        if (k > 0) e.fresh = false;
      }
      // Only the newest entry raises Event and Complete; those fading out move on silently. An
      // empty animation counts as done at once, so it does not hold up the queue.
      passDone = Advance(track, t.chain[0]) || !t.chain[0].animation;
      // Whatever lies behind a finished fade no longer shows.
      for (int k = 0; k + 1 < t.count; ++k) {
        if (t.chain[static_cast<size_t>(k)].Mix() >= 1.0f) {
          EndFrom(track, k + 1);
          break;
        }
      }
    }
    if (passDone && !t.queue.empty()) {
      // Copied because the erase below destroys the queued element.
      const Queued next = t.queue.front();
      t.queue.erase(t.queue.begin());
      SetAnimation(track, next.animation, next.loop, next.mixDuration, next.speed);
    }
  }
}

void AnimationState::Apply(Skeleton& skeleton) {
  std::vector<float>& pose = skeleton.pose();
  for (const Track& t : tracks_) {
    if (t.count == 0 || t.alpha <= 0.0f) continue;
    std::fill(delta_.begin(), delta_.end(), 0.0f);
    // Reset for each track, so that its angles are unwrapped around the pose the lower tracks have
    // just left.
    std::fill(reference_.begin(), reference_.end(), std::numeric_limits<float>::quiet_NaN());
    float remaining = 1.0f;
    float bestWeight = -1.0f;
    const Entry* dominant = nullptr;
    for (int k = 0; k < t.count; ++k) {
      const Entry& e = t.chain[static_cast<size_t>(k)];
      // Each entry takes its mix of what the newer ones left, and the oldest takes the rest, so
      // the weights add up to 1. Mixes of 0.5 and 0.25 over a third entry give 0.5, 0.125 and
      // 0.375.
      const float mix = k == t.count - 1 ? 1.0f : e.Mix();
      const float weight = remaining * mix;
      remaining *= 1.0f - mix;
      // An empty entry uses up its weight but adds nothing, which lets the pose below show through
      // by that share.
      if (e.animation && weight > 0.0f) e.animation->Accumulate(e.LocalTime(), weight, pose, delta_, reference_);
      // Attachments follow the heaviest entry, the newer one on a tie. If that is the empty
      // animation, the track leaves them alone.
      if (weight > bestWeight) {
        bestWeight = weight;
        dominant = &e;
      }
    }
    for (size_t p = 0; p < pose.size(); ++p) pose[p] += delta_[p] * t.alpha;
    if (dominant && dominant->animation) dominant->animation->ApplyAttachments(dominant->LocalTime(), skeleton);
  }
}

int AnimationState::AddListener(Listener listener) {
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void AnimationState::RemoveListener(int id) {
  for (auto& [listenerId, listener] : listeners_) {
    // Only emptied here, because erasing would shift the indexes a running dispatch uses;
    // DispatchNotices erases it at its end.
    if (listenerId == id) listener = nullptr;
  }
}

void AnimationState::DispatchNotices() {
  if (dispatching_) return;  // a listener's own changes are handed on by the loop below
  dispatching_ = true;
  // Listeners added meanwhile hear only later dispatches.
  const size_t listening = listeners_.size();
  // The size is read again on each turn, so notices added by a listener are reached in this same
  // loop.
  for (size_t i = 0; i < notices_.size(); ++i) {
    // A copy, since a listener that changes tracks can make notices_ grow and move its elements.
    const AnimationNotice notice = notices_[i];
    for (size_t l = 0; l < listening; ++l) {
      if (listeners_[l].second) listeners_[l].second(notice);
    }
  }
  notices_.clear();
  std::erase_if(listeners_, [](const auto& entry) { return !entry.second; });
  dispatching_ = false;
}

const Animation* AnimationState::current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  const Track& t = tracks_[static_cast<size_t>(track)];
  return t.count > 0 ? t.chain[0].animation : nullptr;
}

float AnimationState::trackTime(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return 0.0f;
  const Track& t = tracks_[static_cast<size_t>(track)];
  return t.count > 0 ? t.chain[0].time : 0.0f;
}

// Uses the same weights as Apply but leaves out empty entries: halfway through a fade from an
// animation to the empty one it gives 0.5. The track's alpha is not included.
float AnimationState::playingWeight(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return 0.0f;
  const Track& t = tracks_[static_cast<size_t>(track)];
  float remaining = 1.0f;
  float playing = 0.0f;
  for (int k = 0; k < t.count; ++k) {
    const Entry& e = t.chain[static_cast<size_t>(k)];
    const float mix = k == t.count - 1 ? 1.0f : e.Mix();
    if (e.animation) playing += remaining * mix;
    remaining *= 1.0f - mix;
  }
  return playing;
}

float AnimationState::mixWeight(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return 0.0f;
  const Track& t = tracks_[static_cast<size_t>(track)];
  if (t.count == 0) return 0.0f;
  // A lone entry has nothing to fade from, so it has full weight even while its mix time is still
  // running.
  return t.count == 1 ? 1.0f : t.chain[0].Mix();
}

}  // namespace Engine
