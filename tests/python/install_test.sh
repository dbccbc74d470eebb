#!/usr/bin/env bash
# The README's install, line by line, into scratch prefixes: under a user's ~/.local the module is
# imported with no PYTHONPATH; under another prefix the install prints the one line that makes it
# importable. Each import runs in a clean environment.
# Usage: install_test.sh CMAKE BUILD_DIR PYTHON
set -euo pipefail
cmake=$1 build=$2 python=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"  # not the build directory, where python -c would find the module it built
check='import pelorantis; r = pelorantis.run("T4", [("t", 1)]); assert r["input"]["phase"] == "T4"'

mkdir -p "$scratch/home"
HOME="$scratch/home" "$cmake" --install "$build" --prefix "$scratch/home/.local" > "$scratch/user.log"
if grep -q PYTHONPATH "$scratch/user.log"; then
  echo "an install under ~/.local asks for PYTHONPATH:"; cat "$scratch/user.log"; exit 1
fi
env -i HOME="$scratch/home" PATH=/usr/bin:/bin "$python" -c "$check"
# The type stub lies beside the module, and names what the module has.
stub=$(find "$scratch/home/.local" -name pelorantis.pyi)
[ -n "$stub" ] || { echo "no pelorantis.pyi installed"; exit 1; }
env -i HOME="$scratch/home" PATH=/usr/bin:/bin "$python" - "$stub" <<'PY'
import ast, sys, pelorantis
tree = ast.parse(open(sys.argv[1]).read())
functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
classes = {node.name for node in tree.body if isinstance(node, ast.ClassDef)}
public = {name for name in dir(pelorantis) if not name.startswith("_")}
# Every function of the stub is the module's, and every name of the module is the stub's.
assert functions | (public & classes) == public, (functions, classes, public)
PY

"$cmake" --install "$build" --prefix "$scratch/opt" > "$scratch/opt.log"
line=$(sed -n 's/^-- *export PYTHONPATH=/PYTHONPATH=/p' "$scratch/opt.log")
if [ -z "$line" ]; then echo "no PYTHONPATH line for another prefix:"; cat "$scratch/opt.log"; exit 1; fi
if env -i HOME="$scratch/home2" PATH=/usr/bin:/bin "$python" -c "import pelorantis" 2>/dev/null; then
  echo "the module imports without the line: the test proves nothing"; exit 1
fi
env -i HOME="$scratch/home2" PATH=/usr/bin:/bin "$line" "$python" -c "$check"
echo "python install: found under ~/.local, and under another prefix with the line printed"
