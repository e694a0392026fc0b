#!/usr/bin/env bash
# The Debian package cpack makes of the build: its metadata and contents, and the tree it
# unpacks to, checked as a user meets it (all without root: dpkg-deb only).
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" > "$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/pc98tools_"$version"_*.deb) || fail "no package pc98tools_${version}_ARCH.deb"

info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = pc98tools ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[[ $(field Homepage) == https://* ]] || fail "Homepage: $(field Homepage)"
grep -q '^ Description: PC-9821 graphics and sound pack tools' <<<"$info" || fail "Description: $info"
grep -q '^  tov builds graphics packs' <<<"$info" || fail "no long description: $info"
# The libraries the programs link, as shlibdeps names their packages (the C++ runtime is
# linked into the programs).
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for library in libc6 libpng16-16 libgif7 libimagequant0 libsndfile1 libsoxr0 libasound2 libgomp1; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

# The contents under /usr, then the unpacked tree.
listed=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sed 's|^\./usr/||' | sort)
unpacked=$scratch/root
dpkg-deb -x "$deb" "$unpacked"
diff <(echo "$listed") <(cd "$unpacked/usr" && find . -type f | sed 's|^\./||' | sort) >&2 ||
  fail "dpkg-deb -c and the unpacked tree differ"
[ -z "$(cd "$unpacked" && find . -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside /usr"
"$source/tests/install/check_tree.sh" "$unpacked/usr" "$source"

# Debian's own checks, where lintian is installed (scripts/bootstrap.sh tests installs it):
# not one error or warning.
changelog_version=$(zcat "$unpacked/usr/share/doc/pc98tools/changelog.gz" | sed -n '1s/^pc98tools (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version, the package $version"
if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v '^running with root' "$scratch/lintian.log")"
fi
