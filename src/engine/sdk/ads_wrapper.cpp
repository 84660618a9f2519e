/*
 * Acts out an ad network inside the game, driven by real time. Load gives a unit a due time,
 * OnFrame picks out the units that are due, and Answer decides whether they fill. Show suspends
 * the world and leaves a callback that leads to Close, which pays out rewards and starts the next
 * load. These steps share the list of units, a count of loads under way and the reward actions
 * waiting for a video.
 */
#include "engine/sdk/ads_wrapper.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "engine/runtime/trace.h"

namespace ih {

namespace {
Ref<AdsWrapper> g_instance;  // the last wrapper created; checked against the asking world

constexpr double kEpsilon = 1e-9;  // real-time sums of float frame lengths
}  // namespace

// The name goes into the trace, so changing it changes the trace's bytes. The "?" is reached only
// by a value outside the enum.
const char* BannerSizeName(BannerSize s) {
    switch (s) {
        case BannerSize::Smart:
            return "Smart";
        case BannerSize::Standard:
            return "Standard";
    }
    return "?";
}

const char* AdPositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "?";
}

const char* AdUnitStateName(AdUnitState s) {
    switch (s) {
        case AdUnitState::None:
            return "None";
        case AdUnitState::Loading:
            return "Loading";
        case AdUnitState::Loaded:
            return "Loaded";
        case AdUnitState::Showing:
            return "Showing";
        case AdUnitState::Closed:
            return "Closed";
    }
    return "?";
}

void AdsWrapper::Describe(TypeBuilder<AdsWrapper>& t) {
    t.Field("settings", &AdsWrapper::settings)
        .Op("LoadInterstitial", &AdsWrapper::LoadInterstitial)
        .Op("LoadRewarded", &AdsWrapper::LoadRewarded)
        .Op("ShowRewarded", &AdsWrapper::ShowRewarded)
        .Op("ShowBanner", &AdsWrapper::ShowBanner)
        .Op("HideBanner", &AdsWrapper::HideBanner)
        .Op("ShowRectangle", &AdsWrapper::ShowRectangle)
        .Op("HideRectangle", &AdsWrapper::HideRectangle);
}

AdsWrapper::~AdsWrapper() = default;

// The cached pointer is process-wide and may name another world's wrapper, hence the world check.
// The search then finds a wrapper of `w` that the pointer no longer names, and only after that is
// one created.
AdsWrapper* AdsWrapper::Of(World& w) {
    if (AdsWrapper* a = g_instance.get(); a && &a->world() == &w) return a;
    if (AdsWrapper* a = w.FindObjectOfType<AdsWrapper>(true)) return a;
    Entity* e = w.CreateEntity("AdsWrapper");
    return e->AddComponent<AdsWrapper>();
}

AdsWrapper* AdsWrapper::Instance() {
    World* w = World::Current();
    return w ? Of(*w) : nullptr;
}

void AdsWrapper::OnCreate() {
    // Only a wrapper in the same world counts as a duplicate. One from another world is left alone
    // and merely loses its place in g_instance.
    if (AdsWrapper* other = g_instance.get();
        other && other != this && &other->world() == &world()) {
        log::Warning("a second AdsWrapper on '{}' removed: there is one per game",
                     entity()->name());
        world().Destroy(this);
        return;
    }
    g_instance = this;
    world().KeepAlive(entity());
    // Without a device the defaults stay in force: every unit fills, 1 second after its load.
    if (Device* d = Device::Of(world())) {
        settings = AdsSettings::From(d->settings());
        network_ = AdNetworkConfig::From(d->settings());
    }
}

void AdsWrapper::OnDestroy() {
    // A video showing ends with the game: its close finds nothing.
    units_.clear();
    pendingActions_.clear();
    loading_ = 0;
}

void AdsWrapper::TraceOp(const char* op, const std::string& unit) {
    TraceEvent(world(), "ads", {{"op", op}, {"unit", unit}});
}

// --- Initialisation ------------------------------------------------------------------------

void AdsWrapper::Initialize(bool consent, std::function<void()> onInitialized) {
    consent_ = consent;
    initialized_ = true;
    TraceEvent(world(), "ads", {{"op", "init"}, {"consent", consent}});
    // Runs last, so the callback already sees the new consent() and initialized().
    if (onInitialized) onInitialized();
}

// --- Units ---------------------------------------------------------------------------------

AdsWrapper::Unit* AdsWrapper::Find(Format f, const std::string& id) const {
    // A unit is known by format and id together: the same id used for an interstitial and a
    // rewarded video gives two units with separate states.
    for (auto& u : units_)
        if (u->format == f && u->id == id) return u.get();
    return nullptr;
}

