#!/usr/bin/env bash
# Installs the built program into a temporary root and checks it as a user would meet it: the files
# in their places, valid desktop entries and AppStream data, and an installed start that keeps the
# user's files in the per-user program directory.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vindaro-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log"
lib=$root/usr/lib/vindaro
for f in kor rules.so webengine.so schema.sql rules.ini vindaro.installed Html/index.html Html/intro.html \
         help/einfuehrung.htm; do
    [ -e "$lib/$f" ] || fail "missing lib/vindaro/$f"
done
[ -e "$build/dist/alarm" ] && { [ -x "$lib/alarm" ] || fail "missing lib/vindaro/alarm"; }
[ -e "$lib/db.sqlite" ] && fail "a database was installed"
for f in bin/vindaro bin/klaxira; do [ -x "$root/usr/$f" ] || fail "missing $f"; done
for f in applications/de.norviksoft.Vindaro.desktop applications/de.norviksoft.Klaxira.desktop \
         metainfo/de.norviksoft.Vindaro.metainfo.xml icons/hicolor/scalable/apps/vindaro.svg \
         icons/hicolor/scalable/apps/klaxira.svg icons/hicolor/48x48/apps/vindaro.png icons/hicolor/48x48/apps/klaxira.png; do
    [ -e "$root/usr/share/$f" ] || fail "missing share/$f"
done
for f in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$f" || fail "desktop entry $f"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/de.norviksoft.Vindaro.metainfo.xml" || fail "metainfo"

# Started through its launcher with a fresh home: the per-user directory is made, the window shows
# and the program ends cleanly.
home=$work/home
mkdir -p "$home/.local/share/Vindaro"
user=$home/.local/share/Vindaro
printf '[Main]\nLastUpdateCheck=99999\nCheckUpdateDays=0\n' > "$user/kor.ini"
# A clean environment, but a sanitizer build keeps its options so a report fails this test too.
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    if [ -n "${!v:-}" ]; then keep+=("$v=${!v}"); fi
done
start() {
    env -i "${keep[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_DISABLE_SANDBOX=1 VINDARO_DRY_CLOCK=1 VINDARO_EXIT_AFTER_SHOW=1 TZ=Europe/Berlin \
        timeout 60 "$root/usr/bin/vindaro" > "$work/kor.log" 2>&1
}
start || fail "first installed start (exit $?): $(cat "$work/kor.log")"
[ -f "$user/db.sqlite" ] || fail "no per-user database"
[ "$(stat -c %a "$user/db.sqlite" 2>/dev/null)" = 600 ] || fail "database mode $(stat -c %a "$user/db.sqlite" 2>/dev/null)"
[ -f "$user/rules.so" ] && [ -f "$user/rules.ini" ] || fail "no per-user module copy"
[ -e "$lib/kor.ini" ] && fail "kor.ini written into the installed folder"

sqlite3 "$user/db.sqlite" "INSERT INTO Articles(id, title) VALUES (1234567890, 'Peter''s \"Lampe\"')" ||
    fail "storing an article"
start || fail "second installed start (exit $?): $(cat "$work/kor.log")"
[ "$(sqlite3 "$user/db.sqlite" "SELECT title FROM Articles WHERE id=1234567890")" = "Peter's \"Lampe\"" ] ||
    fail "the stored article is gone after the second start"

# Klaxira started from there finds the main program's files in the same per-user directory: it
# keeps its alarm.ini there and draws in the colours of the per-user kor.ini. Two watched articles
# end within the hour (after the alarm window): their end times are drawn in BitTimeColor, lime here
# where red is the default.
if [ -x "$lib/alarm" ]; then
    printf '[Main]\nBitTimeColor=clLime\n' >> "$user/kor.ini"
    for id in 2345678901 2345678902; do
        TZ=Europe/Berlin sqlite3 "$user/db.sqlite" "INSERT INTO Articles(id, title, watched, sektion, endtime) VALUES
            ($id, 'Uhr $id', 1, -2, datetime('now', 'localtime', '+40 minutes'))" || fail "storing a watched article"
    done
    env -i "${keep[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin \
        VINDARO_IDLE_RSS_MS=1500 VINDARO_GRAB_WINDOW="$work/alarm.ppm" timeout 60 "$root/usr/bin/klaxira" \
        > "$work/alarm.log" 2>&1 || fail "installed Klaxira start (exit $?): $(cat "$work/alarm.log")"
    [ -e "$lib/alarm.ini" ] && fail "alarm.ini written into the installed folder"
    [ -f "$user/alarm.ini" ] || fail "alarm.ini not written into the per-user folder"
    # Pixels of the window's picture in pure lime (text drawn in it; nothing else there is green).
    lime=$(python3 - "$work/alarm.ppm" <<'PY'
import re
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
header = re.match(rb"P6\s+\d+\s+\d+\s+255\s", data)
if not header:
    print(-1)
    sys.exit()
pixels = data[header.end():]
print(sum(1 for k in range(0, len(pixels) - 2, 3)
          if pixels[k] <= 80 and pixels[k + 1] >= 200 and pixels[k + 2] <= 80))
PY
    ) || lime=-1
    [ "$lime" -ge 20 ] || fail "Klaxira did not draw in the per-user kor.ini's BitTimeColor ($lime lime pixels)"
fi

# The Debian package: its control data names the libraries' packages and the run-time plug-ins.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1) ||
    fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/package/vindaro_*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for dep in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libsqlite3-0 qt6-qpa-plugins libqt6svg6; do
        grep -qE "(^|, )$dep( |,|$)" <<< "$depends" || fail "package does not depend on $dep: $depends"
    done
    contents=$(dpkg-deb -c "$deb")
    grep -q './usr/lib/vindaro/kor$' <<< "$contents" || fail "package lacks usr/lib/vindaro/kor"
else
    fail "no package was made"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "install: all checks passed"
