/*
 * Plays clips by noting when each one started and faded, and works out the rest from the game
 * clock when asked. Play, CrossFade and Stop write the tracks; IsPlaying, ClipTime and Weight read
 * them through Active, which decides whether a track still counts. A clip that ran out therefore
 * keeps its `on` flag until a later call overwrites the track. Tracks match clips by index, so
 * reordering clips while some play hands their times to other clips.
 */
#include "engine/anim/legacy_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

void LegacyAnimation::Describe(TypeBuilder<LegacyAnimation>& t) {
    t.Field("clips", &LegacyAnimation::clips)
        .Field("clip", &LegacyAnimation::clip)
        .Field("playAutomatically", &LegacyAnimation::playAutomatically)
        .Op("Play", &LegacyAnimation::PlayOp)
        .Op("Stop", &LegacyAnimation::StopOp);
}

double LegacyAnimation::Now() const {
    return world().time().time;
}

// `clips` is a public field and may change size between calls, so the methods that index a track
// by name run this first. New tracks start switched off.
void LegacyAnimation::Sync() {
    if (plays_.size() != clips.size()) plays_.resize(clips.size());
}

int LegacyAnimation::Find(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

int LegacyAnimation::FindOrWarn(std::string_view name) {
    const int i = Find(name);
    if (i < 0 && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        log::Warning("{}: no animation clip \"{}\"", DescribeObject(this), name);
    }
    return i;
}

// Checks the index against both lists, because the const readers cannot call Sync and may see
// lists of different sizes.
bool LegacyAnimation::Active(size_t i, double now) const {
    if (i >= plays_.size() || i >= clips.size() || !plays_[i].on) return false;
    const Track& p = plays_[i];
    const LegacyClip& c = clips[i];
    // The slack absorbs rounding: a clip of length 1 started at 5 has ended at 6 even if the
    // subtraction lands a hair short.
    if (!c.loop && now - p.start >= double(std::max(c.length, 0.0f)) - 1e-9) return false;
    if (p.fadingOut && now - p.fadeStart >= double(p.fade) - 1e-9) return false;
    return true;
}

bool LegacyAnimation::Play(std::string_view name) {
    Sync();
    const int i = FindOrWarn(name);
    if (i < 0) return false;
    for (Track& p : plays_) p = Track{};
    plays_[size_t(i)] = Track{true, Now(), Now(), 0, false};
    return true;
}

bool LegacyAnimation::CrossFade(std::string_view name, float fade) {
    // Weight divides by the fade, so a zero, negative or NaN fade becomes a plain switch, which
    // restarts the clip.
    if (!(fade > 0) || !std::isfinite(fade)) return Play(name);
    Sync();
    const int i = FindOrWarn(name);
    if (i < 0) return false;
    const double now = Now();
    for (size_t j = 0; j < plays_.size(); ++j) {
        if (int(j) == i || !Active(j, now)) continue;
        Track& p = plays_[j];
        // A clip already fading out keeps its first fade; otherwise repeated calls would keep
        // putting off its end.
        if (!p.fadingOut) p = Track{true, p.start, now, fade, true};
    }
    Track& t = plays_[size_t(i)];
    const double start = Active(size_t(i), now) ? t.start : now;
    t = Track{true, start, now, fade, false};
    return true;
}

void LegacyAnimation::Stop() {
    for (Track& p : plays_) p = Track{};
}

void LegacyAnimation::Stop(std::string_view name) {
    Sync();
    const int i = FindOrWarn(name);
    if (i >= 0) plays_[size_t(i)] = Track{};
}

bool LegacyAnimation::IsPlaying(std::string_view name) const {
    const int i = Find(name);
    return i >= 0 && Active(size_t(i), Now());
}

bool LegacyAnimation::IsPlaying() const {
    const double now = Now();
    for (size_t i = 0; i < plays_.size(); ++i)
        if (Active(i, now)) return true;
    return false;
}

float LegacyAnimation::ClipTime(std::string_view name) const {
    const int i = Find(name);
    const double now = Now();
    if (i < 0 || !Active(size_t(i), now)) return 0;
    const double t = now - plays_[size_t(i)].start;
    const float len = clips[size_t(i)].length;
    return clips[size_t(i)].loop && len > 0 ? float(std::fmod(t, double(len))) : float(t);
}

float LegacyAnimation::Weight(std::string_view name) const {
    const int i = Find(name);
    const double now = Now();
    if (i < 0 || !Active(size_t(i), now)) return 0;
    const Track& p = plays_[size_t(i)];
    if (p.fade <= 0) return 1;
    // With a fade of 0.5 begun at 10, k is 0.4 at 10.2: the incoming clip weighs 0.4, an outgoing
    // one 0.6.
    const float k = float(std::clamp((now - p.fadeStart) / double(p.fade), 0.0, 1.0));
    return p.fadingOut ? 1 - k : k;
}

void LegacyAnimation::OnCreate() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

}  // namespace ih
