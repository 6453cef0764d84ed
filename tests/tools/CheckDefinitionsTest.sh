#!/usr/bin/env bash
# nimbora-check-definitions on two small files: one name twice in one namespace fails and
# names both places; the same name in two namespaces passes.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'namespace nimbora::feeds {\nstruct LocalTime { int Weekday; };\n}\n' >"$work/ZoneClock.h"
printf 'namespace nimbora::feeds {\n\nstruct LocalTime { int Day; };\n}\n' >"$work/TownClock.h"
if printf '%s\n' "$work/ZoneClock.h" "$work/TownClock.h" | "$tool" 2>"$work/out"; then
    echo "FAIL: a second definition passed"
    exit 1
fi
grep -q "nimbora::feeds::LocalTime is defined 2 times" "$work/out"
grep -q "ZoneClock.h:2" "$work/out"
grep -q "TownClock.h:3" "$work/out"
sed -i 's/nimbora::feeds/nimbora::pages/' "$work/TownClock.h"
printf '%s\n' "$work/ZoneClock.h" "$work/TownClock.h" | "$tool"
