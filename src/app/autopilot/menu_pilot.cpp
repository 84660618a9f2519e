/*
 * Turns what is on screen into one menu state and answers it with at most one click at a time.
 * Frame runs every frame but mostly repeats the last result; every kLookEvery frames it calls
 * Look, which reads the screen into view_, classifies it, notes events such as a win or a loss,
 * and then either hands the frame to play or queues a click. The flags attempt_, won_, leaving_
 * and watched_ carry the story from one look to the next, so the events are worked out before the
 * flags are reset.
 */
#include "app/autopilot/menu_pilot.h"

#include <algorithm>
#include <charconv>

#include "engine/core/world.h"

namespace ih {

const char* MenuScreenName(MenuScreen s) {
    switch (s) {
        case MenuScreen::Waiting: return "waiting";
        case MenuScreen::Covered: return "covered";
        case MenuScreen::Consent: return "consent";
        case MenuScreen::MainMenu: return "main menu";
        case MenuScreen::LevelSelect: return "level selection";
        case MenuScreen::Characters: return "character screens";
        case MenuScreen::Play: return "play";
        case MenuScreen::ReviveOffer: return "revive offer";
        case MenuScreen::LevelFail: return "level failed";
        case MenuScreen::LevelComplete: return "level complete";
        case MenuScreen::Paused: return "paused";
        case MenuScreen::Popup: return "popup";
    }
    return "?";
}

// World, input and hands are held by reference and must outlive the pilot.
MenuPilot::MenuPilot(World& w, Input& in, PlayerHands& hands) : w_(w), in_(in), hands_(hands) {}

namespace {

// "Level 12" → 12; 0 for anything else.
int LevelNumber(std::string_view label) {
    constexpr std::string_view kPrefix = "Level ";
    if (!label.starts_with(kPrefix)) return 0;
    label.remove_prefix(kPrefix.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), n);
    // The whole rest of the label must be digits: "Level 12a", "Level 0" and a number too big for
    // int all give 0.
    return ec == std::errc() && end == label.data() + label.size() && n > 0 ? n : 0;
}

}  // namespace

// Several panels can be up at once, so the order of the tests decides: with the HUD and the pause
// panel both showing, the answer is Paused, not Play. With no known panel up it is Waiting, where
// nothing is clicked.
MenuScreen MenuPilot::Classify() const {
    const ScreenView& v = view_;
    if (w_.suspended()) return MenuScreen::Covered;
    // The panels that sit over the play first, most modal first.
    if (v.HasPanel("Canvas/RateUs") || v.HasPanel("Canvas/LevelCompleteVideo") ||
        v.HasPanel("Canvas/LevelComplete"))
        return MenuScreen::LevelComplete;
    if (v.HasPanel("Canvas/LevelFail")) return MenuScreen::LevelFail;
    if (v.HasPanel("Canvas/RewardedVideo")) return MenuScreen::ReviveOffer;
    if (v.HasPanel("Canvas/PausePanel")) return MenuScreen::Paused;
    if (v.HasPanel("Canvas/ExitPanel") || v.HasPanel("Canvas/RewardedVideoPanel") ||
        v.HasPanel("Canvas/Terms"))
        return MenuScreen::Popup;
    if (const ScreenButton* b = v.Find("TermsPanel/Yes"); b && b->reachable) return MenuScreen::Consent;
    if (v.HasPanel("Canvas/CharacterSelect")) return MenuScreen::Characters;
    if (v.HasPanel("Canvas/LevelSelect")) return MenuScreen::LevelSelect;
    if (v.HasPanel("Canvas/MainMenu")) return MenuScreen::MainMenu;
    if (v.HasPanel("Canvas/HUD")) return MenuScreen::Play;
    return MenuScreen::Waiting;
}

// True means that a click was queued, not that the game has answered it. A missing or unreachable
// button leaves lastClick_ and the click clock alone, so callers can try one button after another.
bool MenuPilot::ClickButton(std::string_view suffix) {
    const ScreenButton* b = view_.Find(suffix);
    if (!b || !b->reachable) return false;
    hands_.Click(b->at);
    lastClick_ = b->path;
    sinceClick_ = 0;
    return true;
}

