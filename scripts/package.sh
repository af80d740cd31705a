#!/usr/bin/env bash
# Builds the station's Debian package and the plant gateway's with Debian's own tools (debhelper,
# from debian/) and leaves them as build/package/krm-windrel_VERSION_ARCH.deb and
# build/package/krm-windrel-gateway_VERSION_all.deb. Installs what the build needs first; the
# gateway's Node.js modules come from the npm registry, as its lock file pins them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh debhelper dpkg-dev help2man lintian
bash scripts/gateway-setup.sh
dpkg-checkbuilddeps

out=build/package
version=$(dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(KrmWindrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [[ $version != "$project" ]]; then
  echo "package: debian/changelog says $version, CMakeLists.txt says $project; make them one" >&2
  exit 1
fi

mkdir -p "$out"
rm -f "$out"/krm-windrel_*.deb "$out"/krm-windrel-gateway_*.deb
# The Release build in build/release is kept between runs (only what changed is built again);
# debhelper's own state is not, so every run installs and packs afresh.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
dh_clean
debian/rules binary DEB_DESTDIR="$out"
dh_clean
ls "$out"/krm-windrel_"${version}"_*.deb "$out"/krm-windrel-gateway_"${version}"_all.deb
