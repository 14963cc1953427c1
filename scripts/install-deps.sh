#!/bin/sh
# Installs everything the program and its tests need. Safe to run again:
# only packages that are missing are fetched.
set -eu

PACKAGES="build-essential cmake pkg-config
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6printsupport6
qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
libsqlite3-dev sqlite3 libpq-dev libxlsxwriter-dev libsodium-dev libjpeg-dev
googletest libgtest-dev
postgresql postgresql-client
xvfb xauth fonts-noto-cjk poppler-utils unzip python3"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
