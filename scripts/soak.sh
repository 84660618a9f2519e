#!/usr/bin/env bash
# Does a long session stay clean and flat? The autopilot plays LEVELS levels (default 100; the
# session manager draws them at random after the tenth) from a fresh data folder in the
# sanitizer build (build-asan, Debug with AddressSanitizer and UndefinedBehaviorSanitizer; made
# by scripts/setup.sh as scripts/test.sh makes it, when missing). A "stats" trace line every
# STATS frames (default 300: 5 s) counts the live entities, the enemy pool and the resident
# memory. It fails when a sanitizer reports anything, when the run does not complete its
# levels, or when the figures keep growing: a scenario's entities on its later visits above
# its earlier ones, the main menu's entities above its first visits, the memory of the later
# half of the run (from the third level on) above the earlier half's peak.
# Usage: scripts/soak.sh [BUILD]   (LEVELS=N, SEED=N, STATS=N, KEEP=DIR keeps the trace)
# Not part of CI: 100 levels take a long time under the sanitizers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-asan}"
levels="${LEVELS:-100}"
seed="${SEED:-1}"
every="${STATS:-300}"
if [[ -z "${1:-}" && ! -x "$build/src/app/ironhawk" ]]; then
  "$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DIRONHAWK_SANITIZE=ON -DIRONHAWK_BENCH=OFF \
    -DBUILD_SHARED_LIBS=ON >&2
fi
bin="$build/src/app/ironhawk"
[[ -x "$bin" ]] || { echo "soak: no $bin; build first (scripts/setup.sh)" >&2; exit 2; }

work="${KEEP:-$(mktemp -d)}"
mkdir -p "$work"
[[ -n "${KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
rm -rf "$work/data" "$work"/sanitizer.*

echo "soak: the autopilot plays $levels levels in $build (seed $seed); this takes a while" >&2
start=$(date +%s)
status=0
ASAN_OPTIONS="detect_leaks=1:log_path=$work/sanitizer.asan" \
UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/sanitizer.ubsan" \
  "$bin" autopilot --content "$root/content" --data "$work/data" --levels "$levels" --seed "$seed" \
  --stats "$every" --trace "$work/trace.jsonl" --report "$work/report.json" >"$work/summary.txt" || status=$?
cat "$work/summary.txt"
echo "soak: played in $(($(date +%s) - start)) s of wall time (exit $status)" >&2

reports=("$work"/sanitizer.*)
if [[ -e "${reports[0]}" ]]; then
  echo "soak: sanitizer reports:" >&2
  cat "${reports[@]}" >&2
  exit 1
fi

python3 - "$work/trace.jsonl" "$status" <<'EOF'
import json, re, sys
path, status = sys.argv[1], int(sys.argv[2])
# Each stats line is filed under what was on: the menu, or the scenario in play (by the
# session's "StartMission: scenario N" line after the last gameplay load), and the level count.
scene, scenario, level = None, None, 0
samples = []  # (level, place, stats line)
for line in open(path):
    l = json.loads(line)
    ev = l["ev"]
    if ev == "scene.load":
        scene, scenario = l["name"], None
    elif ev == "log":
        m = re.match(r"StartMission: scenario (\d+) '(.*)'$", l["msg"])
        if m:
            scenario = f"{m.group(1)} {m.group(2)}"
    elif ev == "ui.click" and l["path"].endswith("EagleScreen/Continue"):
        level += 1
    elif ev == "stats":
        place = "menu" if scene == "MainMenu" else (f"scenario {scenario}" if scenario else None)
        if place:
            samples.append((level, place, l))
if not samples:
    print("soak: no stats lines in the trace")
    sys.exit(1)

bad = []
print(f"{'place':<40} {'visits':>6} {'entities early':>15} {'entities late':>14}")
places = sorted({p for _, p, _ in samples})
for place in places:
    # A visit: the samples of one level at one place; early and late halves of the visits.
    visits = {}
    for lv, p, s in samples:
        if p == place:
            visits.setdefault(lv, []).append(s["entities"])
    peaks = [max(v) for _, v in sorted(visits.items())]
    if len(peaks) < 2:
        print(f"{place:<40} {len(peaks):>6} {peaks[0]:>15} {'-':>14}")
        continue
    half = len(peaks) // 2
    early, late = max(peaks[:half]), max(peaks[half:])
    print(f"{place:<40} {len(peaks):>6} {early:>15} {late:>14}")
    if late > early * 1.02 + 8:
        bad.append(f"entities at {place}")

# The memory: from the third level on (the allocator has grown to what a level load needs).
rss = [(lv, s["rssKiB"]) for lv, _, s in samples if lv >= 3]
if len(rss) >= 4:
    half = len(rss) // 2
    early, late = max(r for _, r in rss[:half]), max(r for _, r in rss[half:])
    print(f"rssKiB: peak {early} in levels {rss[0][0]}..{rss[half - 1][0]}, {late} in levels {rss[half][0]}..{rss[-1][0]}")
    if late > early * 1.05 + 4096:
        bad.append("rssKiB")
else:
    print("rssKiB: too few levels to compare")
if bad:
    print("soak: still growing:", ", ".join(bad))
    sys.exit(1)
if status != 0:
    print("soak: not every level was completed (see the table above)")
    sys.exit(1)
print("soak: clean and flat")
EOF
