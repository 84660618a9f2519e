#!/usr/bin/env bash
# One libFuzzer campaign: scripts/fuzz.sh TARGET SECONDS [extra libFuzzer flags...]
# TARGET is a harness of fuzz/ (content, script, zip, image, navmesh, outbox, datamanager).
# Builds it with clang under AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/
# (installing clang and its runtime when missing, as root), then fuzzes for SECONDS from the
# seed corpus with the harness's dictionary. New corpus entries stay in build-fuzz/corpus/TARGET;
# faults are written to build-fuzz/faults/TARGET/ — once fixed, copy each to
# fuzz/regressions/TARGET/, where every ctest run replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ $# -lt 2 ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer flags...]" >&2
  exit 2
fi
target="$1" seconds="$2"
shift 2
if [[ ! -f "$root/fuzz/${target}_fuzz.cpp" ]]; then
  echo "fuzz.sh: no harness fuzz/${target}_fuzz.cpp" >&2
  exit 2
fi

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "fuzz.sh: clang with libFuzzer is missing; run as root: apt-get install -y clang libclang-rt-dev" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # The runtime package is named after the version on newer releases.
  version="$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9]*\)$/\1/p' | head -1)"
  apt-get install -y -qq --no-install-recommends clang "libclang-rt-${version}-dev" >/dev/null 2>&1 ||
    apt-get install -y -qq --no-install-recommends clang >/dev/null
fi

build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DIRONHAWK_FUZZ=ON -DIRONHAWK_TESTS=OFF -DIRONHAWK_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
fi
cmake --build "$build" -j"${FUZZ_JOBS:-$(nproc)}" --target "fuzz_$target"

corpus="$build/corpus/$target" faults="$build/faults/$target"
mkdir -p "$corpus" "$faults"
dict=()
[[ -f "$root/fuzz/$target.dict" ]] && dict=("-dict=$root/fuzz/$target.dict")
seeds=("$root/fuzz/corpus/$target")
[[ -d "$root/fuzz/regressions/$target" ]] && seeds+=("$root/fuzz/regressions/$target")
# The shipped files are seeds too: they reach far more of the loaders than the small ones.
# libFuzzer takes folders only, so they are copied into one.
shipped=()
case "$target" in
  content) shipped=("$root"/content/scenes/*.json "$root"/content/assets/*.json) ;;
  script) shipped=("$root"/tests/e2e/*.json "$root/scripts/demo-session.json") ;;
esac
if ((${#shipped[@]})); then
  rm -rf "$build/shipped/$target"
  mkdir -p "$build/shipped/$target"
  cp "${shipped[@]}" "$build/shipped/$target/"
  [[ "$target" == content ]] && find "$root/content/templates" -name '*.json' -exec cp -t "$build/shipped/$target/" {} +
  seeds+=("$build/shipped/$target")
fi
cd "$build"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
  -artifact_prefix="$faults/" -print_final_stats=1 -rss_limit_mb=4096 -timeout=10 "$@"
