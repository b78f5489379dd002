# Shared by the scripts: installs what is missing, once, on Debian 12.
set -euo pipefail

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
REQUIRED_PACKAGES=(
    qtbase5-dev libqt5svg5-dev libqt5serialport5-dev qttools5-dev-tools
    libquazip1-qt5-dev zlib1g-dev qt5-image-formats-plugins xvfb xauth fonts-dejavu-core
    cmake g++ make
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root or sudo: $*" >&2
        exit 1
    fi
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

ensure_packages() {
    local missing=()
    local package
    for package in "${REQUIRED_PACKAGES[@]}" "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

build_jobs() {
    if [ -n "${JOBS:-}" ]; then echo "$JOBS"; return; fi
    nproc 2>/dev/null || echo 2
}
