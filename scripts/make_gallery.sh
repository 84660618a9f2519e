#!/usr/bin/env bash
# The window screenshots of docs/gallery.md (and the README's picture): every form and the
# menu's carousels, each from a fresh data folder, 1280x720 under Xvfb. The levels' pictures
# are docs/levels/ (docs/levels.md says how each was made).
#   scripts/make_gallery.sh [BUILD_DIR] [ONLY]   (default build/; ONLY: one picture's name)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
only=${2:-}
exe=$build/src/app/ironhawk
out=$root/docs/gallery
mkdir -p "$out"
e2e=$root/tests/e2e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shot NAME SCENE FRAMES SCRIPT|- [KEY=VALUE prefs...]
shot() {
  local name=$1 scene=$2 frames=$3 script=$4; shift 4
  [[ -n $only && $only != "$name" ]] && return 0
  local data
  data=$(mktemp -d -p "$tmp")
  for kv in "$@"; do "$exe" prefs --data "$data" set "${kv%%=*}" "${kv#*=}" >/dev/null; done
  local args=(play --content "$root/content" --scene "$scene" --data "$data" --screenshot "$out/$name.png" --frames "$frames")
  [[ $script != - ]] && args+=(--script "$script")
  xvfb-run -a -s "-screen 0 1280x720x24" "$exe" "${args[@]}" >/dev/null 2>"$data.log" || { cat "$data.log"; exit 1; }
  echo "$out/$name.png"
}

# The forms.
shot robot GamePlayWithBike 90 -
echo '[{"at": 1, "click": "Canvas/HUD/Transform"}, {"at": 2.6, "call": {"entity": "Canvas/HUD/Throttle", "op": "SetValue", "arg": 0.5}}]' >"$tmp/eagle.json"
shot eagle GamePlayWithBike 200 "$tmp/eagle.json"
echo '[{"at": 1, "click": "Canvas/HUD/RobotControls/Bike"}, {"at": 2, "axis": {"Vertical": 1}, "for": 2}]' >"$tmp/bike.json"
shot motorbike GamePlayWithBike 200 "$tmp/bike.json"
echo '[{"at": 1, "click": "Canvas/HUD/RobotControls/Bike"}, {"at": 2, "click": "Canvas/HUD/BikeControls/Fly"}, {"at": 3, "axis": {"Vertical": 1}, "for": 3}]' >"$tmp/flybike.json"
shot flybike GamePlayWithBike 300 "$tmp/flybike.json"
shot eagle-landing EagleLanding 300 "$e2e/landing_script.json"
shot tutorial Tutorial 120 -
# The menu's robot carousel after Play, painted red by Paint twice (the first press is the
# first paint); a script's y counts up from the bottom.
echo '[{"at": 0.3, "touch": {"down": [310, 420]}}, {"at": 0.35, "touch": {"up": [310, 420]}},
       {"at": 1.2, "touch": {"down": [640, 70]}}, {"at": 1.25, "touch": {"up": [640, 70]}},
       {"at": 1.5, "touch": {"down": [640, 70]}}, {"at": 1.55, "touch": {"up": [640, 70]}}]' >"$tmp/robots.json"
shot menu-robot MainMenu 120 "$tmp/robots.json"
echo '[{"at": 0.3, "touch": {"down": [310, 420]}}, {"at": 0.35, "touch": {"up": [310, 420]}},
       {"at": 0.8, "touch": {"down": [1120, 70]}}, {"at": 0.85, "touch": {"up": [1120, 70]}}]' >"$tmp/bikes.json"
shot menu-bikes MainMenu 150 "$tmp/bikes.json"

# The README's pictures: the game in play (the robot firing at the harbour base's sentry), the
# main menu, the eagle diving on a sentry.
out=$root/docs
shot screenshot GamePlayWithBike 782 "$e2e/robot_combat_script.json"
shot menu MainMenu 90 -
shot eagle GamePlayWithBike 1040 "$e2e/eagle_script.json"
