#!/usr/bin/env bash
# What a desktop and a shell make of an installed prefix: the desktop entry and the
# AppStream metadata validate and point at what is installed, every icon size is a PNG of
# that size, the manual pages render without warnings, and bash completes drivlook-cli's
# subcommands and options from the installed program.
#   installed_files_test.sh PREFIX
set -uo pipefail
prefix=$1
app=org.drivlook.Drivlook
source "$(dirname "$0")/checks.sh"

desktop=$prefix/share/applications/$app.desktop
metainfo=$prefix/share/metainfo/$app.metainfo.xml
entry() { sed -n "s/^$1=//p" "$desktop" | head -1; }

check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
check "appstreamcli validate accepts the metadata" appstreamcli validate --no-net "$metainfo"
check "the metadata launches the desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
check "the entry's program is installed" test -x "$prefix/bin/$(entry Exec | cut -d' ' -f1)"
check "the entry's icon is installed" test "$(entry Icon)" = "$app"

icon_size_is() {
    local file=$prefix/share/icons/hicolor/$1x$1/apps/$app.png
    [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    # The PNG header's width and height, big-endian, at bytes 16..23.
    [ "$(od -An -j16 -N8 -tu1 "$file" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')" = "$1 $1" ]
}
for size in 16 22 24 32 48 64 128 256; do
    check "the ${size}x${size} icon is a PNG of that size" icon_size_is "$size"
done
check "the scalable icon is an SVG" grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$app.svg"

page_renders() {
    local page=$prefix/share/man/man1/$1.1.gz warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || return 1
    [ -z "$warnings" ] || { echo "$warnings"; return 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -- "$2" >/dev/null
}
check "man drivlook renders with its options" page_renders drivlook --screenshot
check "man drivlook-cli renders with its subcommands" page_renders drivlook-cli "serve-map"

# Completes the words of a command line as bash does at the end of the line.
complete_line() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/share/bash-completion/completions/drivlook-cli"
        PATH=$1/bin:$PATH
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        read -ra COMP_WORDS <<<"$COMP_LINE"
        [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _drivlook_cli
        printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix" "$1"
}
# grep reads every candidate: with -q it could stop at the first match and, under pipefail,
# the writer's broken pipe would fail the check.
completes() { complete_line "$1" | grep -x -- "$2" >/dev/null; }
check "bash completes a subcommand" completes "drivlook-cli serve-" serve-map
check "bash completes a subcommand's option" completes "drivlook-cli serve-map --map" --map-type
check "bash completes after --program-folder" \
    completes "drivlook-cli --program-folder $prefix/share/drivlook ma" make-sample-card

checks_summary
