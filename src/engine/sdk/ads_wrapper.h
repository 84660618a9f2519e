#pragma once
// The ad SDK wrapper as the game calls it, over a stand-in network configured per unit in the
// build's settings (ads_settings.h). One per game, on a persistent entity.
//
// Interstitial and rewarded units go none → loading → loaded → showing → closed → loading:
// a load takes the unit's loadSeconds of real time, then fills (loaded) or not (back to none;
// a later load may fill). A load while loading or loaded does nothing. A show of a loaded unit
// suspends the game for showSeconds of real time (World::Suspend: the game clock stands
// still), then closes and loads the same unit again; a show of anything else shows nothing.
// Only one full-screen ad shows at a time: a show while the game is suspended shows nothing.
//
// Rewarded completion actions: actions appended so far are handed to the next rewarded video
// that actually shows, and that list is emptied then. When that video closes, its actions run
// once each in the order appended if the reward was earned, and are dropped if not. So each
// action runs at most once, for the first rewarded video shown after it was appended.
//
// Banners do nothing but trace (no top banner is ever shown). The rectangle loads once, at
// the first request (a no fill is final), and is on screen while shown and loaded.
//
// Loads run on real time but are answered by the per-frame hook, so a load due while an ad
// shows is answered on the first frame after it. Every request and outcome is traced as "ads".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/sdk/ads_settings.h"

namespace ih {

enum class BannerSize : int32_t { Smart, Standard };
enum class AdPosition : int32_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class AdUnitState : int32_t { None, Loading, Loaded, Showing, Closed };

const char* BannerSizeName(BannerSize s);
const char* AdPositionName(AdPosition p);
const char* AdUnitStateName(AdUnitState s);

class AdsWrapper : public Component {
    IH_OBJECT(AdsWrapper, Component)
public:
    static void Describe(TypeBuilder<AdsWrapper>& t);
    ~AdsWrapper() override;

    // The wrapper of `w`: the one there, else a new one on a persistent entity "AdsWrapper".
    static AdsWrapper* Of(World& w);
    // The wrapper of the run's world (World::Current()); null when there is none.
    static AdsWrapper* Instance();

    // Keeps the consent for the networks, traces, then runs onInitialized. May run again
    // (a changed answer): the consent is updated and onInitialized runs again.
    void Initialize(bool consent, std::function<void()> onInitialized = {});
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    // Read from the build's settings when the wrapper is created.
    AdsSettings settings;

    void LoadInterstitial(const std::string& unit);
    // showAfterLoading: when not loaded, shows it as soon as a load fills.
    void ShowInterstitial(const std::string& unit, bool showAfterLoading = false);
    bool IsInterstitialAvailable(const std::string& unit) const;

    void LoadRewarded(const std::string& unit);
    void ShowRewarded(const std::string& unit);
    bool IsRewardedAvailable(const std::string& unit) const;
    void AddRewardedCompletionAction(std::function<void()> action);
    // Bound weakly: skipped when its target is gone by then.
    void AddRewardedCompletionAction(Callback<> action);

    void LoadBanner(const std::string& unit, BannerSize size, AdPosition position);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);

    void RequestRectangle(AdPosition position = AdPosition::BottomRight);
    void ShowRectangle();
    void HideRectangle();
    bool IsRectangleShowing() const;

    AdUnitState InterstitialState(const std::string& unit) const;
    AdUnitState RewardedState(const std::string& unit) const;
    AdUnitState RectangleState() const;

    void OnCreate() override;
    void OnFrame() override;  // loads due
    void OnDestroy() override;

private:
    enum class Format : uint8_t { Interstitial, Rewarded, Rectangle };
    struct Unit {
        Format format = Format::Interstitial;
        std::string id;
        AdUnitState state = AdUnitState::None;
        double readyAt = 0;  // real time a load answers
        bool showWhenLoaded = false;
        std::vector<Callback<>> actions;  // a rewarded video's, while it shows
    };

    Unit* Find(Format f, const std::string& id) const;
    Unit& Get(Format f, const std::string& id);
    void Load(Unit& u);
    void Show(Unit& u, bool showAfterLoading);
    void Answer(Unit& u);
    void Close(Format f, const std::string& id);
    void TraceOp(const char* op, const std::string& unit);
    const std::string& RectangleUnit() const;

    bool initialized_ = false;
    bool consent_ = false;
    AdNetworkConfig network_;
    std::vector<std::unique_ptr<Unit>> units_;  // stable: callbacks may add units
    size_t loading_ = 0;
    std::vector<Callback<>> pendingActions_;
    bool rectangleRequested_ = false, rectangleVisible_ = false;
    std::string rectangleUnit_;  // fixed at the request
};

}  // namespace ih
