#!/usr/bin/env bash
# Each program loads only the shared libraries it uses: the programs that never sound load no
# sound library (tov runs its own loader in its process, and so loads libpng), and
# none loads the C++ runtime, which is linked in; the loader loads giflib and the colour quantiser
# only when a picture needs them.
# Usage: linked_libraries_test.sh BIN_DIR
set -euo pipefail
bin=$1
sound='libasound|libsndfile|libsoxr'
pictures='libpng|libgif|libimagequant'
failures=0
check() {  # PROGRAM LIBRARIES-IT-MUST-NOT-NEED
    local needed
    needed=$(readelf -d "$bin/$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if grep -E "^($2)" <<< "$needed" > /dev/null; then
        echo "FAIL: $1 needs $(grep -E "^($2)" <<< "$needed" | tr '\n' ' ')"
        failures=$((failures + 1))
    fi
}
runtime='libstdc\+\+|libgcc_s'
for program in tov melvar picvu tovdump rozpack pc98disk tovpal; do
  check "$program" "$runtime"
done
check tov "$sound|libimagequant|libgomp|libgif"
check picvu "$sound|libimagequant|libgomp|libgif"
check tovdump "$sound"
check rozpack "libasound|$pictures"
[ "$failures" -eq 0 ] && echo "every program loads only what it uses"
exit "$failures"
