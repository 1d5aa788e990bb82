#!/usr/bin/env bash
# Two private servers on one machine: a server starting must not remove the
# temporary-table files another server is using (a server clears the "#sql"
# files of its temporary folder as it starts).
set -euo pipefail
. "$TARVIX_SOURCE_DIR/scripts/mariadb.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-tmpdir-test.XXXXXX")
cleanup() { local s; for s in a b c; do tarvix_db_stop "$scratch/$s"; done; rm -rf "$scratch"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tarvix_db_start "$scratch/a" "$(tarvix_free_port)"
socket_a="$TARVIX_DB_SOCKET"
tmp_a=$(mariadb --no-defaults --socket="$socket_a" -u"$TARVIX_DB_ADMIN" -N -e 'select @@tmpdir')
case "$tmp_a" in
  "$scratch/a"/*) ;;
  *) fail "the server keeps its temporary files in $tmp_a, outside its own folder" ;;
esac

# A temporary table of server a's, on disk while its session lasts.
probe="$tmp_a/#sql-probe-$$.MAI"
: >"$probe"

tarvix_db_start "$scratch/b" "$(tarvix_free_port)"
tmp_b=$(mariadb --no-defaults --socket="$TARVIX_DB_SOCKET" -u"$TARVIX_DB_ADMIN" -N -e 'select @@tmpdir')
[ "$tmp_b" != "$tmp_a" ] || fail "both servers keep their temporary files in $tmp_a"
[ -e "$probe" ] || fail "starting a second server removed the first one's temporary file"
rm -f "$probe"
echo "each server keeps its temporary files to itself"

# Neither the installation of a new server nor the server itself uses the
# machine's temporary folder: one that does not exist changes nothing.
TMPDIR="$scratch/no-such-folder" tarvix_db_start "$scratch/c" "$(tarvix_free_port)" ||
  fail "a new server needed the machine's temporary folder"
tarvix_db_stop "$scratch/c"
echo "a new server installs and starts in its own folders"
