# Installs the Debian packages the build, the program and the tests need.
# Sourced by ./run and ./test; installs only what is missing.

TARVIX_BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev libmariadb-dev libcurl4-openssl-dev libsodium-dev"
TARVIX_RUNTIME_PACKAGES="fonts-wqy-zenhei qt6-translations-l10n mariadb-server mariadb-client"
TARVIX_TEST_PACKAGES="xvfb xauth poppler-utils gnumeric mdbtools vsftpd"

tarvix_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tarvix_build() {
  local top="$1"
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" -j "$jobs"
}
