#!/usr/bin/env bash
# run_test_part.sh PROGRAM --rest FUNCTION...: runs every test function of
# the QtTest program but those named, which other parts of it run.
set -euo pipefail
program=$1
[ "${2:-}" = --rest ] || { echo "usage: $0 PROGRAM --rest FUNCTION..." >&2; exit 2; }
shift 2
declare -A named=()
for f in "$@"; do named[$f]=1; done
rest=()
while IFS= read -r line; do
  f=${line%"()"}
  [ -n "$f" ] && [ -z "${named[$f]:-}" ] && rest+=("$f")
done < <("$program" -functions)
if [ ${#rest[@]} -eq 0 ]; then
  echo "$program: no test function is left for this part" >&2
  exit 1
fi
exec "$program" "${rest[@]}"
