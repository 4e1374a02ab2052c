#!/bin/sh
# drivlook-cli loads no Qt Widgets (nor Print Support, which is built on them): the command
# line runs on machines without a desktop. Usage: links_no_widgets.sh PATH-TO-DRIVLOOK-CLI
set -eu
libs=$(ldd "$1")
# The check means something only if ldd listed the program's Qt libraries at all.
echo "$libs" | grep -q 'libQt6Core' || {
    echo "ldd lists no Qt library for $1:"
    echo "$libs"
    exit 1
}
if echo "$libs" | grep -E 'libQt6(Widgets|PrintSupport|OpenGLWidgets|WebEngineWidgets)'; then
    echo "drivlook-cli loads Qt Widgets (above)"
    exit 1
fi
echo "drivlook-cli loads no Qt Widgets"