// The reference stays valid while the list grows, because growth moves the owning pointers and not
// the units. It ends when OnDestroy clears the list.
AdsWrapper::Unit& AdsWrapper::Get(Format f, const std::string& id) {
    if (Unit* u = Find(f, id)) return *u;
    auto u = std::make_unique<Unit>();
    u->format = f;
    u->id = id;
    units_.push_back(std::move(u));
    return *units_.back();
}

void AdsWrapper::Load(Unit& u) {
    // Only None and Closed get past this, so a repeated request neither restarts the wait nor
    // counts the unit twice in loading_.
    if (u.state == AdUnitState::Loading || u.state == AdUnitState::Loaded ||
        u.state == AdUnitState::Showing)
        return;
    u.state = AdUnitState::Loading;
    // A load asked for at real time 10 with loadSeconds 2 is due at 12.
    u.readyAt = world().time().realtime + network_.Unit(u.id).loadSeconds;
    ++loading_;
    TraceOp("load", u.id);
}

void AdsWrapper::OnFrame() {
    if (loading_ == 0) return;
    // Ten steps of 0.1 add up to 0.9999999999999999. The margin lets a load due at 1.0 be answered
    // on that frame instead of one later.
    const double now = world().time().realtime + kEpsilon;
    // Index loop over stable units: answering may show an ad or start loads.
    for (size_t i = 0; i < units_.size(); ++i) {
        Unit& u = *units_[i];
        if (u.state == AdUnitState::Loading && u.readyAt <= now) Answer(u);
    }
}

void AdsWrapper::Answer(Unit& u) {
    // Pairs with the increment in Load. The unit leaves Loading whichever way the answer goes, and
    // OnFrame skips its scan once the count is 0.
    --loading_;
    // With a fill of 0.5, a draw of 0.3 fills and a draw of 0.7 does not.
    const float fill = network_.Unit(u.id).fill;
    // Only a ratio draws from the world's generator: fixed answers leave its sequence alone.
    const bool filled = fill >= 1 || (fill > 0 && world().random().Value01Exclusive() < fill);
    if (!filled) {
        u.state = AdUnitState::None;
        // A no fill also drops the waiting show, so a later load does not put up an ad nobody
        // asked for again.
        u.showWhenLoaded = false;
        TraceOp("nofill", u.id);
        return;
    }
    u.state = AdUnitState::Loaded;
    TraceOp("loaded", u.id);
    if (u.showWhenLoaded) {
        // The request is used up even if Show refuses. When two such units come due on one frame,
        // the first suspends the game and the second just stays loaded.
        u.showWhenLoaded = false;
        Show(u, false);
    }
}

void AdsWrapper::Show(Unit& u, bool showAfterLoading) {
    const bool shown = u.state == AdUnitState::Loaded && !world().suspended();
    TraceEvent(world(), "ads", {{"op", "show"}, {"unit", u.id}, {"shown", shown}});
    if (!shown) {
        // A loaded unit refused because the game is suspended is not queued; it stays loaded until
        // the next show request.
        if (showAfterLoading && (u.state == AdUnitState::None || u.state == AdUnitState::Loading)) {
            // Set before Load, which returns at once if a load is already running; the flag then
            // applies to that load.
            u.showWhenLoaded = true;
            Load(u);
        }
        return;
    }
    u.state = AdUnitState::Showing;
    // Empties the pending list, so actions added while this video is on screen wait for the next
    // one.
    if (u.format == Format::Rewarded) u.actions = std::exchange(pendingActions_, {});
    // The callback holds a reference it can test and the unit's key by value, not the unit itself,
    // since units_ may be cleared before the suspension ends.
    Ref<AdsWrapper> self(this);
    world().Suspend(network_.Unit(u.id).showSeconds, [self, f = u.format, id = u.id] {
        if (self) self->Close(f, id);
    });
}

void AdsWrapper::Close(Format f, const std::string& id) {
    Unit* u = Find(f, id);
    if (!u || u->state != AdUnitState::Showing) return;
    // Set before the actions run: one that asks to show this unit again gets nothing, as Closed is
    // not Loaded.
    u->state = AdUnitState::Closed;
    TraceOp("close", id);
    if (f == Format::Rewarded) {
        // Moved into a local so that the list being walked does not vanish if an action causes
        // units_ to be cleared.
        std::vector<Callback<>> actions = std::exchange(u->actions, {});
        if (network_.Unit(id).watchToReward) {
            TraceOp("reward", id);
            for (auto& a : actions) a();
        }
        u = Find(f, id);  // an action may have destroyed the wrapper
        if (!u) return;
    }
    // The next load's wait counts from the close. If an action has already started that load, this
    // call does nothing.
    Load(*u);
}

