#!/usr/bin/env bash
# ./run as a new user meets it, in a scratch HOME on a virtual display: the
# first run, the port taken by another program, the data folder removed, a
# second run while the server runs, a server set up by an older ./run, and a
# settings file that names another server. Each run builds only the program
# and ends with its window open; the program is then closed by its pid.
set -euo pipefail
top="$TARVIX_SOURCE_DIR"

if [ -z "${TARVIX_RUN_TEST_DISPLAY:-}" ]; then
  export TARVIX_RUN_TEST_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM XDG_DATA_HOME XDG_CONFIG_HOME
. "$top/scripts/mariadb.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-run-test.XXXXXX")
export HOME="$scratch/home"
mkdir -p "$HOME"
data="$HOME/.local/share/tarvix"
config="$HOME/.config/tarvix/tarvix.ini"
program="$(readlink -f "$TARVIX_BINARY_DIR/src/tarvix")"
started=()

cleanup() {
  local p
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  tarvix_db_stop "$data/db"
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$scratch/out" ] && sed 's/^/  run: /' "$scratch/out" >&2
  exit 1
}

setting() { sed -n "s/^$1=//p" "$config" | head -n 1; }

# ./run builds the program and what it runs with, never the tests: the
# build's "Built target" lines name nothing else.
expect_only_program_built() {
  grep -q "Built target tarvix\$" "$scratch/out" || fail "./run did not build the program"
  local others
  others=$(sed -n 's/^.*Built target \(.*\)$/\1/p' "$scratch/out" |
    grep -vxE 'tarvix|tarvix-initdb|tarvix_core|tarvix_webengine|.*_autogen(_timestamp_deps)?' || true)
  [ -z "$others" ] || fail "./run built more than the program: $(echo $others)"
}

# Starts ./run, waits until the program's window shows, closes the program.
launch() {
  "$top/run" >"$scratch/out" 2>&1 &
  local pid=$! i
  started+=("$pid")
  for i in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || fail "./run ended without opening the program"
    # ./run hands its process over to the program (exec).
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] &&
       xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      expect_only_program_built
      return 0
    fi
    sleep 0.5
  done
  fail "no window within five minutes"
}

# The settings file is the local server's and its account works.
expect_working_local_server() {
  grep -q '^local=true$' "$config" || fail "settings file not marked as local"
  [ "$(setting port)" = "$(cat "$data/port")" ] || fail "settings port $(setting port) is not $(cat "$data/port")"
  tarvix_db_running "$data/db" || fail "local server not running"
  local n
  n=$(mariadb --no-defaults -h127.0.0.1 -P"$(setting port)" -u"$(setting account)" -p"$(setting password)" \
        --batch --skip-column-names "$(setting name)" -e "select count(*) from zvk_yhb where yhm='admin'") ||
    fail "the settings' account cannot reach the database"
  [ "$n" = 1 ] || fail "no admin account"
}

printed_admin_password() { sed -n 's/^ *password: *//p' "$scratch/out"; }

echo "== first run"
launch
expect_working_local_server
[ -n "$(printed_admin_password)" ] || fail "first run printed no password for admin"
[ "$(stat -c %a "$config")" = 600 ] || fail "settings file readable by others"

echo "== port taken by another program"
tarvix_db_stop "$data/db"
old_port=$(cat "$data/port")
python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); time.sleep(900)' "$old_port" &
holder=$!
started+=("$holder")
for i in $(seq 1 100); do tarvix_port_taken "$old_port" && break; sleep 0.3; done
tarvix_port_taken "$old_port" || fail "could not occupy port $old_port"
launch
kill "$holder"
[ "$(cat "$data/port")" != "$old_port" ] || fail "still on the taken port"
grep -q "Port $old_port is taken" "$scratch/out" || fail "the move to another port was not announced"
expect_working_local_server

echo "== data folder removed"
tarvix_db_stop "$data/db"
rm -rf "$data"
launch
expect_working_local_server
[ -n "$(printed_admin_password)" ] || fail "the new database's admin password was not printed"

echo "== second run, server still running"
pid_before=$(cat "$data/db/run/mysqld.pid")
launch
expect_working_local_server
[ "$(cat "$data/db/run/mysqld.pid")" = "$pid_before" ] || fail "server restarted"
[ -z "$(printed_admin_password)" ] || fail "a second admin password was printed"

echo "== server and settings of an older ./run"
tarvix_db_stop "$data/db"
rm -rf "$data/db"
mkdir -p "$data/db" "$scratch/install-tmp"
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--user=root)
# Temporary files of its own: servers the other tests start clear /tmp's.
mariadb-install-db --no-defaults --datadir="$data/db/data" --tmpdir="$scratch/install-tmp" "${as_root[@]}" \
  --auth-root-authentication-method=normal --skip-test-db >"$scratch/install.log" 2>&1 || fail "old-style install"
# The unmarked file an older ./run wrote.
sed -i '/^local=true$/d' "$config"
launch
grep -q '^local=true$' "$config" || fail "the older settings file was not taken over"
expect_working_local_server
TARVIX_DB_ADMIN=$(tarvix_db_admin)
left=$(tarvix_db_sql "$data/db" <<<"select count(*) from mysql.user where (User='root' and Host<>'localhost') or User=''")
[ "$left" = 0 ] || fail "root entries over TCP left: $left"
if mariadb --no-defaults -h127.0.0.1 -P"$(setting port)" -uroot -e "select 1" >/dev/null 2>&1; then
  fail "root still logs in over TCP without a password"
fi

echo "== settings of another server are left alone"
tarvix_db_stop "$data/db"
cat >"$config" <<EOF
[database]
server=192.0.2.10
port=3306
account=school
password=secret
name=tarvix
EOF
cp "$config" "$scratch/other.ini"
launch
cmp -s "$config" "$scratch/other.ini" || fail "the settings file of another server was changed"
if tarvix_db_running "$data/db"; then fail "a local server was started for another server's settings"; fi

echo "all ./run cases passed"
