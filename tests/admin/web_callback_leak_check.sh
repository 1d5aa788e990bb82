#!/usr/bin/env bash
# Under the sanitizers, with the project's own options and suppressions: a
# block leaked in a handler that the web engine calls is reported when the
# program ends, naming the function that leaked it, whichever library
# allocated it. The suppressions name what of a library leaks, never a whole
# library that calls back into our code: such a line would hide these leaks
# too, as their stacks run through the engine. Usage:
# web_callback_leak_check.sh PROBE
set -euo pipefail
top="$TARVIX_SOURCE_DIR"
probe="$1"
. "$top/scripts/deps.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-leak-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The cases: the probe's case (where it leaks), and the function of ours that
# leaks there, which the report must name.
cases=(
  # new[] in a handler of the web site page's load-finished signal.
  "load-finished leakFromLoadFinished"
  # Qt Core's qstrdup() in a handler of the engine page's title-changed
  # signal: Qt Core keeps no frame pointers, so the stack read from them
  # skips the handler and goes on into the engine.
  "title-changed leakFromTitleChanged"
)

# As where the tests show a web site (tests/CMakeLists.txt).
export QT_QPA_PLATFORM=offscreen

# fail MESSAGE: the case in $name failed; shows what its probe printed.
fail() {
  echo "FAIL ($name): $*" >&2
  sed 's/^/  probe: /' "$dir/out" >&2
  for f in "$dir"/reports/report.*; do [ -e "$f" ] && sed 's/^/  report: /' "$f" >&2; done
  exit 1
}

# check_case CASE FUNCTION: runs the probe on CASE, with the options ./test
# sets and the reports in a folder of the case's own.
check_case() {
  local name="$1" leaker="$2" dir="$scratch/$1" status=0 reports entry address note
  mkdir -p "$dir"
  (
    export TARVIX_SANITIZE=1 TARVIX_SANITIZER_REPORTS="$dir/reports"
    tarvix_sanitizer_options "$top"
    export ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0"
    exec "$probe" "$name"
  ) >"$dir/out" 2>&1 || status=$?
  grep -q "^leaked 7777 bytes in the $name handler (page shown)$" "$dir/out" ||
    fail "the handler did not run on a page shown"
  [ "$status" -ne 0 ] || fail "the probe ended well although it leaked"

  reports=("$dir"/reports/report.*)
  [ -e "${reports[0]}" ] || fail "no sanitizer report (exit status $status)"
  [ ${#reports[@]} -eq 1 ] || fail "${#reports[@]} reports, one expected"
  grep -q "ERROR: LeakSanitizer: detected memory leaks" "${reports[0]}" || fail "no leak report"
  # The leak's own entry: its size, the function that made it, and below it
  # the engine, which the leak was reached from.
  entry=$(awk '/^Direct leak of 7777 byte\(s\) in 1 object\(s\)/ { on = 1 } on && /^$/ { exit } on' "${reports[0]}")
  [ -n "$entry" ] || fail "the leaked block is not reported"
  # The function that leaked, named in the entry's stack or, where that stack
  # misses it, in the stack that the web engine module adds for the block at
  # the address listed under the entry.
  address=$(awk '/^Objects leaked above:$/ { on = 1; next } on && / \(7777 bytes\)$/ { print $1; exit }' "${reports[0]}")
  [ -n "$address" ] || fail "the leaked block's address is not listed"
  note=$(awk -v head="Block at $address (7777 bytes) allocated from:" '$0 == head { on = 1 } on && /^$/ { exit } on' "${reports[0]}")
  grep -qE "^ *#[0-9]+ .* in $leaker " <<<"$entry"$'\n'"$note" || fail "the report does not name the function that leaked"
  grep -q "libQt6WebEngineCore\.so" <<<"$entry" || fail "the leak's stack does not run through the engine"
  # And it is the only one: what the engine and the libraries leak of their
  # own is left out.
  grep -q "SUMMARY: AddressSanitizer: 7777 byte(s) leaked in 1 allocation(s)" "${reports[0]}" ||
    fail "other leaks reported beside the one made on purpose"
  echo "$name: reported"
  echo "$entry"
  [ -z "$note" ] || echo "$note"
}

for row in "${cases[@]}"; do
  read -r name leaker <<<"$row"
  check_case "$name" "$leaker"
done
