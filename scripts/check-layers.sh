#!/bin/sh
# Fails when a file includes a folder that sits above its own in layers.txt
# (tests/X counts as X, tests/platform as the whole platform, the core
# fixture in tests/support as core and the rest of it as platform/ui), or
# when program code includes a test file.
#   check-layers.sh [ROOT]      check the tree at ROOT (default: this tree)
#   check-layers.sh --self-test plant an upward include in a copy; it must be found
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --self-test ]; then
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    (cd "$here" && tar cf - layers.txt scripts platform core masterdata counter app tests --exclude=build 2>/dev/null) | (cd "$copy" && tar xf -)
    "$0" "$copy" >/dev/null || { echo "self-test: the tree as it stands fails" >&2; exit 1; }
    for plant in "platform/db/Planted.h:core/DataModule.h" "core/Planted.h:masterdata/GoodMaster.h" \
                 "masterdata/Planted.h:app/WindowTable.h" "tests/platform/Planted.h:tests/support/CoreFixture.h"; do
        file=${plant%%:*}
        echo "#include \"${plant#*:}\"" >"$copy/$file"
        if "$0" "$copy" >/dev/null 2>&1; then
            echo "self-test: an include of ${plant#*:} from $file went unnoticed" >&2
            exit 1
        fi
        rm "$copy/$file"
    done
    echo "self-test passed"
    exit 0
fi

root=${1:-$here}
cd "$root"
grep -v '^#' layers.txt | grep . >/tmp/layers.$$
trap 'rm -f /tmp/layers.$$' EXIT
dirs=$(for d in $(cat /tmp/layers.$$) tests; do [ -d "$d" ] && echo "$d"; done)
# shellcheck disable=SC2086
grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' $dirs |
awk -v layers=/tmp/layers.$$ '
BEGIN { n = 0; while ((getline l < layers) > 0) rank[l] = n++ }
# The rank of the folder a path lies in, or -1 outside every layer.
function folder(path,   best, len, d) {
    if (path ~ /^tests\//) {
        split(path, p, "/")
        if (p[2] == "support") return rank[p[3] ~ /^Core/ ? "core" : "platform/ui"]
        if (p[2] == "platform") return rank["platform/report"]
        return (p[2] in rank) ? rank[p[2]] : -1
    }
    best = -1; len = 0
    for (d in rank)
        if (index(path, d "/") == 1 && length(d) > len) { best = rank[d]; len = length(d) }
    return best
}
{
    split($0, a, ":"); file = a[1]; line = a[2]
    target = $0; sub(/^[^"<]*["<]/, "", target); sub(/[">].*$/, "", target)
    own = folder(file); other = folder(target)
    if (own < 0 || other < 0) next
    if ((target ~ /^tests\// && file !~ /^tests\//) || other > own) {
        print file ":" line ": includes " target ", which sits above it" > "/dev/stderr"
        bad = 1
    }
}
END { exit bad }'
