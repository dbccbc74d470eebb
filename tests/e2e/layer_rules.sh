#!/usr/bin/env bash
# The layers point one way: base under core, core under the renderers, the renderers under the
# screens and the app. A module may include only the modules listed for it here.
# Arguments: <build dir> <source dir>.
set -euo pipefail
src=$(cd "$2" && pwd)/src
declare -A allowed=(
    [base]="base platform"
    [core]="core base"
    [ui]="ui base platform"
    [report]="report postscript core base"
    [postscript]="postscript core ui base"
    [screens]="screens ui base platform"
)
status=0
for module in "${!allowed[@]}"; do
    while IFS=: read -r file include; do
        target=${include#*\"}
        target=${target%%/*}
        if [[ " ${allowed[$module]} " != *" $target "* ]]; then
            echo "layer_rules: ${file#"$src"/} includes $target/, which $module/ may not use"
            status=1
        fi
    done < <(grep -rH '^#include "' "$src/$module" || true)
done
[ "$status" = 0 ] && echo "PASS: every include points down"
exit "$status"
