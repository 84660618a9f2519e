#!/usr/bin/env bash
# The game's main job: set up, build, and play one gameplay session headless from a fresh
# data folder, printing its trace: the enemy-base scenario switches on, the robot walks toward
# the base until the guards fire, the player pauses and resumes, the guards fall, and the level
# completes. Extra arguments go to `ironhawk run` (for example --trace FILE).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$root/build/src/app/ironhawk" run --content "$root/content" --data "$data" \
  --scene GamePlayWithBike --script "$root/scripts/demo-session.json" --trace - "$@"
