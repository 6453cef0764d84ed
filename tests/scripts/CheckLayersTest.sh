#!/usr/bin/env bash
# scripts/check-layers on small trees of its own: each case is one include in one file, and
# whether the floors allow it.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case: name, file, the include it holds, allowed (yes/no)
while IFS='|' read -r name file include allowed; do
    [[ -n $name ]] || continue
    tree="$work/$RANDOM$RANDOM"
    mkdir -p "$tree/$(dirname "$file")"
    git -C "$tree" init -q
    printf '#include "%s"\n' "$include" >"$tree/$file"
    git -C "$tree" add -A
    if "$check" "$tree" >"$tree.out" 2>&1; then got=yes; else got=no; fi
    if [[ $got != "$allowed" ]]; then
        echo "FAIL: $name: allowed=$got, want $allowed"
        cat "$tree.out"
        failures=$((failures + 1))
    elif [[ $got == no ]] && ! grep -q "$file" "$tree.out"; then
        echo "FAIL: $name: the refusal does not name $file"
        cat "$tree.out"
        failures=$((failures + 1))
    fi
done <<'CASES'
the same folder|window/TUpdateTHread.cpp|window/TWeatherVeskelWND.h|yes
the text floor from every tower|feeds/pages/PageParts.cpp|base/text/MarkupText.h|yes
the store's contract from the shell|shell/settings/SettingValue.cpp|base/store/StoreContract.h|yes
the base floor climbing up|base/text/UrlText.cpp|forecast/Forecast.h|no
the base floor into the host|base/store/StoreContract.h|host/VeskelSDK.h|no
a lower floor|window/WindowHint.cpp|settings/Options.h|yes
the common base|shell/app/RunCommand.cpp|host/VeskelEx.h|yes
a file beside it|net/FeedURL.cpp|FeedURL.h|yes
a higher floor|lang/nimbora_lang_en.cpp|settings/Options.h|no
the module from the window|window/TWeatherVeskelWND.h|plugin/NimboraModule.h|no
a sibling on one floor|shell/backends/gtk/GtkWindows.cpp|shell/backends/layershell/Shell.h|no
a sibling's subfolder|shell/backends/offscreen/OffscreenBackend.cpp|shell/backends/gtk/GtkBackend.h|no
the other tower|shell/app/RunCommand.cpp|settings/Options.h|no
the plug-in into the shell|plugin/ShowError.cpp|shell/veskelex/WindowSystem.h|no
the feed service on net|feeds/service/Main.cpp|net/DownloadToStream.h|yes
the feed service past net|feeds/service/Main.cpp|window/TWeatherVeskelWND.h|no
a test of anything|tests/window/CreateTest.cpp|shell/veskelex/WindowSystem.h|yes
a test's helper|tests/window/WindowTest.cpp|tests/shell/veskelex/ShellTest.h|yes
the code into the tests|net/CacheFile.cpp|tests/support/Files.h|no
a folder with no floor|newfolder/Thing.cpp|forecast/Forecast.h|no
an include of a folder with no floor|cli/main.cpp|nowhere/Thing.h|no
CASES

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "check-layers: every case as expected"
