#!/usr/bin/env bash
# The game's main job: set up, build, and run the demo headless, printing its trace.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
data="$(mktemp -d)"
exec "$root/build/src/app/ironhawk" run --content "$root/content" --data "$data" \
  --seconds 10 --trace - "$@"
