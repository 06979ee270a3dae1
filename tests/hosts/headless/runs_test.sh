#!/usr/bin/env bash
# Whole runs of the headless host: exit codes and one-line reasons.
set -u
bin="$1"
export XDG_DATA_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
root="$(pwd)"
fail=0
check() { # NAME EXPECTED_EXIT PATTERN -- ARGS...
  local name="$1" want="$2" pattern="$3"; shift 4
  local err code
  err="$("$bin" --root "$root" "$@" 2>&1 >/dev/null)"; code=$?
  if [ "$code" -ne "$want" ] || ! grep -qE -- "$pattern" <<<"$err"; then
    echo "FAIL $name: exit $code (want $want), stderr: $err"; fail=1
  else
    echo "ok   $name"
  fi
}
check "truncated scene names the file" 1 "tests/hosts/headless/fixtures/truncated.json: /: not valid JSON" -- \
  --scene tests/hosts/headless/fixtures/truncated.json --frames 2
check "missing scene file" 1 "nowhere.json: /: cannot open" -- --scene nowhere.json --frames 1
check "build index out of range" 2 "build list has" -- --scene 999 --frames 1
check "unknown flag" 2 "unknown flag '--bogus'" -- --bogus
check "bad dt" 2 "--dt" -- --dt 0
check "a scene file runs" 0 "^$" -- --scene tests/hosts/headless/fixtures/still.json --frames 30
printf '1 tap\n' > "${TMPDIR:-/tmp}/quindrel-bad-input.txt"
check "bad input line" 2 "quindrel-bad-input.txt:1: usage: tap" -- --scene 0 --frames 1 \
  --input "${TMPDIR:-/tmp}/quindrel-bad-input.txt"
printf '2 tap no/such/object\n' > "${TMPDIR:-/tmp}/quindrel-bad-input.txt"
check "script command refused at run time" 1 "input script: .*quindrel-bad-input.txt:1: frame 2: " -- \
  --scene 0 --frames 5 --input "${TMPDIR:-/tmp}/quindrel-bad-input.txt"
rm -f "${TMPDIR:-/tmp}/quindrel-bad-input.txt"
lines="$("$bin" --root "$root" --scene 0 --frames 5 --trace - --scene tests/hosts/headless/fixtures/still.json --watch marker | grep -c '"event":"watch"')"
[ "$lines" -eq 5 ] && echo "ok   watch every frame" || { echo "FAIL watch: $lines lines"; fail=1; }
# A store that refuses every change: the game goes on with the changes in memory and the player
# sees the toast once. Read-only for root too where the file system lets chattr make it immutable.
store="$XDG_DATA_HOME/refusing.db"
"$bin" --root "$root" --scene 1 --frames 1 --settings "$store" >/dev/null 2>&1
if [ "$(id -u)" -eq 0 ]; then chattr +i "$store" 2>/dev/null; else chmod 444 "$store"; fi
if ! ( : >>"$store" ) 2>/dev/null; then
  script="$XDG_DATA_HOME/options.txt"
  printf '20 click Canvas/options\n60 click Canvas/menu/Smoke\n80 click Canvas/menu/Vibration\n' > "$script"
  trace="$("$bin" --root "$root" --scene 1 --frames 100 --settings "$store" --input "$script" --trace - 2>/dev/null)"
  toasts="$(grep -c '"text":"Options cannot be kept"' <<<"$trace")"
  settings="$(grep -c '"event":"setting"' <<<"$trace")"
  [ "$toasts" -eq 1 ] && [ "$settings" -eq 2 ] && echo "ok   a refused change shows the toast once" ||
    { echo "FAIL refused change: $toasts toasts, $settings settings"; fail=1; }
  chattr -i "$store" 2>/dev/null
else
  echo "skip a refused change: the store cannot be made read-only here"
fi
exit $fail
