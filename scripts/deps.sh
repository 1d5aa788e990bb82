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

# tarvix_build TOP [TARGET...]: configures TOP/build and builds the targets
# named, or every target (the tests included) when none is named.
tarvix_build() {
  local top="$1"
  shift
  local jobs targets=()
  jobs=$(nproc 2>/dev/null || echo 2)
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" -j "$jobs" "${targets[@]}"
}
