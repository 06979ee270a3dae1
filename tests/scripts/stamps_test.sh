#!/usr/bin/env bash
# The wrapper's stamps: setup and the build run when something they depend on changed, and only
# then. Runs a copy of the wrapper in a scratch repository whose setup, cmake and game only log.
set -u
wrapper="$1"
repo="$(mktemp -d)"
log="$(mktemp)"  # outside the repository: a file written there is a change
trap 'rm -rf "$repo" "$log"' EXIT
mkdir -p "$repo/scripts" "$repo/engine" "$repo/bin" "$repo/build/hosts/desktop"
cp "$wrapper" "$repo/quindrel"
printf '#!/bin/sh\necho setup >> "%s"\n' "$log" > "$repo/scripts/setup"
# The build fails while engine/broken exists, as a compile error would.
printf '#!/bin/sh\n[ -e "%s/engine/broken" ] && exit 1\necho build >> "%s"\n' "$repo" "$log" \
  > "$repo/bin/cmake"
printf '#!/bin/sh\necho game >> "%s"\n' "$log" > "$repo/build/hosts/desktop/quindrel-desktop"
touch "$repo/build/build.ninja" "$repo/engine/a.cpp"
chmod +x "$repo/scripts/setup" "$repo/bin/cmake" "$repo/build/hosts/desktop/quindrel-desktop"
export PATH="$repo/bin:$PATH"

fail=0
play() { # NAME EXPECTED_LOG
  : > "$log"
  (cd "$repo" && ./quindrel play >/dev/null 2>&1)
  local got; got="$(tr '\n' ' ' < "$log")"
  if [ "$got" = "$2" ]; then echo "ok   $1"; else echo "FAIL $1: ran '$got', want '$2'"; fail=1; fi
}
play "a first start sets up and builds" "setup build game "
play "nothing changed: straight to the game" "game "
touch "$repo/engine/a.cpp"
play "a changed source builds, without setup" "build game "
rm "$repo/engine/a.cpp"
play "a removed source builds" "build game "
touch "$repo/scripts/setup"
play "a changed setup script sets up (and, a file of the repository, builds)" "setup build game "
touch "$repo/engine/broken"
play "a failed build" ""
play "a failed build is tried again" ""
rm "$repo/engine/broken"
play "fixed, it builds" "build game "
play "and then no more" "game "
exit $fail
