#!/usr/bin/env bash
# Does a long fight stay flat? (scripts/soak.sh has the autopilot play 100 levels instead.)
# Plays the battleship level (the busiest: 4 ships with 3 guns each, 8 shore guns and 10 shore
# guards all firing pooled bullets) for MINUTES of game time (default 10) with every form and
# weapon in use: in cycles of one life, the robot walks down to the shore and, twice over,
# fights with each gun, punches, kicks, jumps and sprints, rides the motorbike, flies the flying
# bike and drops its bombs, gets off as the eagle and fires its rockets and guns and boosts;
# then the pause panel restarts the level. Writes a "stats" trace line every 30 s (entities,
# components, the enemy pool's bullets and guards, the resident memory) and prints them as a
# table. Exits 1 when the later half of the run (from the first minute on) peaks above the
# earlier half: something kept growing. Not part of CI: it plays for minutes (a few seconds of
# wall time in a Release build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/src/app/ironhawk"
minutes="${MINUTES:-10}"
seed="${SEED:-1}"
[[ -x "$bin" ]] || { echo "soak: no $bin; build first (scripts/setup.sh)" >&2; exit 2; }

work="${KEEP:-$(mktemp -d)}"
mkdir -p "$work"
[[ -n "${KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
data="$work/data"
rm -rf "$data"
"$bin" prefs --data "$data" set CurrentScene 1 >/dev/null
"$bin" prefs --data "$data" set Tu 1 >/dev/null  # every load starts as the eagle

python3 - "$minutes" >"$work/soak_script.json" <<'EOF'
import json, sys
minutes = float(sys.argv[1])
steps = []
def at(t, **step):
    steps.append({"at": round(t, 3), **step})
# A cycle is one life on the battleship level: from a fresh load (the eagle over the start,
# "Tu" being stored) the robot walks down to the shore and the player fights there in every
# form twice over, then restarts the level by the pause panel. Within a cycle each round leaves
# the player about where it began: the robot walks back what it sprints, the flying bike only
# climbs, the eagle hovers at throttle 0 and the robot drops from it.
cycle = 150.0
# Real time runs on through the transformation videos and any frozen panel, so one cycle more
# than the minutes of game time ask for.
cycles = int(minutes * 60 / cycle) + 1
for n in range(cycles):
    c = 0.5 + n * cycle
    at(c, key="T", note=f"cycle {n}: the eagle becomes the robot")
    at(c + 4, axis={"Vertical": -1}, **{"for": 9}, note="down the road to the shore")
    at(c + 13.5, axis={"H1": 1}, **{"for": 1.5}, note="look toward the sea")
    at(c + 15.2, axis={"V1": 1}, frames=4, note="raise the aim to the shore guns and the ships")
    for r in range(2):
        s = c + 16 + r * 62
        at(s, hold="Space", **{"for": 2.5}, note=f"round {r}: the rifle")
        at(s + 3, key="E", note="the heavy gun")
        at(s + 3.5, hold="Space", **{"for": 2.5})
        at(s + 6.5, key="E", note="no gun after the last")
        at(s + 7, key="Z", note="back to the rifle")
        at(s + 7.5, key="Z", note="no gun")
        at(s + 8, key="E", note="the rifle again")
        at(s + 8.5, key="C", note="punch")
        at(s + 9.5, key="V", note="kick")
        at(s + 10.5, key="J", note="jump")
        at(s + 12, axis={"Vertical": -1}, **{"for": 1.75}, note="back up the road")
        at(s + 14, hold="LeftControl", **{"for": 1})
        at(s + 14, axis={"Vertical": 1}, **{"for": 1}, note="sprint toward the shore")
        at(s + 16, key="B", note="on the motorbike")
        at(s + 16.2, axis={"Vertical": 0.3}, **{"for": 1})
        at(s + 19, key="B", note="the flying bike")
        at(s + 19.2, axis={"V1": 1}, **{"for": 3}, note="climb out of the blasts' reach")
        for i in range(5):
            at(s + 22.5 + i, key="N", note="a bomb")
        at(s + 30.5, key="B", note="land, once the bombs are done")
        at(s + 33, key="B", note="fly again")
        at(s + 33.5, key="X", note="off the bikes: the eagle")
        at(s + 36, hold="Space", **{"for": 3}, note="rockets")
        at(s + 39.5, key="Q", note="the next weapon")
        at(s + 40, hold="Space", **{"for": 2})
        at(s + 42.5, hold="G", **{"for": 2}, note="the guns")
        at(s + 45, hold="LeftShift", **{"for": 0.5}, note="boost")
        at(s + 46, key="T", note="the robot")
        # Whoever went down: the revive offer's health-up.
        at(s + 55, click="Canvas/RewardedVideo/HealthUp")
    at(c + 142, click="Canvas/LevelFail/Restart", note="a bike went down")
    at(c + 144, click="Canvas/HUD/Pause")
    at(c + 145, click="Canvas/PausePanel/Restart", note="a fresh life")
at(0.5 + cycles * cycle, quit=True)
json.dump({"steps": steps}, sys.stdout, indent=1)
EOF

echo "soak: $minutes min of game time on the battleship level (seed $seed); this takes a while" >&2
start=$(date +%s)
"$bin" run --content "$root/content" --scene GamePlayWithBike --script "$work/soak_script.json" \
  --data "$data" --seed "$seed" --stats 1800 --trace "$work/trace.jsonl" --log-level off
echo "soak: played in $(($(date +%s) - start)) s of wall time" >&2

python3 - "$work/trace.jsonl" "$minutes" <<'EOF'
import json, sys
path, minutes = sys.argv[1], float(sys.argv[2])
stats, kinds = [], {}
for line in open(path):
    l = json.loads(line)
    ev = l["ev"]
    kinds[ev] = kinds.get(ev, 0) + 1
    if ev == "stats":
        stats.append(l)
stats = [s for s in stats if s["t"] <= minutes * 60 + 1e-6] or stats
cols = ["entities", "components", "bullets", "bulletsFree", "enemies", "enemiesFree", "rssKiB"]
def row(s):
    p = s["pools"]
    return [s["entities"], s["components"], p["bullets"], p.get("bulletsFree", "-"), p["enemies"],
            p.get("enemiesFree", "-"), s["rssKiB"]]
print(f"{'game s':>8} " + " ".join(f"{c:>11}" for c in cols))
for s in stats:
    print(f"{s['t']:8.1f} " + " ".join(f"{v:>11}" for v in row(s)))
print("events:", ", ".join(f"{k} {kinds[k]}" for k in
      ("shot", "launch", "bomb", "explosion", "effect", "hit", "health", "video", "panel.active") if k in kinds))
if not stats or stats[-1]["t"] < minutes * 60 - 31:
    print(f"soak: the run reached only {stats[-1]['t'] if stats else 0:.0f} s of game time")
    sys.exit(1)
# From the second life on (the allocator has grown to what a reload needs, the pools to what
# the fight needs), nothing may keep growing: the later half's peak within the earlier half's.
settled = [s for s in stats if s["t"] >= 150] or stats
half = len(settled) // 2
early, late = settled[:half], settled[half:]
bad = []
# Slack for what varies from one life to the next (bullets in flight at a sampling instant)
# and for the allocator's settling; a leak outgrows it within minutes.
for name, get, factor, plus in (("entities", lambda s: s["entities"], 1.02, 8),
                                ("bullets", lambda s: s["pools"]["bullets"], 1.5, 4),
                                ("guards", lambda s: s["pools"]["enemies"], 1.0, 0),
                                ("rssKiB", lambda s: s["rssKiB"], 1.02, 1024)):
    e, l = max(map(get, early)), max(map(get, late))
    print(f"{name:>9}: peak {e} in {early[0]['t']:.0f}..{early[-1]['t']:.0f} s, {l} in {late[0]['t']:.0f}..{late[-1]['t']:.0f} s")
    if l > e * factor + plus:
        bad.append(name)
if bad:
    print("soak: still growing:", ", ".join(bad))
    sys.exit(1)
print("soak: flat")
EOF
