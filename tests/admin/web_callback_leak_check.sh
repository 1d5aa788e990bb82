#!/usr/bin/env bash
# Under the sanitizers, with the project's own options and suppressions: a
# block leaked in a handler that the web engine calls (the web site page's
# load-finished signal) is reported when the program ends. The suppressions
# name what of a library leaks, never a whole library that calls back into
# our code: such a line would hide this leak too, as the leak's stack runs
# through the engine. Usage: web_callback_leak_check.sh PROBE
set -euo pipefail
top="$TARVIX_SOURCE_DIR"
probe="$1"
. "$top/scripts/deps.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-leak-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  probe: /' "$scratch/out" >&2
  for f in "$scratch"/reports/report.*; do [ -e "$f" ] && sed 's/^/  report: /' "$f" >&2; done
  exit 1
}

# As ./test sets them, with the reports in a folder of this test's own.
export TARVIX_SANITIZE=1 TARVIX_SANITIZER_REPORTS="$scratch/reports"
tarvix_sanitizer_options "$top"
# As where the tests show a web site (tests/CMakeLists.txt).
export ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0"
export QT_QPA_PLATFORM=offscreen

status=0
"$probe" >"$scratch/out" 2>&1 || status=$?
grep -q "^leaked 7777 bytes in the load-finished handler (page shown)$" "$scratch/out" ||
  fail "the handler did not run on a page shown"
[ "$status" -ne 0 ] || fail "the probe ended well although it leaked"

reports=("$scratch"/reports/report.*)
[ -e "${reports[0]}" ] || fail "no sanitizer report (exit status $status)"
[ ${#reports[@]} -eq 1 ] || fail "${#reports[@]} reports, one expected"
grep -q "ERROR: LeakSanitizer: detected memory leaks" "${reports[0]}" || fail "no leak report"
# The leak's own entry: its size, the function that made it, and below it the
# engine, which the leak was reached from.
entry=$(awk '/^Direct leak of 7777 byte\(s\) in 1 object\(s\)/ { on = 1 } on && /^$/ { exit } on' "${reports[0]}")
[ -n "$entry" ] || fail "the leaked block is not reported"
grep -qE "^ *#[0-9]+ .* in .*leakFromLoadFinished" <<<"$entry" || fail "the report does not name the function that leaked"
grep -q "libQt6WebEngineCore\.so" <<<"$entry" || fail "the leak's stack does not run through the engine"
# And it is the only one: what the engine and the libraries leak of their own
# is left out.
grep -q "SUMMARY: AddressSanitizer: 7777 byte(s) leaked in 1 allocation(s)" "${reports[0]}" ||
  fail "other leaks reported beside the one made on purpose"
echo "reported:"
echo "$entry"
