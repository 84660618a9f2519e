#pragma once
// A clip player without a state machine: clips by name, played or cross-faded by code. A
// non-looping clip stops after its length in game time; a looping one plays until another
// clip replaces it or Stop. Nothing runs per frame: state is worked out from the game clock
// when asked, so a paused game (time scale near 0) holds every clip where it is.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace ih {

struct LegacyClip {
    IH_RECORD(LegacyClip)
    static void Describe(TypeBuilder<LegacyClip>& t) {
        t.Field("name", &LegacyClip::name)
            .Field("length", &LegacyClip::length)
            .Field("loop", &LegacyClip::loop);
    }
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
};

class LegacyAnimation : public Component {
    IH_OBJECT(LegacyAnimation, Component)
public:
    static void Describe(TypeBuilder<LegacyAnimation>& t);

    std::vector<LegacyClip> clips;
    std::string clip;  // played at creation when playAutomatically is set
    bool playAutomatically = true;

    // Starts `name` from its beginning and stops every other clip. False (and a warning once
    // per name) for an unknown clip.
    bool Play(std::string_view name);
    // Starts `name` and fades it in over `fade` game seconds while the others fade out; they
    // stop when the fade ends. A clip already playing keeps its time.
    bool CrossFade(std::string_view name, float fade = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;
    // For the renderer: seconds into the clip (wrapped when looping), and its blend weight 0..1.
    float ClipTime(std::string_view name) const;
    float Weight(std::string_view name) const;

    void OnCreate() override;

private:
    struct Track {
        bool on = false;
        double start = 0;      // game time it started
        double fadeStart = 0;  // fade in or out from here
        float fade = 0;        // 0: no fade
        bool fadingOut = false;
    };
    int Find(std::string_view name) const;
    int FindOrWarn(std::string_view name);
    bool Active(size_t i, double now) const;
    void Sync();
    double Now() const;
    void PlayOp(std::string s) { Play(s); }
    void StopOp() { Stop(); }

    std::vector<Track> plays_;  // parallel to clips
    std::vector<std::string> warned_;
};

}  // namespace ih
