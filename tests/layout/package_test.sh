#!/usr/bin/env bash
# The Debian package of this build, as dpkg and apt see it: named drivlook_<version>_<arch>.deb,
# holding exactly the files of an installed prefix, depending on the libraries and programs
# the viewer loads or runs, installable here (dpkg --dry-run), and free of lintian errors.
#   package_test.sh BUILD_DIR PREFIX VERSION
set -uo pipefail
build=$1
prefix=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/checks.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; echo "0 passed, 1 failed"; exit 1; }
deb=$scratch/drivlook_${version}_$(dpkg --print-architecture).deb

check "cpack writes drivlook_${version}_<arch>.deb" test -f "$deb"

names_field_entries() {
    local field entry
    field=$(dpkg-deb -f "$deb" "$1")
    shift
    for entry in "$@"; do
        grep -Eq "(^|, )$entry( |,|$)" <<<"$field" || { echo "$entry missing from: $field"; return 1; }
    done
}
check "it depends on Qt, the codecs, Leaflet and dosfstools" names_field_entries Depends \
    libqt6widgets6 libqt6webenginewidgets6 libqt6multimedia6 libqt6printsupport6 \
    libqt6network6 libxvidcore4 libturbojpeg0 libjs-leaflet dosfstools
check "it recommends udisks2" names_field_entries Recommends udisks2

same_files_as_prefix() {
    diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort) \
        <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
}
check "it holds the files of an installed prefix" same_files_as_prefix
stripped() {
    local program
    dpkg-deb -x "$deb" "$scratch/root" || return 1
    for program in "$scratch"/root/usr/bin/*; do
        ! readelf -S "$program" | grep '\.symtab' >/dev/null || { echo "$program"; return 1; }
    done
}
check "its programs are stripped" stripped
if [ "$(id -u)" -eq 0 ]; then
    check "dpkg would install it here" dpkg --dry-run -i "$deb"
else
    echo "not root: dpkg --dry-run not run"
fi
# The test command installs lintian: without it the lint is a failure, not a silent skip.
check "lintian is installed" command -v lintian
if command -v lintian >/dev/null; then
    check "lintian reports no errors" lintian --fail-on error "$deb"
    # Every binary is built hardened: lintian names each missing protection with a tag.
    lintian --display-info --tags hardening-no-fortify-functions,hardening-no-relro,hardening-no-bindnow,hardening-no-pie \
        "$deb" >"$scratch/hardening.log" 2>&1
    check "lintian finds no missing hardening" bash -c "! grep hardening- '$scratch/hardening.log'"
fi

checks_summary
