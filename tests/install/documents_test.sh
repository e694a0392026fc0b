#!/usr/bin/env bash
# The README, the programs' --help texts (made from the manual pages) and the programs agree:
# the README's synopsis lines are exactly the programs' own, it names every option a program
# has, and picvu, tovdump, rozpack and tovpal know every option their help names.
# The README's table of the machine's settings names the same variables as pc98-machine(7).
# Usage: documents_test.sh PROGRAMS_DIR README MACHINE_PAGE
set -euo pipefail
bin=$(cd "$1" && pwd) readme=$2 machine_page=$3
fail() { echo "FAIL: $*" >&2; status=1; }
status=0
readme_synopses=$(awk '/^```/ { code = !code; next } code' "$readme" | grep -E '^(tov|melvar|picvu|tovdump|rozpack|pc98disk|tovpal) ' | sort)
help_synopses=
declare -A help_options  # each program's options, as its help lists them
for program in tov melvar picvu tovdump rozpack pc98disk tovpal; do
  help=$("$bin/$program" --help)
  help_options[$program]=$(sed -n 's/^  \(-[^ ]*\).*/\1/p' <<<"$help")
  # A form starts at "Usage: " or at seven blanks; a line indented further carries it on.
  synopses=$(sed -n '/^Usage: /,/^$/p' <<<"$help" | sed 's/^Usage: /       /; /^$/d' |
             awk '/^       [^ ]/ { if (form) print form; form = substr($0, 8); next } { sub(/^ +/, ""); form = form " " $0 }
                  END { if (form) print form }' | grep -v -- ' --help|--version$')
  help_synopses+=$synopses$'\n'
  for option in ${help_options[$program]}; do
    grep -qF -- "\`$option" "$readme" || grep -qE -- "[ [|]$option( |]|$)" <<<"$readme_synopses" ||
      fail "the README does not name $program's option $option"
  done
done
# An option the program knows is never refused as unknown, whether first or after an operand.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for program in picvu tovdump rozpack tovpal; do
  for option in ${help_options[$program]}; do
    option=${option%%[A-Z]*}  # -pN: the option is -p
    first=$(cd "$scratch" && "$bin/$program" "$option" 2>&1 >/dev/null || true)
    later=$(cd "$scratch" && "$bin/$program" a.x "$option" 2>&1 >/dev/null || true)
    if grep -qF -- "unknown option $option" <<<"$first" && grep -qF -- "unknown option $option" <<<"$later"; then
      fail "$program's help names $option, which $program does not know"
    fi
  done
done

readme_settings=$(awk '/^## The machine/ { inside = 1; next } /^## / { inside = 0 } inside' "$readme" |
                  grep -o '^| `PC98_[A-Z0-9_]*`' | tr -d '|` ' | sort)
page_settings=$(grep -o '^\*PC98\\_[A-Z0-9\\_]*\*$' "$machine_page" | tr -d '*\\' | sort)
diff <(echo "$readme_settings") <(echo "$page_settings") >&2 ||
  fail "the README's settings (<) differ from pc98-machine(7)'s (>)"

diff <(sort <<<"$help_synopses" | sed '/^$/d') <(echo "$readme_synopses") >&2 ||
  fail "the README's synopses (>) differ from the programs' (<)"
exit $status
