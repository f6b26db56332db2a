# SPDX-License-Identifier: Apache-2.0
# Shared set-up of the project's scripts: install what is missing (quietly, only when missing) and
# configure and build the release build in build/.
set -euo pipefail

QORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export QORV_ROOT

# Debian packages the build and the tests need; the third line for the manual pages and the
# Debian package (dpkg-shlibdeps and the hardening flags of dpkg-buildflags, desktop-file-validate,
# lintian, hardening-check of devscripts), the fourth for the install test
# in a minimal Debian root, the fifth for the copybook tests, which pack their records with
# samples/make-copybook-sample.py, the sixth for qorv-dask and its tests on a local Dask cluster,
# the last for the test that loads tables into a PostgreSQL server of its own and into pandas.
QORV_PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev fonts-ipafont-gothic
               clang libclang-rt-14-dev
               groff-base man-db dpkg-dev desktop-file-utils lintian devscripts
               debootstrap
               python3
               python3-distributed python3-pytest
               postgresql python3-pandas)

qorv_missing_packages() {
  local missing=()
  for package in "$@"; do
    # Installed, or installed with a trigger still to run (while another apt is at work).
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qE 'install ok (installed|triggers-)' ||
      missing+=("$package")
  done
  echo "${missing[@]:-}"
}

qorv_ensure_packages() {
  local missing
  missing=$(qorv_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing: $missing" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

qorv_build() {
  cmake -S "$QORV_ROOT" -B "$QORV_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$QORV_ROOT/build" -- -j"$(nproc)"
}
