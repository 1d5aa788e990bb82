# A private MariaDB server: its own data folder, socket and port on 127.0.0.1,
# GBK by default. Sourced by ./run and ./test.

# tarvix_db_start DIR PORT: initialises DIR on first use and starts the
# server when it is not running. Sets TARVIX_DB_SOCKET.
tarvix_db_start() {
  local dir="$1" port="$2"
  mkdir -p "$dir/run"
  TARVIX_DB_SOCKET="$dir/run/mysqld.sock"
  if [ -f "$dir/run/mysqld.pid" ] && kill -0 "$(cat "$dir/run/mysqld.pid")" 2>/dev/null; then
    return 0
  fi
  local as_root=()
  [ "$(id -u)" -eq 0 ] && as_root=(--user=root)
  if [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$dir/data" "${as_root[@]}" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2; return 1; }
  fi
  mariadbd --no-defaults --datadir="$dir/data" --socket="$TARVIX_DB_SOCKET" \
    --pid-file="$dir/run/mysqld.pid" --port="$port" --bind-address=127.0.0.1 "${as_root[@]}" \
    --skip-log-bin --log-error="$dir/error.log" \
    --character-set-server=gbk --collation-server=gbk_chinese_ci \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --max-connections=300 \
    >/dev/null 2>&1 &
  local i
  for i in $(seq 1 300); do
    mariadb-admin --no-defaults --socket="$TARVIX_DB_SOCKET" -uroot ping >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "The database server did not start; see $dir/error.log" >&2
  return 1
}

# tarvix_db_stop DIR: stops the server started in DIR, by its process id.
tarvix_db_stop() {
  local pidfile="$1/run/mysqld.pid" pid i
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  return 0
}

# A free TCP port on 127.0.0.1.
tarvix_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null \
    || echo $(( 20000 + RANDOM % 20000 ))
}

# tarvix_scratch_server SCRATCH: starts a throwaway server in SCRATCH/db on a
# free port with an application account limited to the t_% databases, and
# exports what the test and benchmark programs read to reach it.
tarvix_scratch_server() {
  local scratch="$1" port app_password
  port=$(tarvix_free_port)
  tarvix_db_start "$scratch/db" "$port"
  # Every program makes its own database named t_<name>; the application
  # account may only read and write rows in them.
  app_password=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 20)
  mariadb --no-defaults --socket="$TARVIX_DB_SOCKET" -uroot <<SQL
CREATE USER IF NOT EXISTS 'tarvix_app'@'127.0.0.1' IDENTIFIED BY '$app_password';
CREATE USER IF NOT EXISTS 'tarvix_app'@'localhost' IDENTIFIED BY '$app_password';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`t\\_%\`.* TO 'tarvix_app'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`t\\_%\`.* TO 'tarvix_app'@'localhost';
SQL
  export TARVIX_TEST_SOCKET="$TARVIX_DB_SOCKET" TARVIX_TEST_PORT="$port"
  export TARVIX_TEST_APP_USER=tarvix_app TARVIX_TEST_APP_PASSWORD="$app_password"
}
