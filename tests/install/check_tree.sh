#!/usr/bin/env bash
# Checks an installed tree as a user meets it: exactly the expected files; programs that run
# from it, tov finding the picvu beside it with nothing on PATH; pages that man renders without
# a warning; completions that complete.
# Usage: check_tree.sh ROOT SOURCE_DIR   (ROOT: the prefix, /usr of an unpacked package)
set -euo pipefail
root=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files, and nothing else.
expected=$( (sed '/^#/d' "$source/tests/install/installed_files.txt"
             cd "$source" && find examples -type f | sed 's|^|share/doc/pc98tools/|') | sort)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
diff <(echo "$expected") <(echo "$actual") >&2 || fail "the installed files differ (<: expected, >: installed)"

# The README a user of the installed programs reads: no script or folder of the source tree,
# and every file it names in the folder beside it.
doc=$root/share/doc/pc98tools
! grep -nE '(scripts|build|out)/' "$doc/README.md" >&2 || fail "the installed README names the source tree"
for program in "$root"/bin/*; do
  grep -q "^| \`$(basename "$program")\` |" "$doc/README.md" || fail "the installed README does not name $(basename "$program")"
done
for named in $(grep -o '`[A-Za-z0-9_./-]*`' "$doc/README.md" | tr -d '`' | grep -E '/|\.(md|c|h|gz)$' | sort -u); do
  [ -e "$doc/$named" ] || fail "the installed README names $named, which is not in $doc"
done

# The programs, with an empty PATH: the example built and listed, the sound pack listed.
cp -r "$root/share/doc/pc98tools/examples" "$scratch/work"
empty_path=$scratch/nothing
run() { env -i PATH="$empty_path" HOME="$scratch" PC98_AUDIO=none PC98_CONSOLE=utf8 "$@"; }
# tov goes on when no picvu is found, capturing a blank screen: the pack made with picvu on PATH
# shows whether it found the one beside it.
(cd "$scratch/work/pictures" && PATH="$root/bin" "$root/bin/tov" ../demo.mak > /dev/null 2>&1 &&
   mv ../demo.tov "$scratch/with-path.tov") || fail "installed tov did not run with picvu on PATH"
(cd "$scratch/work/pictures" && run "$root/bin/tov" ../demo.mak > "$scratch/tov.log" 2>&1) ||
  fail "installed tov did not build the example: $(cat "$scratch/tov.log")"
cmp -s "$scratch/work/demo.tov" "$scratch/with-path.tov" || fail "installed tov did not find the picvu beside it"
run "$root/bin/tovdump" "$scratch/work/demo.tov" > "$scratch/tovdump.log" || fail "tovdump did not list the pack"
grep -Eq '^records: [1-9]' "$scratch/tovdump.log" || fail "the example pack holds no records: $(cat "$scratch/tovdump.log")"
run "$root/bin/melvar" "$scratch/work/sounds/example.roz" > "$scratch/melvar.log" || fail "melvar did not list"
run "$root/bin/rozpack" --extract "$scratch/work/sounds/example.roz" "$scratch/samples" > /dev/null ||
  fail "rozpack did not extract"
ls "$scratch/samples"/*.wav > /dev/null || fail "rozpack extracted nothing"
run "$root/bin/tovpal" --transparent 255 --out "$scratch/scene" "$scratch/work/pictures/backdrop.png" \
  "$scratch/work/pictures/sprite.png" > "$scratch/tovpal.log" 2>&1 || fail "tovpal did not run: $(cat "$scratch/tovpal.log")"
[ -f "$scratch/scene/palette.png" ] && [ -f "$scratch/scene/sprite.png" ] || fail "tovpal wrote no pictures"
# The starter project, as its README has a maker use it: a copy, make, the sheet of a pack; make
# again builds nothing until a picture changes, and then only the pack that names it.
cp -r "$root/share/doc/pc98tools/examples/starter" "$scratch/game"
starter_make() { (cd "$scratch/game" && env -i PATH="$root/bin:/usr/bin:/bin" PC98_AUDIO=none make 2>&1); }
starter_make > "$scratch/make.log" || fail "make in the starter project: $(cat "$scratch/make.log")"
for pack in pictures/title.tov pictures/sprites.tov sounds/sounds.roz; do
  [ -s "$scratch/game/$pack" ] || fail "make in the starter project made no $pack: $(cat "$scratch/make.log")"
done
run "$root/bin/tovdump" "$scratch/game/pictures/title.tov" --sheet "$scratch/game/sheet.png" > /dev/null &&
  file "$scratch/game/sheet.png" | grep -q 'PNG image data' || fail "no sheet of the starter's title pack"
! starter_make | grep -E '^(tov|rozpack) ' || fail "make in a built starter project builds again"
touch "$scratch/game/pictures/window.mag"
[ "$(starter_make | grep -E '^(tov|rozpack) ')" = "tov --depfile title.d title.mak" ] ||
  fail "a changed picture of the starter did not rebuild its pack alone"

run "$root/bin/pc98disk" new fdi "$scratch/new.fdi" && run "$root/bin/pc98disk" put "$scratch/new.fdi" "$scratch/work/demo.tov" &&
  run "$root/bin/pc98disk" ls "$scratch/new.fdi" | grep -q '^DEMO.TOV ' || fail "pc98disk did not put the pack into a new image"
for program in tov melvar picvu tovdump rozpack pc98disk tovpal; do
  run "$root/bin/$program" --version | grep -q "^$program .*(pc98tools " || fail "$program --version"
done

# Every line of a page's examples as man shows it: as the page's source means it (scdoc's
# escapes resolved), and as the README writes it wherever the README has the same line but
# for its backslashes.
readme_code=$(awk '/^```/ { code = !code; next } code' "$source/README.md")
examples_print_as_typed() {  # SOURCE.scd RENDERED.txt
  local line shown
  shown=$(sed 's/^ *//; s/ *$//' "$2")
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" <<<"$shown" || fail "$(basename "$1"): the example line '$line' shows otherwise"
  done < <(awk '/^```/ { code = !code; next } code' "$1" | sed 's/\\\(.\)/\1/g; s/^[[:space:]]*//; s/[[:space:]]*$//')
  # scdoc takes a backslash before any character as an escape: one meant as typed is \\.
  while IFS= read -r line; do
    local unescaped=${line//\\\\/}
    unescaped=${unescaped//\\[*_]/}
    [[ $unescaped != *\\* ]] || fail "$(basename "$1"): the example line '$line' loses a backslash (write \\\\ for one)"
  done < <(awk '/^```/ { code = !code; next } code' "$1")
  while IFS= read -r line; do
    [[ $line == *\\* ]] || continue
    grep -qxF -- "${line//\\/}" <<<"$shown" && fail "$(basename "$1") shows '${line//\\/}' where the README has '$line'"
  done <<<"$readme_code"
  return 0
}

# The pages: rendered by man without a warning, each under its own name.
for page in "$root"/share/man/man*/*; do
  name=$(basename "$page" .gz)
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > "$scratch/page.txt") || fail "man -l $name"
  [ -z "$warnings" ] || fail "man -l $name warns: $warnings"
  grep -q "^NAME" "$scratch/page.txt" || fail "$name renders without a NAME section"
  ! grep -En '(^|[^[:alnum:]])_[[:alpha:]]+_|\*[[:alnum:]-]+\*' "$scratch/page.txt" >&2 ||
    fail "$name shows markup that scdoc did not take"
  head -1 "$scratch/page.txt" | grep -q "^${name%.*}(${name##*.})" || fail "$name: $(head -1 "$scratch/page.txt")"
  examples_print_as_typed "$source/man/$name.scd" "$scratch/page.txt"
done

# The completions, as bash calls them: COMP_WORDS and COMP_CWORD in, COMPREPLY out.
complete_line() {  # PROGRAM CWORD WORD... -> the candidates, one a line
  local program=$1 cword=$2
  shift 2
  (cd "$scratch/work" && bash --norc --noprofile -c '
     source "$1"; shift; COMP_CWORD=$1; shift; COMP_WORDS=("$@")
     "_pc98_${COMP_WORDS[0]}"; printf "%s\n" "${COMPREPLY[@]}"' \
     _ "$root/share/bash-completion/completions/$program" "$cword" "$program" "$@")
}
options=$(complete_line tovdump 1 --)
for option in --png --help --version; do
  grep -qx -- "$option" <<<"$options" || fail "tovdump -- does not offer $option: $options"
done
grep -v -- '^--' <<<"$options" && fail "tovdump -- offers more than options"
grep -qx -- --help <<<"$(complete_line tovdump 2 demo.tov --)" && fail "--help offered after the first argument"
[ "$(complete_line tovdump 2 --png pic)" = pictures ] || fail "--png does not complete a folder"
[ "$(complete_line tov 1 dem)" = demo.mak ] || fail "tov does not complete its script"
[ "$(complete_line melvar 2 -S sounds/ex)" = sounds/example.roz ] || fail "melvar does not complete its pack"
exit 0
