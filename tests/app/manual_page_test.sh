#!/usr/bin/env bash
# The batch tool's manual page, as the build made it with help2man: man renders it without a
# warning, under the tool's name and version, and it names every option that --help names.
# Usage: manual_page_test.sh PELORANTIS_BATCH MANUAL (MANUAL empty: the build had no help2man)
set -euo pipefail
batch=$1 manual=${2:-}
if [ -z "$manual" ]; then echo "SKIP: help2man was not found when the build was configured"; exit 77; fi
command -v man > /dev/null || { echo "SKIP: man is missing"; exit 77; }
[ -s "$manual" ] || { echo "no manual page at $manual"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

MANWIDTH=100 man --warnings -l "$manual" > "$scratch/page" 2> "$scratch/warnings" ||
  { echo "man -l failed:"; cat "$scratch/warnings"; exit 1; }
if [ -s "$scratch/warnings" ]; then echo "man -l warns:"; cat "$scratch/warnings"; exit 1; fi
# Plain text whatever man's formatting (overstrike or escapes): one line per line, no doubled letters.
sed -e 's/.\x08//g' -e 's/\x1b\[[0-9;]*m//g' "$scratch/page" > "$scratch/text"

fail() { echo "$1"; echo "--- the page as man renders it:"; cat "$scratch/text"; exit 1; }
grep -q '^NAME' "$scratch/text" || fail "no NAME section"
grep -q '^ *pelorantis-batch - ' "$scratch/text" || fail "NAME does not say what pelorantis-batch is"
# Every version --version tells is on the page, and the program's own stands whole in the footer.
version=$("$batch" --version | head -n 1)
for number in $(grep -oE '[0-9]+(\.[0-9]+)+' <<< "$version"); do
  grep -qF "$number" "$scratch/text" || fail "the page does not carry the version $number of \"$version\""
done
program_version=$(grep -oE '[0-9]+(\.[0-9]+)+' <<< "$version" | head -n 1)
[ -n "$program_version" ] || fail "--version tells no version: \"$version\""
grep -v '^ *$' "$scratch/text" | tail -n 1 | grep -qE "^pelorantis-batch $program_version  +[^ ]" ||
  fail "the footer does not begin with \"pelorantis-batch $program_version\" standing alone"
grep -q 'share/pelorantis/workdir' "$scratch/text" || fail "FILES does not name the template"
grep -q 'share/doc/pelorantis' "$scratch/text" || fail "the page does not say where the documents are"

# Every option --help names, and a few that any version of it must (so an empty list proves nothing).
# man may hyphenate a long word at a line end: the text is joined up again first.
options=$( { "$batch" --help | grep -oE -- '--[a-z][a-z-]*'; printf '%s\n' --help --version --json --csv --png --phase --vector; } | sort -u)
tr '\n' ' ' < "$scratch/text" | sed -e 's/\([a-z]\)‐ \+/\1/g' -e 's/  */ /g' > "$scratch/joined"
missing=""
for option in $options; do
  grep -qE -- "$option([^a-z-]|$)" "$scratch/joined" || missing="$missing $option"
done
[ -z "$missing" ] || fail "options of --help the page does not name:$missing"
echo "manual page: renders without a warning and names $(echo $options | wc -w) options"
