#!/usr/bin/env bash
# scripts/check-copies on small trees of its own: each case is one file holding one line, and
# whether the check lets it stand.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case: name, file, the line it holds, allowed (yes/no)
while IFS='|' read -r name file line allowed; do
    [[ -n $name ]] || continue
    tree="$work/$RANDOM$RANDOM"
    mkdir -p "$tree/$(dirname "$file")"
    git -C "$tree" init -q
    printf '%s\n' "$line" >"$tree/$file"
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
the table in its home|base/text/CodePages.h|    0x0402, 0x0403, 0x201A,|yes
a second table|shell/veskelex/TextCodec.cpp|    0x0402, 0x0403, 0x201A,|no
a second scramble|settings/ReadOptions.cpp|    c = static_cast<char>(c ^ kSecretScramble);|no
a limit written again|settings/Options.h|inline constexpr int kPathBufferSize = 261;|no
a limit derived from the contract|settings/Options.h|inline constexpr int kPathBufferSize = store::kMaxPathBytes + 1;|yes
another URL encoder|feeds/feedxml/FeedXml.cpp|            out += '%';|no
a test that spells the key|tests/settings/ReadOptionsTest.cpp|    EXPECT_EQ(Stored("Hash"), "");|yes
CASES

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "check-copies: every case as expected"
