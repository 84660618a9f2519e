#!/usr/bin/env bash
# The game's main job: set up, build, and let the autopilot play the first ten levels headless
# from a fresh data folder, as a player would (the consent question, the splash and loading
# screens, the level selection's newest level, the character screens, the level itself, back to
# the menu for the next one). A progress line per level goes to stderr and a summary table to
# stdout; the exit status is 0 only when every level was completed. Extra arguments go to
# `ironhawk autopilot` (for example --levels 3, --seed 2, --trace FILE, --report FILE.json).
# The earlier demonstration, one scripted session with its trace printed, is
#   build/src/app/ironhawk run --scene GamePlayWithBike --script scripts/demo-session.json --trace -
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$root/build/src/app/ironhawk" autopilot --content "$root/content" --data "$data" --levels 10 "$@"
