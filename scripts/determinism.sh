#!/usr/bin/env bash
# Do g++ and clang builds, Debug and Release, play the same sessions to the same states?
# Builds `ironhawk` four times (build-det-{gcc,clang}-{debug,release}), runs every session
# (the scripts tests/e2e/*.json and scripts/demo-session.json on the gameplay scene, each in a
# fresh data folder, and the spine script's next session in the folder its first one left)
# with --state-hash 1, and compares the hash lines of each build with the first build's.
# Prints, per session, the builds that agree and, for the others, the first frame where they
# part. Exits 1 when any build differs. Not part of CI: four builds take a while.
# Usage: scripts/determinism.sh [BUILD...]   (default: all four; JOBS=N for the build jobs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
builds=("$@")
((${#builds[@]})) || builds=(gcc-release gcc-debug clang-release clang-debug)

if ! command -v clang++ >/dev/null 2>&1; then
  if [[ $(id -u) -eq 0 ]]; then
    echo "determinism: installing clang" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang >/dev/null
  else
    echo "determinism: clang++ is missing; run as root: sudo apt-get install -y clang" >&2
    exit 1
  fi
fi

for b in "${builds[@]}"; do
  case "$b" in
    gcc-*) cc=gcc cxx=g++ ;;
    clang-*) cc=clang cxx=clang++ ;;
    *) echo "determinism: unknown build \"$b\" (gcc-release, gcc-debug, clang-release, clang-debug)" >&2; exit 2 ;;
  esac
  case "$b" in
    *-debug) type=Debug ;;
    *-release) type=Release ;;
    *) echo "determinism: unknown build \"$b\"" >&2; exit 2 ;;
  esac
  dir="$root/build-det-$b"
  echo "determinism: building $b" >&2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_CXX_COMPILER="$cxx" -DIRONHAWK_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target ironhawk >/dev/null
done

out="$root/build-det-out"
rm -rf "$out"
mkdir -p "$out"

# name|script|data folder (sessions sharing a folder run in this order)
sessions=()
for s in "$root"/tests/e2e/*.json "$root/scripts/demo-session.json"; do
  n="$(basename "$s" .json)"
  sessions+=("$n|$s|$n")
done
sessions+=("spine_script-next|$root/tests/e2e/spine_script.json|spine_script")

status=0
for b in "${builds[@]}"; do
  for entry in "${sessions[@]}"; do
    IFS='|' read -r name script data <<<"$entry"
    mkdir -p "$out/$b/data-$data"
    trace="$out/$b/$name.jsonl"
    # Every session starts in the gameplay scene; a script written for another scene may wait
    # for an event that never comes there, so each run ends after 11 minutes of game time
    # (past the longest script's last step).
    if ! "$root/build-det-$b/src/app/ironhawk" run --content "$root/content" --scene GamePlayWithBike \
      --script "$script" --data "$out/$b/data-$data" --state-hash 1 --trace "$trace" --log-level off \
      --seconds 660; then
      echo "determinism: $b: session $name failed" >&2
      status=1
    fi
    # Frame and hash only: the other lines are compared by the end-to-end tests.
    sed -n 's/^{"f":\([0-9]*\),.*"ev":"state.hash","hash":"\([0-9a-f]*\)"}$/\1 \2/p' "$trace" >"$out/$b/$name.hashes"
  done
done

ref="${builds[0]}"
for entry in "${sessions[@]}"; do
  IFS='|' read -r name script data <<<"$entry"
  frames=$(wc -l <"$out/$ref/$name.hashes")
  agree=("$ref")
  for b in "${builds[@]:1}"; do
    if cmp -s "$out/$ref/$name.hashes" "$out/$b/$name.hashes"; then
      agree+=("$b")
      continue
    fi
    status=1
    # The first frame where the two lists differ (a missing line: that build stopped earlier).
    paste "$out/$ref/$name.hashes" "$out/$b/$name.hashes" | awk -F'\t' -v name="$name" -v ref="$ref" -v b="$b" '
      $1 != $2 {
        split($1, r, " "); split($2, o, " ");
        if ($2 == "") print name ": " b " stopped before frame " r[1];
        else if ($1 == "") print name ": " b " ran on past the end of " ref " at frame " o[1];
        else print name ": " b " parts from " ref " at frame " r[1] " (" ref " " r[2] ", " b " " o[2] ")";
        exit
      }' || true  # awk stops at the first difference; paste's broken pipe is not a failure
  done
  echo "$name: $frames frames; agree: ${agree[*]}"
done
echo "determinism: traces in $out"
exit $status
