#!/usr/bin/env bash
# ./run and ./test install packages through tarvix_apt, which waits while
# another installation holds the package lock and then gives up with a
# clear line. A stand-in apt-get on PATH plays the other installation.
set -euo pipefail
. "$TARVIX_SOURCE_DIR/scripts/deps.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-lock-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
# Holds the lock for the first $LOCKED_CALLS calls, then succeeds.
n=$(( $(cat "$CALLS" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$CALLS"
if [ "$n" -le "$LOCKED_CALLS" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
echo "installed: $*"
STUB
chmod +x "$scratch/bin/apt-get"
export PATH="$scratch/bin:$PATH" CALLS="$scratch/calls" TARVIX_APT_LOCK_STEP=1

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== the lock is released while waiting"
export LOCKED_CALLS=2 TARVIX_APT_LOCK_WAIT=30
out=$(tarvix_apt install -y somepackage 2>&1) || fail "gave up although the lock was released: $out"
[ "$(cat "$CALLS")" = 3 ] || fail "expected 3 tries, got $(cat "$CALLS")"
grep -q "Waiting for another package installation" <<<"$out" || fail "no word about waiting: $out"

echo "== the lock stays held"
rm -f "$CALLS"
export LOCKED_CALLS=1000 TARVIX_APT_LOCK_WAIT=3
if out=$(tarvix_apt install -y somepackage 2>&1); then fail "succeeded under a held lock"; fi
grep -q "held the package lock for 3 s" <<<"$out" || fail "no clear line when giving up: $out"

echo "== other failures are not waited on"
rm -f "$CALLS"
cat >"$scratch/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "1" >>"$CALLS"
echo "E: Unable to locate package nosuchpackage" >&2
exit 100
STUB
if tarvix_apt install -y nosuchpackage 2>/dev/null; then fail "a missing package counted as installed"; fi
[ "$(wc -l <"$CALLS")" = 1 ] || fail "retried a failure that was not the lock"
echo "all package lock cases passed"
