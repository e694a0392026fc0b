#!/usr/bin/env bash
# Installs what one kind of work needs (Debian packages), configures and builds into build/,
# printing a few lines of progress; the compiler's output is shown only when something fails
# (all of it is kept in build/logs/). JOBS=N sets the number of parallel jobs (default: all cores).
# Usage: scripts/bootstrap.sh [SET] [extra cmake arguments]
#   programs    the programs, their manual pages and completions, and the Japanese font of
#               tovdump's sheet (what scripts/example.sh uses)
#   tests       the programs and the tests: GoogleTest, man, dpkg-dev, lintian, mtools, dosfstools (scripts/test.sh)
#   benchmarks  the programs and the benchmarks: Google Benchmark, sox, espeak-ng, mtools, netpbm, pngquant (scripts/bench.sh)
#   develop     tests and benchmarks (the default)
#   fuzz        the programs' packages and clang-14; builds nothing (scripts/fuzz.sh builds build-fuzz/)
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=develop
case ${1:-} in
  programs|tests|benchmarks|develop|fuzz) set_name=$1; shift ;;
esac

programs=(g++ cmake make pkg-config scdoc
          libpng-dev libgif-dev libimagequant-dev zlib1g-dev
          libasound2-dev libsoxr-dev libsndfile1-dev
          libfreetype-dev libfontconfig-dev fonts-ipafont-gothic)
tests=(libgtest-dev libgmock-dev man-db dpkg-dev file lintian mtools dosfstools)
# The portable decoder's example is also built as a 32-bit program where the machine can.
if [ "$(dpkg --print-architecture)" = amd64 ]; then tests+=(gcc-multilib); fi
benchmarks=(libbenchmark-dev sox espeak-ng mtools netpbm pngquant)
fuzz=(clang-14 libclang-rt-14-dev)
want_tests=OFF want_benchmarks=OFF
packages=("${programs[@]}")
case $set_name in
  tests) packages+=("${tests[@]}"); want_tests=ON ;;
  benchmarks) packages+=("${benchmarks[@]}"); want_benchmarks=ON ;;
  develop) packages+=("${tests[@]}" "${benchmarks[@]}"); want_tests=ON want_benchmarks=ON ;;
  fuzz) packages+=("${fuzz[@]}") ;;
esac

logs=build/logs
mkdir -p "$logs"
# Shows the end of a log and stops.
failed() {
  echo "failed: $1 (the whole log: $2)" >&2
  tail -n 40 "$2" >&2
  exit 1
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  { "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } > "$logs/apt.log" 2>&1 || failed "apt-get install" "$logs/apt.log"
fi
[ "$set_name" = fuzz ] && exit 0

# Tests and benchmarks are switched on when asked for, and off only in a fresh build folder, so
# that the example run after the tests keeps them.
options=()
fresh=false; [ -f build/CMakeCache.txt ] || fresh=true
[ $want_tests = ON ] || $fresh && options+=(-DPC98_TESTS=$want_tests)
[ $want_benchmarks = ON ] || $fresh && options+=(-DPC98_BENCHMARKS=$want_benchmarks)
echo "configuring build/ ($set_name)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@" > "$logs/configure.log" 2>&1 ||
  failed "cmake configure" "$logs/configure.log"
jobs=${JOBS:-$(nproc)}
echo "building with $jobs jobs (log: $logs/build.log)"
cmake --build build -j"$jobs" > "$logs/build.log" 2>&1 || failed "build" "$logs/build.log"
echo "built: the programs in build/bin/ ($(cd build/bin && echo tov melvar picvu tovdump rozpack tovpal pc98disk))"
