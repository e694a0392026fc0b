#!/usr/bin/env bash
# The web page: installs what it needs (Debian's emscripten and chromium; libsoxr's Debian
# source, built for WebAssembly; puppeteer-core from npm for the tests), builds the site into
# build-web/site/ and serves it on 127.0.0.1 at a port it prints. It prints a line for each step;
# what the tools print is kept in build-web/logs/ and shown (its end) only when a step fails.
# JOBS=N sets the number of parallel build jobs (default: all cores).
# Usage: scripts/web.sh [PORT]     build and serve (PORT 0 or none: a free one)
#        scripts/web.sh --build    only build
#        scripts/web.sh --test     build, then test the page in headless Chromium against the
#                                  native programs in build/bin (scripts/bootstrap.sh builds them)
#        scripts/web.sh --bench    build, then measure live play on a busy computer and what an
#                                  idle page costs
set -Eeuo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-web
logs=$out/logs
jobs=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs   # where Debian's emscripten finds its JavaScript modules
mkdir -p "$logs"

# The log of the step under way; a command that fails there shows its end and stops the run.
log=$logs/setup.log
: >"$log"
trap 'echo "failed (the whole log: $log)" >&2; tail -n 40 "$log" >&2' ERR
# Starts the log of a step, with the line that says what it does.
step() {
  log=$logs/$1
  : >"$log"
  echo "$2 (log: ${log#"$root"/})"
}

sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    step apt.log "installing ${#missing[@]} Debian packages: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq >>"$log" 2>&1
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >>"$log" 2>&1
  fi
}

# apt-get source needs deb-src entries: those of the machine's own deb entries.
add_source_entries() {
  apt-get source --print-uris libsoxr >/dev/null 2>&1 && return
  step apt.log "adding deb-src entries for apt-get source"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/pc98-deb-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/pc98-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq >>"$log" 2>&1
}

# The native C library's sines and cosines for the arguments the resampler uses (see
# web/tools/resampler_maths.cpp), for the browser build's resampler.
resampler_maths() {
  install_packages g++ libsoxr-dev
  mkdir -p "$out/maths"
  log=$logs/maths.log
  g++ -std=c++20 -O1 -fno-builtin -I"$root" web/tools/resampler_maths.cpp -o "$out/maths/resampler_maths" \
    $(pkg-config --cflags --libs soxr) -ldl >"$log" 2>&1
  "$out/maths/resampler_maths" "$out/maths/resampler_maths.inc" >>"$log" 2>&1
}

# libsoxr for WebAssembly from Debian's source, with the same SIMD resampler the native library
# runs (its SSE code, through emscripten's SSE-on-SIMD128 headers), and its sines and cosines
# answered by web/compat/resampler_maths.cpp, so that both give the same samples.
soxr_flags="-O2 -msimd128 -msse -Dsin=pc98_resampler_sin -Dcos=pc98_resampler_cos"
soxr_flags+=" -Dsinf=pc98_resampler_sinf -Dcosf=pc98_resampler_cosf"
build_soxr() {
  [ -f "$out/prefix/lib/libsoxr.a" ] && [ "$(cat "$out/prefix/flags" 2>/dev/null)" = "$soxr_flags" ] && return
  add_source_entries
  step soxr.log "building libsoxr from its Debian source for WebAssembly"
  rm -rf "$out/src"
  mkdir -p "$out/src"
  (cd "$out/src" && apt-get source -qq libsoxr) >>"$log" 2>&1
  local source
  source=$(find "$out/src" -maxdepth 1 -type d -name 'libsoxr-*' | head -n 1)
  sed -i 's/defined __x86_64__ || defined _M_X64/defined __x86_64__ || defined __wasm_simd128__ || defined _M_X64/' \
    "$source/src/dev32s.h" "$source/src/cr-core.c" "$source/src/soxr.c"
  sed -i 's/(defined(__x86_64__) || defined(_M_X64)/(defined(__x86_64__) || defined(__wasm_simd128__) || defined(_M_X64)/' \
    "$source/src/pffft.c"
  CFLAGS="$soxr_flags" emcmake cmake -S "$source" -B "$out/src/soxr-build" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/prefix" -DBUILD_SHARED_LIBS=OFF \
    -DWITH_OPENMP=OFF -DWITH_CR64S=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_LSR_BINDINGS=OFF >>"$log" 2>&1
  cmake --build "$out/src/soxr-build" -j"$jobs" >>"$log" 2>&1
  cmake --install "$out/src/soxr-build" >>"$log" 2>&1
  echo "$soxr_flags" >"$out/prefix/flags"
}

build_site() {
  install_packages emscripten dpkg-dev cmake make pkg-config
  build_soxr
  resampler_maths
  step configure.log "configuring build-web/wasm"
  PKG_CONFIG_PATH="$out/prefix/lib/pkgconfig" emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXE_LINKER_FLAGS="-L$out/prefix/lib" -DPC98_SITE_DIR="$out/site" \
    -DPC98_RESAMPLER_MATHS_DIR="$out/maths" ${PC98_WERROR:+-DPC98_WERROR="$PC98_WERROR"} >>"$log" 2>&1
  step build.log "building the site with $jobs jobs"
  cmake --build "$out/wasm" -j"$jobs" >>"$log" 2>&1
  echo "site: build-web/site/index.html"
}

# Headless Chromium driven by puppeteer-core (no browser download).
browser_tools() {
  install_packages chromium fonts-ipafont-gothic   # the screenshots show Japanese
  command -v npm >/dev/null || install_packages npm
  if [ ! -d "$out/npm/node_modules/puppeteer-core" ]; then
    step npm.log "installing puppeteer-core from npm"
    mkdir -p "$out/npm"
    PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1 \
      npm install --prefix "$out/npm" --no-audit --no-fund puppeteer-core@24.9.0 >>"$log" 2>&1
  fi
}

run_tests() {
  browser_tools
  [ -x build/bin/melvar ] || { echo "build/bin/melvar is missing: run scripts/bootstrap.sh first" >&2; exit 1; }
  # The tests' report is shown as it comes, and kept.
  step test.log "testing the page in headless Chromium"
  PC98_BIN="$root/build/bin" PC98_SITE="$out/site" PC98_NPM="$out/npm" PC98_WEB_OUT="$out/test-output" \
    node --test-reporter=spec --test web/tests/browser_test.mjs web/tests/serve_test.mjs 2>&1 | tee -a "$log"
  echo "screenshots: build-web/test-output/graphics.png, graphics-1366x768.png, sound.png"
}

# One step a line: a function called on the left of && runs with set -e switched off, so a
# failed build would go on to test or serve the site of an earlier one.
case "${1:-}" in
  --build) build_site ;;
  --test)
    build_site
    run_tests ;;
  --bench)
    build_site
    browser_tools
    PC98_SITE="$out/site" PC98_NPM="$out/npm" node web/bench/busy_output.mjs
    PC98_SITE="$out/site" PC98_NPM="$out/npm" node web/bench/idle_cpu.mjs ;;
  *)
    build_site
    exec node web/tools/serve.mjs "$out/site" "${1:-0}" ;;
esac
