# Installs the Debian packages the build, the program and the tests need.
# Sourced by ./run and ./test; installs only what is missing.

TARVIX_BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-webengine-dev libmariadb-dev libcurl4-openssl-dev libsodium-dev"
TARVIX_RUNTIME_PACKAGES="fonts-wqy-zenhei qt6-translations-l10n libqt6webenginewidgets6 libqt6webenginecore6-bin mariadb-server mariadb-client python3-minimal"
TARVIX_TEST_PACKAGES="xvfb xauth xdotool poppler-utils gnumeric mdbtools vsftpd openssl"

tarvix_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  tarvix_apt $sudo update -qq
  tarvix_apt $sudo install -y -qq --no-install-recommends "${missing[@]}"
}

# tarvix_apt [sudo] ARGS...: apt-get, waiting up to five minutes while
# another package installation holds the package lock.
tarvix_apt() {
  local sudo=() waited=0 out rc
  local limit="${TARVIX_APT_LOCK_WAIT:-300}" step="${TARVIX_APT_LOCK_STEP:-5}"
  [ "$1" = sudo ] && { sudo=(sudo); shift; }
  out=$(mktemp)
  while :; do
    rc=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$step" "$@" 2>"$out" || rc=$?
    if [ "$rc" -ne 0 ] && grep -qiE "could not get lock|unable to acquire|lock-frontend|is another process using it" "$out"; then
      if [ "$waited" -ge "$limit" ]; then
        cat "$out" >&2; rm -f "$out"
        echo "tarvix: another package installation held the package lock for $limit s; run this again when it is done." >&2
        return 1
      fi
      [ "$waited" -eq 0 ] && echo "Waiting for another package installation to finish..." >&2
      sleep "$step"; waited=$((waited + step))
      continue
    fi
    cat "$out" >&2; rm -f "$out"
    return "$rc"
  done
}

# With TARVIX_SANITIZE=1, ./run and ./test build everything with
# AddressSanitizer and UndefinedBehaviorSanitizer into a folder of their own,
# and the programs they start stop at the first report.

# tarvix_build_dir TOP: the build folder, TOP/build or TOP/build-sanitize.
tarvix_build_dir() {
  if [ "${TARVIX_SANITIZE:-0}" = 1 ]; then echo "$1/build-sanitize"; else echo "$1/build"; fi
}

# tarvix_sanitizer_options TOP: with TARVIX_SANITIZE=1, the sanitizers'
# options for the programs started from here on: every report ends the
# program with its stack; reports from libraries alone are suppressed, each
# for the reason its file under scripts/sanitizers/ gives. When
# TARVIX_SANITIZER_REPORTS names a folder, memory errors and leaks are
# reported in files there (tarvix_sanitizer_reports) rather than on the
# programs' error output, which a test may swallow; undefined behaviour is
# reported on the error output whatever its runtime is told. A leak report
# lists the address of each block leaked, by which the web engine module
# adds the stack of a block whose kept stack misses the code of ours that
# asked for it (src/webengine/AllocationNotes.cpp).
tarvix_sanitizer_options() {
  [ "${TARVIX_SANITIZE:-0}" = 1 ] || return 0
  local s="$1/scripts/sanitizers" log=""
  if [ -n "${TARVIX_SANITIZER_REPORTS:-}" ]; then
    mkdir -p "$TARVIX_SANITIZER_REPORTS"
    log=":log_path=$TARVIX_SANITIZER_REPORTS/report:log_exe_name=1"
  fi
  export ASAN_OPTIONS="detect_leaks=1:suppressions=$s/asan.supp$log"
  export LSAN_OPTIONS="suppressions=$s/lsan.supp:print_suppressions=0:report_objects=1$log"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$s/ubsan.supp"
}

# tarvix_sanitizer_reports: prints the reports written to
# TARVIX_SANITIZER_REPORTS; false when there are any.
tarvix_sanitizer_reports() {
  local f any=0
  for f in "${TARVIX_SANITIZER_REPORTS:-/nonexistent}"/report.*; do
    [ -e "$f" ] || continue
    any=1
    echo "== sanitizer report ${f##*/}" >&2
    cat "$f" >&2
  done
  [ "$any" = 0 ]
}

# tarvix_build TOP [TARGET...]: configures the build folder and builds the
# targets named, or every target (the tests included) when none is named.
tarvix_build() {
  local top="$1"
  shift
  local jobs targets=() build sanitize=OFF
  jobs=$(nproc 2>/dev/null || echo 2)
  [ $# -gt 0 ] && targets=(--target "$@")
  [ "${TARVIX_SANITIZE:-0}" = 1 ] && sanitize=ON
  build=$(tarvix_build_dir "$top")
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIX_SANITIZE="$sanitize" >/dev/null
  cmake --build "$build" -j "$jobs" "${targets[@]}"
}
