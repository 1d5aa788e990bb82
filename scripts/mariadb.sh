# A private MariaDB server: its own data folder, socket and port on 127.0.0.1,
# GBK by default. Sourced by ./run and ./test.

# The server's administrative account: the operating-system user who owns
# the server, reaching it only through the socket (unix_socket), never over
# TCP and never with a password.
tarvix_db_admin() {
  local who
  who=$(id -un)
  case "$who" in
    *[!A-Za-z0-9_.-]*|"") echo "tarvix: unusual user name '$who'" >&2; return 1 ;;
  esac
  echo "$who"
}

# Further server options (an array) for the next tarvix_db_start.
TARVIX_DB_OPTIONS=()

# Options of every server the tests start: a table without a primary key is
# refused, as a cluster refuses it, so no test's own table can lack one.
TARVIX_TEST_DB_OPTIONS=(--innodb-force-primary-key=1)

# tarvix_db_start DIR PORT: initialises DIR on first use, starts the server
# when it is not running and makes sure its accounts are hardened. Sets
# TARVIX_DB_SOCKET and TARVIX_DB_ADMIN. Fails at once, with the end of the
# server's error log, when the server ends while starting (its port taken).
# Its temporary files, the installation's too, go to DIR/tmp: a server
# removes every "#sql" file of its temporary folder as it starts, so servers
# sharing /tmp would delete the files of one another's temporary tables
# while queries use them.
tarvix_db_start() {
  local dir="$1" port="$2"
  TARVIX_DB_ADMIN=$(tarvix_db_admin) || return 1
  mkdir -p "$dir/run" "$dir/tmp"
  # The socket's folder is the owner's alone: no other local user reaches
  # the socket at all.
  chmod 700 "$dir" "$dir/run" "$dir/tmp"
  TARVIX_DB_SOCKET="$dir/run/mysqld.sock"
  if tarvix_db_running "$dir"; then
    tarvix_db_harden "$dir"
    return
  fi
  local as_root=()
  [ "$(id -u)" -eq 0 ] && as_root=(--user=root)
  if [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" "${as_root[@]}" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$TARVIX_DB_ADMIN" \
      --skip-test-db >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2; return 1; }
  fi
  : >"$dir/error.log"
  mariadbd --no-defaults --datadir="$dir/data" --socket="$TARVIX_DB_SOCKET" \
    --pid-file="$dir/run/mysqld.pid" --port="$port" --bind-address="${TARVIX_DB_BIND:-127.0.0.1}" "${as_root[@]}" \
    --tmpdir="$dir/tmp" \
    --skip-log-bin --log-error="$dir/error.log" \
    --character-set-server=gbk --collation-server=gbk_chinese_ci \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --max-connections=300 \
    "${TARVIX_DB_OPTIONS[@]}" >/dev/null 2>&1 &
  local pid=$! i
  for i in $(seq 1 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "The database server stopped while starting (port $port). The end of $dir/error.log:" >&2
      tail -n 8 "$dir/error.log" >&2
      return 1
    fi
    if [ -S "$TARVIX_DB_SOCKET" ] && mariadb-admin --no-defaults --socket="$TARVIX_DB_SOCKET" \
         -u"$TARVIX_DB_ADMIN" ping >/dev/null 2>&1; then
      tarvix_db_harden "$dir"
      return
    fi
    sleep 0.1
  done
  echo "The database server did not start within two minutes; see $dir/error.log" >&2
  return 1
}

# tarvix_db_running DIR: true while the server of DIR runs.
tarvix_db_running() {
  [ -f "$1/run/mysqld.pid" ] && kill -0 "$(cat "$1/run/mysqld.pid")" 2>/dev/null
}

# tarvix_db_sql DIR: runs the SQL on standard input as the administrative
# account, through the socket.
tarvix_db_sql() {
  mariadb --no-defaults --socket="$1/run/mysqld.sock" -u"$TARVIX_DB_ADMIN" --batch --skip-column-names
}

# tarvix_db_harden DIR: root and the owner's account reach the server only
# through the socket; every other root entry and every anonymous account is
# dropped. Also mends servers set up before this was done (root without a
# password, also over TCP). Idempotent.
tarvix_db_harden() {
  local dir="$1" socket="$1/run/mysqld.sock" login="$TARVIX_DB_ADMIN" sql
  if ! mariadb --no-defaults --socket="$socket" -u"$login" -e "select 1" >/dev/null 2>&1; then
    # An older installation: root without a password.
    login=root
    mariadb --no-defaults --socket="$socket" -uroot -e "select 1" >/dev/null 2>&1 || {
      echo "Cannot reach the database server of $dir as '$TARVIX_DB_ADMIN' through its socket." >&2
      return 1; }
  fi
  sql="ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket;"
  if [ "$TARVIX_DB_ADMIN" != root ]; then
    sql="$sql
CREATE USER IF NOT EXISTS '$TARVIX_DB_ADMIN'@'localhost' IDENTIFIED VIA unix_socket;
ALTER USER '$TARVIX_DB_ADMIN'@'localhost' IDENTIFIED VIA unix_socket;
GRANT ALL PRIVILEGES ON *.* TO '$TARVIX_DB_ADMIN'@'localhost' WITH GRANT OPTION;"
  fi
  # The statements for the other root entries come from the server itself,
  # each name quoted by it.
  sql="$sql
$(mariadb --no-defaults --socket="$socket" -u"$login" --batch --skip-column-names -e \
  "SELECT CONCAT('DROP USER ', QUOTE(User), '@', QUOTE(Host), ';') FROM mysql.user
   WHERE (User='root' AND Host<>'localhost') OR User=''")"
  mariadb --no-defaults --socket="$socket" -u"$login" -e "$sql" || {
    echo "Could not harden the accounts of the database server in $dir." >&2; return 1; }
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

# tarvix_port_taken PORT: true when another program listens on PORT.
tarvix_port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# tarvix_test_certificates DIR: a throwaway CA that signs a certificate for
# 127.0.0.2 and "localhost", and a second CA that signs nothing of this
# server, for the tests of encrypted connections.
tarvix_test_certificates() {
  local dir="$1"
  mkdir -p "$dir"
  (
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarvix test CA" \
      -keyout ca-key.pem -out ca.pem
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Unrelated CA" \
      -keyout wrong-ca-key.pem -out wrong-ca.pem
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.2" -keyout server-key.pem -out server.csr
    printf 'subjectAltName=IP:127.0.0.2,DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 \
      -extfile server.ext -out server-cert.pem
  ) >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log" >&2; return 1; }
}

# tarvix_scratch_server SCRATCH: starts a throwaway server in SCRATCH/db on a
# free port with an application account limited to the t_% databases, and
# exports what the test and benchmark programs read to reach it. The server
# also listens on 127.0.0.2 with TLS, which the client treats as remote.
tarvix_scratch_server() {
  local scratch="$1" port app_password
  port=$(tarvix_free_port)
  tarvix_test_certificates "$scratch/tls"
  TARVIX_DB_OPTIONS=(--ssl-ca="$scratch/tls/ca.pem" --ssl-cert="$scratch/tls/server-cert.pem"
                     --ssl-key="$scratch/tls/server-key.pem" "${TARVIX_TEST_DB_OPTIONS[@]}")
  TARVIX_DB_BIND=127.0.0.1,127.0.0.2 tarvix_db_start "$scratch/db" "$port"
  TARVIX_DB_OPTIONS=()
  # Every program makes its own database named t_<name>; the application
  # account may only read and write rows in them.
  app_password=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 20)
  tarvix_db_sql "$scratch/db" <<SQL
CREATE USER IF NOT EXISTS 'tarvix_app'@'127.0.0.1' IDENTIFIED BY '$app_password';
CREATE USER IF NOT EXISTS 'tarvix_app'@'localhost' IDENTIFIED BY '$app_password';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`t\\_%\`.* TO 'tarvix_app'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`t\\_%\`.* TO 'tarvix_app'@'localhost';
SQL
  export TARVIX_TEST_SOCKET="$TARVIX_DB_SOCKET" TARVIX_TEST_PORT="$port" TARVIX_TEST_ADMIN_USER="$TARVIX_DB_ADMIN"
  export TARVIX_TEST_APP_USER=tarvix_app TARVIX_TEST_APP_PASSWORD="$app_password"
  export TARVIX_TEST_SERVER_PID="$(cat "$scratch/db/run/mysqld.pid")"
  export TARVIX_TEST_TLS_CA="$scratch/tls/ca.pem" TARVIX_TEST_TLS_WRONG_CA="$scratch/tls/wrong-ca.pem"
}
