#!/usr/bin/env bash
# The README's install, into scratch prefixes, each imported from a clean environment and checked
# by mypy (tests/python/type_check.py) as a script would be:
# - under a user's ~/.local the package is imported with no PYTHONPATH, and no line asks for one;
# - under another prefix (as /opt) the install's last line is the one that makes it importable, as
#   it is pasted into a shell; the loose module and stub of an install before the package are gone;
# - a virtual environment as the prefix is its Python's own site-packages: imported with no line.
# Usage: install_test.sh CMAKE BUILD_DIR PYTHON
set -euo pipefail
cmake=$1 build=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"  # not the build directory, where python -c would find what it built
clean=(env -i PATH=/usr/bin:/bin)
# The package found is the one installed under $1, not another one the machine may hold.
check='import os, sys, pelorantis
assert pelorantis.__file__.startswith(sys.argv[1] + os.sep), pelorantis.__file__
r = pelorantis.run("T4", [("t", 1)]); assert r["input"]["phase"] == "T4"'
fail() { echo "$1"; [ -z "${2:-}" ] || cat "$2"; exit 1; }

# The files of the package as type checkers look for them (PEP 561), and the stub's names the package's.
package_of() {
  local site=$1
  for file in __init__.py __init__.pyi py.typed; do
    [ -f "$site/pelorantis/$file" ] || fail "no pelorantis/$file in $site"
  done
  compgen -G "$site/pelorantis/_pelorantis.*.so" > /dev/null || fail "no compiled module in $site/pelorantis"
  [ -z "$(find "$site" -maxdepth 1 -name 'pelorantis*' ! -name pelorantis)" ] || fail "loose files beside the package in $site"
}

# ~/.local: the user's site, where Python looks by itself.
mkdir -p "$scratch/home"
HOME="$scratch/home" "$cmake" --install "$build" --prefix "$scratch/home/.local" > "$scratch/user.log"
if grep -q PYTHONPATH "$scratch/user.log"; then fail "an install under ~/.local asks for PYTHONPATH:" "$scratch/user.log"; fi
"${clean[@]}" HOME="$scratch/home" "$python" -c "$check" "$scratch/home/.local"
site=$("${clean[@]}" HOME="$scratch/home" "$python" -c 'import os, pelorantis; print(os.path.dirname(os.path.dirname(pelorantis.__file__)))')
package_of "$site"
"${clean[@]}" HOME="$scratch/home" "$python" - "$site/pelorantis/__init__.pyi" <<'PY'
import ast, sys, pelorantis
tree = ast.parse(open(sys.argv[1]).read())
functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
variables = {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)} - {"__version__"}
classes = {node.name for node in tree.body if isinstance(node, ast.ClassDef)}
public = set(pelorantis.__all__)
# Every function and variable of the stub is the package's, and every name of the package is the stub's.
assert functions | variables | (public & classes) == public, (functions, variables, classes, public)
PY
"${clean[@]}" HOME="$scratch/home" "$python" "$here/type_check.py"

# Another prefix: the line printed, last, and nothing left of an install before the package.
# (sed reads all of the answer: head would close the pipe under the script's second line.)
site=$("$python" "$here/../../cmake/python_site.py" "$scratch/opt" | sed -n 1p)
mkdir -p "$site"
touch "$site/pelorantis.cpython-3-earlier.so" "$site/pelorantis.pyi"
"$cmake" --install "$build" --prefix "$scratch/opt" > "$scratch/opt.log"
line=$(tail -n 1 "$scratch/opt.log" | sed -n 's/^-- *\(export PYTHONPATH=\)/\1/p')
[ -n "$line" ] || fail "the last line of an install under another prefix is not the PYTHONPATH line:" "$scratch/opt.log"
package_of "$site"
if "${clean[@]}" HOME="$scratch/home2" "$python" -c "import pelorantis" 2>/dev/null; then
  fail "the package imports without the line: the test proves nothing"
fi
# As pasted into a shell, also where PYTHONPATH already names something.
"${clean[@]}" HOME="$scratch/home2" bash -c "$line; exec \"\$0\" -c \"\$1\" \"\$2\"" "$python" "$check" "$scratch/opt"
"${clean[@]}" HOME="$scratch/home2" PYTHONPATH=/nowhere bash -c "$line; [[ \$PYTHONPATH == *:/nowhere ]]" ||
  fail "the line drops what PYTHONPATH held: $line"
"${clean[@]}" HOME="$scratch/home2" bash -c "$line; exec \"\$0\" \"\$1\"" "$python" "$here/type_check.py"

# A virtual environment (as $VIRTUAL_ENV names it): its own Python finds the package, no line is needed.
"$python" -m venv --system-site-packages --without-pip "$scratch/venv"
"$cmake" --install "$build" --prefix "$scratch/venv" > "$scratch/venv.log"
if grep -q PYTHONPATH "$scratch/venv.log"; then fail "an install into a virtual environment asks for PYTHONPATH:" "$scratch/venv.log"; fi
"${clean[@]}" HOME="$scratch/home2" "$scratch/venv/bin/python" -c "$check" "$scratch/venv"
"${clean[@]}" HOME="$scratch/home2" "$python" "$here/type_check.py" --python-executable "$scratch/venv/bin/python"
echo "python install: found under ~/.local, under another prefix with the line printed last, in a virtual" \
     "environment; each a typed package mypy reads"
