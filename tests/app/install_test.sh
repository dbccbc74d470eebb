#!/usr/bin/env bash
# The README's install into a scratch prefix (with a blank in its path, as a user's folder may
# have): outside a working directory each program names the installed template, the command it
# prints makes a working directory where the batch tool runs, and the hint follows the prefix when
# it is moved; the documents and the manual page are installed, and every link of the documents
# leads to a file installed with them.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR HAS_WINDOW MANUAL (MANUAL empty: no help2man)
set -euo pipefail
cmake=$1 build=$2 source=$3 window=$4 manual=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix="$scratch/my prefix"
mkdir -p "$scratch/home" "$scratch/empty"
env -u DESTDIR HOME="$scratch/home" "$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install"; }

# The hint of `program` (status `expected`) in a folder with none of the working directory's
# folders: its copy command, checked to name the installed template under `root`.
hint() {
  local program=$1 expected=$2 root=$3 status=0
  (cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/$program" > "$scratch/out" 2> "$scratch/err") ||
    status=$?
  [ "$status" = "$expected" ] || { cat "$scratch/err"; fail "$program outside a working directory: status $status, not $expected"; }
  [ ! -s "$scratch/out" ] || fail "$program printed on standard output: $(cat "$scratch/out")"
  [ -z "$(ls -A "$scratch/empty")" ] || fail "$program wrote into the folder: $(ls -A "$scratch/empty")"
  local first
  first=$(head -n 1 "$scratch/err")
  [ "$first" = "$program: this folder is not a working directory: INPUT, OUTPUT, PS, SYSTEM and TMP are missing; make one from the installed template and start $program there:" ] ||
    fail "$program says: $(cat "$scratch/err")"
  command=$(sed -n 's/^  \(cp -r .*\)$/\1/p' "$scratch/err")
  [ -n "$command" ] || fail "$program gives no command: $(cat "$scratch/err")"
  # The path as a shell reads it back from the copy.
  local path
  path=$(eval "set -- ${command%% && *}"; printf '%s' "$3")
  [ "$path" = "$root/share/pelorantis/workdir" ] || fail "$program names $path, not $root/share/pelorantis/workdir"
  [ -f "$path/INPUT/pelor.inp" ] || fail "$program names $path, which holds no INPUT/pelor.inp"
}

hint pelorantis-batch 1 "$prefix"
if [ "$window" = 1 ]; then hint pelorantis 2 "$prefix"; fi

# The command as printed, in a shell, makes a working directory where the tool runs.
(cd "$scratch" && HOME="$scratch/home" bash -c "$command") || fail "the printed command fails: $command"
work="$scratch/home/pelorantis"
(cd "$work" && "$prefix/bin/pelorantis-batch" > "$scratch/run.log" 2>&1) || { cat "$scratch/run.log"; fail "the batch tool in the copy"; }
grep -q 'wrote OUTPUT\\pelor.dat' "$scratch/run.log" || fail "no report: $(cat "$scratch/run.log")"
[ -s "$work/OUTPUT/pelor.dat" ] && [ -s "$work/PS/pelor.ps" ] && [ -s "$work/SYSTEM/table1.dat" ] ||
  fail "the run's files are not in the copy"

# Moved elsewhere, the programs find the template where it went.
mv "$prefix" "$scratch/moved"
hint pelorantis-batch 1 "$scratch/moved"
if [ "$window" = 1 ]; then hint pelorantis 2 "$scratch/moved"; fi
prefix="$scratch/moved"

# The documents, as in the source tree, and every link of theirs to a file leads to one installed.
docs="$prefix/share/doc/pelorantis"
for doc in README.md docs/results.md docs/measure.md docs/simulate.md; do
  cmp -s "$docs/$doc" "$source/$doc" || fail "share/doc/pelorantis/$doc is not the source tree's $doc"
done
links=0
for doc in README.md docs/results.md docs/measure.md docs/simulate.md; do
  folder=$(dirname "$docs/$doc")
  while IFS= read -r target; do
    target=${target%%#*}
    case $target in "" | *://* | mailto:*) continue ;; esac
    links=$((links + 1))
    [ -e "$folder/$target" ] || fail "$doc links to $target, which is not installed"
  done < <(grep -oE '\]\([^) ]+\)' "$docs/$doc" | sed -e 's/^](//' -e 's/)$//')
done
[ "$links" -ge 10 ] || fail "only $links links found in the documents: the check proves nothing"

# The manual page, where man looks for it under the prefix.
if [ -n "$manual" ]; then
  page="$prefix/share/man/man1/pelorantis-batch.1"
  [ -s "$page" ] || fail "no manual page at share/man/man1/pelorantis-batch.1"
  if command -v man > /dev/null; then
    MANPATH="$prefix/share/man" MANWIDTH=100 man pelorantis-batch 2>&1 | grep -q 'pelorantis-batch - ' ||
      fail "man pelorantis-batch does not find the installed page"
  fi
else
  echo "no help2man: the manual page is not checked"
fi
echo "install: the hint names the installed template (moved too), its copy runs; $links links of the documents lead to installed files"
