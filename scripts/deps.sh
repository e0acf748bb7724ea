# Installs the Debian packages the build and the tests need, when they are missing.
# Sourced by scripts/run and scripts/test.
vt_install_deps() {
  local packages="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgtest-dev fonts-dejavu-core qt6-charts-dev libqt6opengl6-dev srecord python3-dbfread qt6-translations-l10n poppler-utils desktop-file-utils appstream dpkg-dev $*"
  local missing=""
  for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