// The newest open level: the highest-numbered thumb without its lock, once the strip shows
// the next one locked (or the last one); the strip's arrows scroll to find it.
void MenuPilot::LevelSelect() {
    // Second step, on a later look: the thumb is already clicked, so only Next is left.
    // chosenLevel_ changes only once that click is queued.
    if (pickedThumb_ > 0) {
        if (ClickButton("LevelSelect/Next")) {
            chosenLevel_ = pickedThumb_;
            fromMenu_ = true;
        }
        return;
    }
    int lastNumber = 0, bestOpen = 0, lockedAbove = 0;
    const ScreenButton* best = nullptr;
    for (const ScreenButton& b : view_.buttons) {
        const int n = LevelNumber(b.label);
        if (n == 0) continue;
        // Unreachable thumbs count here too, so the last level's number is known before the strip
        // has scrolled to it.
        lastNumber = std::max(lastNumber, n);
        if (!b.reachable) continue;
        if (!b.Shows("LOCKED")) {
            if (n > bestOpen) {
                bestOpen = n;
                best = &b;
            }
        }
    }
    // Needs the final bestOpen, hence a second pass. With 1 to 3 open and 4 locked in reach,
    // lockedAbove is 4 and level 3 is taken; with 1 to 4 open in reach and 8 the highest label, a
    // higher open level may follow, so the strip scrolls on.
    for (const ScreenButton& b : view_.buttons) {
        const int n = LevelNumber(b.label);
        if (n > bestOpen && b.reachable && b.Shows("LOCKED")) lockedAbove = n;
    }
    if (best && (lockedAbove > 0 || bestOpen == lastNumber || scrolls_ >= kMaxScrolls)) {
        hands_.Click(best->at);
        lastClick_ = best->path;
        sinceClick_ = 0;
        pickedThumb_ = bestOpen;
        return;
    }
    ++scrolls_;
    // Twelve scrolls forward and still no open thumb in reach: go back one step per call. The
    // first open one to come into reach is then taken, as scrolls_ is past its limit.
    if (!best && scrolls_ > kMaxScrolls) {
        ClickButton("LevelSelect/PreviousScroll");
        return;
    }
    ClickButton("LevelSelect/NextScroll");
}

void MenuPilot::Characters() {
    for (std::string_view b : {"EagleScreen/Continue", "BikeScreen/Continue", "RobotScreen/Continue"})
        if (ClickButton(b)) return;
}

MenuPilot::Seen MenuPilot::Frame(float dt) {
    // sinceLook_ starts at kLookEvery, so the very first call looks. After that five calls repeat
    // the last screen and the sixth looks again; the one-time events stay false in between.
    if (++sinceLook_ < kLookEvery) {
        // Between two looks the last one stands; the clocks run on.
        sinceClick_ += dt;
        onScreen_ += dt;
        if (last_ != MenuScreen::Play) stuck_ += dt;
        Seen seen;
        seen.screen = last_;
        seen.play = inPlay_;
        return seen;
    }
    sinceLook_ = 0;
    const Seen seen = Look(dt);
    inPlay_ = seen.play;
    return seen;
}

