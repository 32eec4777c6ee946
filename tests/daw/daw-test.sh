#!/usr/bin/env bash
# make daw-test: ZEB-VARN rendered by Ardour 7 (Debian's ardour, headless through ardour7-lua) in a
# throw-away HOME. Usage: daw-test.sh <ZEB-VARN.vst3> <daw_check>. Prints one line per check and
# fails on any; Ardour's own output goes to a log that is printed when something fails.
set -euo pipefail

bundle=$(realpath "$1")
checker=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
started=$(date +%s)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/ardour.log"
export HOME="$work/home" ZV_DAW_DIR="$work" ZV_DAW_SCRIPTS="$here"
mkdir -p "$HOME/.vst3"
cp -r "$bundle" "$HOME/.vst3/"

# Ardour's Lua session scans no VST3 bundle itself: it reads the scanner's cache, which counts only
# when its mtime is later than the module's in whole seconds. The copy is dated a minute back.
touch -d "@$(($(date +%s) - 60))" "$HOME/.vst3/ZEB-VARN.vst3/Contents/x86_64-linux/ZEB-VARN.so"
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/ZEB-VARN.vst3" >>"$log" 2>&1; then
    echo "FAIL vst3 scan: Ardour's scanner could not read the bundle"
    cat "$log"
    exit 1
fi

failed=0
run_phase() {
    local script=$1 done_line=$2
    (cd "$work" && timeout 300 ardour7-lua "$here/$script") >"$work/out" 2>>"$log" || true
    cat "$work/out" >>"$log"
    grep -E '^(PASS|FAIL|RETRY|MEASURED) ' "$work/out" || true
    if ! grep -qx "$done_line" "$work/out"; then
        echo "FAIL $script: ardour7-lua stopped before its end"
        failed=1
    fi
}

run_phase render.lua "DONE render"
run_phase reopen.lua "DONE reopen"

files=()
for name in strict loose stereo unpanned reopened; do
    [ -f "$work/$name.wav" ] && files+=("$name=$work/$name.wav")
done
if [ ${#files[@]} -gt 0 ]; then
    "$checker" 24000 "${files[@]}" >"$work/checks" || checker_status=$?
    cat "$work/checks"
    if [ "${checker_status:-0}" -ne 0 ]; then
        echo "FAIL checks: daw_check exited with status $checker_status"
        failed=1
    fi
fi

if grep -q '^FAIL ' "$log" "$work/checks" 2>/dev/null || [ $failed -ne 0 ] || [ ${#files[@]} -ne 5 ]; then
    echo "--- Ardour's output ---"
    cat "$log"
    echo "daw-test: FAILED after $(($(date +%s) - started)) s"
    exit 1
fi

echo "daw-test: all checks passed in $(($(date +%s) - started)) s"
