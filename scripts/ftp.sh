# A throwaway FTP server for the tests: vsftpd on 127.0.0.1 with a free port,
# run as the launching user with a configuration in the scratch folder. Only
# "anonymous" with a random password logs in; it may upload into
# wwwroot/image/ below its root. Sourced by ./test.

# tarvix_ftp_start DIR: starts the server in DIR and exports
# TARVIX_TEST_FTP_PORT, _ACCOUNT, _PASSWORD, _ROOT and _PID.
tarvix_ftp_start() {
  local dir="$1" port user password i
  user=$(id -un)
  port=$(tarvix_free_port)
  password=$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 20)
  mkdir -p "$dir/root/wwwroot/image" "$dir/empty"
  chmod 755 "$dir/root" "$dir/root/wwwroot"
  chmod 700 "$dir/empty"
  printf '%s\n' "$password" >"$dir/passwords"
  chmod 600 "$dir/passwords"
  cat >"$dir/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
run_as_launching_user=YES
anonymous_enable=YES
local_enable=NO
secure_email_list_enable=YES
email_password_file=$dir/passwords
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_mkdir_write_enable=NO
anon_world_readable_only=NO
anon_root=$dir/root
ftp_username=$user
nopriv_user=$user
secure_chroot_dir=$dir/empty
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=0
pasv_max_port=0
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
xferlog_enable=NO
vsftpd_log_file=$dir/vsftpd.log
CONF
  /usr/sbin/vsftpd "$dir/vsftpd.conf" >"$dir/stdout.log" 2>&1 &
  local pid=$!
  for i in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "The FTP server stopped while starting:" >&2
      cat "$dir/stdout.log" >&2
      return 1
    fi
    tarvix_port_taken "$port" && break
    sleep 0.1
  done
  tarvix_port_taken "$port" || { echo "The FTP server did not answer on port $port." >&2; return 1; }
  echo "$pid" >"$dir/vsftpd.pid"
  export TARVIX_TEST_FTP_PORT="$port" TARVIX_TEST_FTP_ACCOUNT=anonymous TARVIX_TEST_FTP_PASSWORD="$password"
  export TARVIX_TEST_FTP_ROOT="$dir/root" TARVIX_TEST_FTP_PID="$pid"
}

# tarvix_ftp_stop DIR: stops the server started in DIR, by its process id.
tarvix_ftp_stop() {
  local pidfile="$1/vsftpd.pid" pid i
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  return 0
}