MenuPilot::Seen MenuPilot::Look(float dt) {
    Seen seen;
    ReadScreen(w_, in_, view_);
    const MenuScreen s = Classify();
    seen.screen = s;
    sinceClick_ += dt;
    const bool entered = s != last_;
    if (entered) {
        // Must run before last_ is overwritten below. It also drops clicks still queued from the
        // play.
        onScreen_ = 0;
        // A player lets go of the sticks when a panel comes up.
        if (last_ == MenuScreen::Play && s != MenuScreen::Covered) hands_.ReleaseAll();
        if (s == MenuScreen::LevelSelect) {
            pickedThumb_ = 0;
            scrolls_ = 0;
        }
        // Coming back from a full-screen video is the same offer, so watched_ survives it; from
        // any other screen the offer is new.
        if (s == MenuScreen::ReviveOffer && last_ != MenuScreen::Covered) watched_ = false;
        // won_ lets a win count once per start, even if the screen goes from complete to play and
        // back to complete.
        if (s == MenuScreen::LevelComplete && attempt_ && !leaving_ && !won_) {
            seen.completed = true;
            won_ = true;
        }
        if (s == MenuScreen::LevelFail && attempt_) seen.failed = true;
        if (s == MenuScreen::ReviveOffer && !watched_) seen.reviveOffered = true;
    } else {
        onScreen_ += dt;
    }
    last_ = s;

    switch (s) {
        case MenuScreen::LevelFail:
        case MenuScreen::Consent:
        case MenuScreen::MainMenu:
        case MenuScreen::LevelSelect:
        case MenuScreen::Characters:
            // Has to follow the win and fail checks above, which need attempt_. The revive offer
            // is not in this list: a revived player goes on with the same attempt, and playBegan
            // is not raised again.
            attempt_ = false;  // the level is over: a fresh start comes next
            won_ = false;
            break;
        default: break;
    }

    // The same screen for long with nothing in play: the loop gives up at some point.
    std::string sig = MenuScreenName(s);
    for (const ScreenButton& b : view_.buttons) sig += "|" + b.path;
    for (const std::string& t : view_.texts) sig += "|" + t;
    if (s == MenuScreen::Play || sig != signature_)
        stuck_ = 0;
    else
        stuck_ += dt;
    signature_ = std::move(sig);

    // Won: the rate-us prompt may hand back to the level for a while before the complete
    // panel; nothing more to do there.
    if (s == MenuScreen::Play && won_ && !leaving_) return seen;
    if (s == MenuScreen::Play && !leaving_) {
        if (!attempt_) {
            attempt_ = true;
            seen.playBegan = true;
            // fromMenu_ is used up here, so a later restart of the same level reports levelChosen
            // as false.
            seen.levelChosen = fromMenu_;
            fromMenu_ = false;
        }
        seen.play = true;
        return seen;
    }
    if (s == MenuScreen::Covered || s == MenuScreen::Waiting) return seen;
    if (s == MenuScreen::Play) hands_.ReleaseAll();  // leaving: the sticks let go first
    // One click at a time: the last one must be fully released and half a second old before the
    // next.
    if (sinceClick_ < kClickPause || hands_.busy()) return seen;

    switch (s) {
        case MenuScreen::Consent: ClickButton("TermsPanel/Yes"); break;
        case MenuScreen::Popup:
            // The || chain stops at the first button that could be clicked, so one look gives one
            // click.
            ClickButton("ExitPanel/No") || ClickButton("RewardedVideoPanel/Ok") || ClickButton("Terms/Yes");
            break;
        case MenuScreen::MainMenu: ClickButton("MainMenu/Levels"); break;
        case MenuScreen::LevelSelect: LevelSelect(); break;
        case MenuScreen::Characters: Characters(); break;
        case MenuScreen::Play: ClickButton("HUD/Pause"); break;
        case MenuScreen::Paused:
            if (leaving_) {
                // The wish to leave is dropped only once the Home click is queued; until then each
                // look tries again.
                if (ClickButton("PausePanel/Home")) leaving_ = false;
            } else {
                ClickButton("PausePanel/Resume");
            }
            break;
        case MenuScreen::ReviveOffer:
            if (leaving_) {
                ClickButton("RewardedVideo/Close");
            } else if (!watched_) {
                if (ClickButton("RewardedVideo/Watch")) watched_ = true;
            } else if (onScreen_ >= kOfferPatience) {
                // No revive for this loss (the clock ran out) or the video was not watched.
                ClickButton("RewardedVideo/Close");
            }
            break;
        case MenuScreen::LevelFail:
            if (leaving_) {
                if (ClickButton("LevelFail/Home")) leaving_ = false;
            } else {
                ClickButton("LevelFail/Restart");
            }
            break;
        case MenuScreen::LevelComplete:
            ClickButton("RateUs/Later") || ClickButton("LevelCompleteVideo/Home") ||
                ClickButton("LevelComplete/Buttons/Home");
            // The level has ended by itself, so a pending wish to leave it is void.
            leaving_ = false;
            break;
        case MenuScreen::Waiting:
        case MenuScreen::Covered: break;
    }
    return seen;
}

}  // namespace ih