// --- Interstitials and rewarded videos ---------------------------------------------------

void AdsWrapper::LoadInterstitial(const std::string& unit) {
    Load(Get(Format::Interstitial, unit));
}

void AdsWrapper::ShowInterstitial(const std::string& unit, bool showAfterLoading) {
    Show(Get(Format::Interstitial, unit), showAfterLoading);
}

bool AdsWrapper::IsInterstitialAvailable(const std::string& unit) const {
    return InterstitialState(unit) == AdUnitState::Loaded;
}

void AdsWrapper::LoadRewarded(const std::string& unit) {
    Load(Get(Format::Rewarded, unit));
}

void AdsWrapper::ShowRewarded(const std::string& unit) {
    // Never queued for after loading. If the show is refused, the completion actions stay pending
    // for a later video.
    Show(Get(Format::Rewarded, unit), false);
}

bool AdsWrapper::IsRewardedAvailable(const std::string& unit) const {
    return RewardedState(unit) == AdUnitState::Loaded;
}

void AdsWrapper::AddRewardedCompletionAction(std::function<void()> action) {
    // Empty actions are dropped here so that Close can call each one without a check.
    if (action) pendingActions_.push_back(Callback<>::Lambda(nullptr, std::move(action)));
}

void AdsWrapper::AddRewardedCompletionAction(Callback<> action) {
    if (!action.empty()) pendingActions_.push_back(std::move(action));
}

AdUnitState AdsWrapper::InterstitialState(const std::string& unit) const {
    // Uses Find and not Get, so asking about an unknown unit reports None without adding it to the
    // list.
    const Unit* u = Find(Format::Interstitial, unit);
    return u ? u->state : AdUnitState::None;
}

AdUnitState AdsWrapper::RewardedState(const std::string& unit) const {
    const Unit* u = Find(Format::Rewarded, unit);
    return u ? u->state : AdUnitState::None;
}

// --- Banners and the rectangle -----------------------------------------------------------

void AdsWrapper::LoadBanner(const std::string& unit, BannerSize size, AdPosition position) {
    TraceEvent(world(), "ads",
               {{"op", "banner.load"},
                {"unit", unit},
                {"size", BannerSizeName(size)},
                {"position", AdPositionName(position)}});
}

void AdsWrapper::ShowBanner(const std::string& unit) {
    TraceOp("banner.show", unit);
}

void AdsWrapper::HideBanner(const std::string& unit) {
    TraceOp("banner.hide", unit);
}

void AdsWrapper::RequestRectangle(AdPosition position) {
    // Later requests are ignored whole, even with a different position.
    if (rectangleRequested_) return;
    rectangleRequested_ = true;
    // Copied so that a later change to settings cannot make RectangleState look for an id that was
    // never loaded.
    rectangleUnit_ = settings.rectangleAdUnitId;
    TraceEvent(
        world(), "ads",
        {{"op", "rect.request"}, {"unit", rectangleUnit_}, {"position", AdPositionName(position)}});
    Load(Get(Format::Rectangle, rectangleUnit_));
}

void AdsWrapper::ShowRectangle() {
    // Records a wish that holds before the load is answered: "shown" is then traced as false, and
    // the rectangle counts as showing once it is loaded, with no second "rect.show" event.
    rectangleVisible_ = true;
    TraceEvent(world(), "ads",
               {{"op", "rect.show"}, {"unit", RectangleUnit()}, {"shown", IsRectangleShowing()}});
}

void AdsWrapper::HideRectangle() {
    rectangleVisible_ = false;
    TraceOp("rect.hide", RectangleUnit());
}

const std::string& AdsWrapper::RectangleUnit() const {
    return rectangleRequested_ ? rectangleUnit_ : settings.rectangleAdUnitId;
}

AdUnitState AdsWrapper::RectangleState() const {
    const Unit* u = rectangleRequested_ ? Find(Format::Rectangle, rectangleUnit_) : nullptr;
    return u ? u->state : AdUnitState::None;
}

bool AdsWrapper::IsRectangleShowing() const {
    // The rectangle is not passed to Show by a request, so it rests in Loaded while on screen and
    // does not suspend the game.
    return rectangleVisible_ && RectangleState() == AdUnitState::Loaded;
}

}  // namespace ih
