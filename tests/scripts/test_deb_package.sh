#!/usr/bin/env bash
# The Debian package: built from the finished build with cpack and checked as a well-kept package
# is: lintian --pedantic (no error, no warning: what the package does on purpose is overridden in
# its lintian overrides, with the reason, and justified in the README), its control fields, the
# manual pages in English and Russian (each renders with man, without a groff warning), the
# desktop entry (desktop-file-validate), the AppStream metainfo (appstreamcli validate) and the
# icons. Then it is installed with apt-get (its Depends resolved like any package's), the
# installed program started by an ordinary member of the data group until the database chooser
# shows, and the package removed and purged: the data folder with both database files stays.
# Needs root (or password-less sudo) for apt-get; skipped otherwise, and skipped when a telva
# package is installed already (a real installation is never touched).
# Usage: test_deb_package.sh <build dir>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=lib/program_under_x.sh
source "$here/lib/program_under_x.sh"
own_display "$0" "$@"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "needs root or password-less sudo for apt-get"; exit 77; }
    sudo_cmd=(sudo -n)
fi
for tool in cpack lintian dpkg-shlibdeps xdotool setpriv appstreamcli desktop-file-validate man col; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
if dpkg-query -W -f='${Status}' telva 2>/dev/null | grep -q "installed"; then
    echo "a telva package is installed on this machine: left alone, test skipped"
    exit 77
fi
build="$(cd "$1" && pwd)"
data=/var/lib/sevrin/telva
apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q)

work="$(mktemp -d)"
chmod 755 "$work"
pid=""
data_existed=0
[ -e "$data" ] && data_existed=1
group_existed=0
getent group telva >/dev/null && group_existed=1
installed=0
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ $installed -eq 1 ] && "${apt_get[@]}" purge telva >/dev/null 2>&1
    # What this test made, and only that: a data folder or group found here before stays.
    if [ $data_existed -eq 0 ]; then
        "${sudo_cmd[@]}" rm -rf "$data"
        rmdir /var/lib/sevrin 2>/dev/null
    fi
    [ $group_existed -eq 0 ] && "${sudo_cmd[@]}" groupdel telva 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    exec >&2
    echo "FAILED: $*"
    import -window root "$build/deb_package_failure.png" 2>/dev/null &&
        echo "screen saved to $build/deb_package_failure.png"
    cat "$work/telva.err" 2>/dev/null
    exit 1
}

# --- Build the package ---------------------------------------------------------------------------
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
arch="$(dpkg --print-architecture)"
deb="$work/package/telva_${version}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$work/package"; fail "no package named telva_${version}_${arch}.deb"; }
echo "built $(basename "$deb")"

dpkg-deb --field "$deb" Depends | tee "$work/depends.txt"
for dependency in libqt6widgets6 libqt6charts6 libfbclient2 libsodium23 firebird3.0-server-core; do
    grep -q "$dependency" "$work/depends.txt" || fail "Depends lacks $dependency"
done
dpkg-deb --contents "$deb" >"$work/contents.txt"
app_id=ru.sevrin.telva
man_pages="man1/telva.1 man1/telva-calc.1 man1/telva-mkdb.1 man8/telva-setup-data.8"
expected="usr/bin/telva usr/bin/telva-mkdb usr/bin/telva-calc usr/sbin/telva-setup-data usr/libexec/telva/telva-xlsx-cells
    usr/share/telva/Instruct.html usr/share/telva/help/telva.html usr/share/telva/db/main_schema.sql
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/$app_id.svg
    usr/share/doc/telva/copyright usr/share/doc/telva/changelog.gz usr/share/doc/telva/README.md.gz"
for size in 16 22 24 32 48 64 128 256; do
    expected+=" usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done
for page in $man_pages; do
    expected+=" usr/share/man/$page.gz usr/share/man/ru/$page.gz"
done
for f in $expected; do
    grep -q " \./$f\$" "$work/contents.txt" || fail "the package lacks /$f"
done
if grep -q "var/lib" "$work/contents.txt"; then fail "the package ships files in /var/lib"; fi
if grep -q " \./usr/bin/telva-setup-data\$" "$work/contents.txt"; then
    fail "telva-setup-data, an administrator's tool, is in /usr/bin"
fi

# --- Control fields -----------------------------------------------------------------------------------
configured() { sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "$build/CPackConfig.cmake"; }
dpkg-deb --field "$deb" Section Priority Maintainer Homepage | tee "$work/fields.txt"
grep -qx "Section: science" "$work/fields.txt" || fail "Section is not science"
grep -qx "Priority: optional" "$work/fields.txt" || fail "Priority is not optional"
homepage="$(configured CPACK_DEBIAN_PACKAGE_HOMEPAGE)"
[ -n "$homepage" ] && grep -qxF "Homepage: $homepage" "$work/fields.txt" || fail "Homepage is not the configured one"
grep -qxF "Maintainer: $(configured CPACK_DEBIAN_PACKAGE_MAINTAINER)" "$work/fields.txt" ||
    fail "Maintainer is not the configured one"

# --- lintian --pedantic: no error, no warning, none of the tags a well-kept package avoids ----------
lintian --pedantic -I --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
cat "$work/lintian.txt"
if grep -q "^[EW]: " "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
if grep -Eq ": (hardening-|no-manual-page|manual-page|manpage-|copyright-|desktop-|package-contains-documentation)" \
    "$work/lintian.txt"; then
    fail "lintian reports a hardening, manual page, copyright, desktop or documentation tag"
fi

# --- What a desktop, a software centre and man read ---------------------------------------------------
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
grep -q "^Icon=$app_id\$" "$unpacked/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not name the icon $app_id"
# The network is not asked: the screenshot's address is the packager's (README).
appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch $app_id.desktop"
for size in 16 22 24 32 48 64 128 256; do
    file "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" |
        grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not a $size x $size PNG"
done
for page in $man_pages; do
    for language in "" ru/; do
        file="$unpacked/usr/share/man/$language$page.gz"
        name="$(basename "${page%.*}")"
        MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>"$work/man.err" | col -b >"$work/man.txt"
        [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns about $language$page"; }
        heading=NAME
        [ -n "$language" ] && heading="ИМЯ"
        grep -q "^$heading\$" "$work/man.txt" && grep -q "^ *$name - " "$work/man.txt" ||
            { head "$work/man.txt"; fail "$language$page does not render its name"; }
    done
done
echo "lintian, control fields, desktop entry, metainfo, icons and manual pages: ok"

# --- Install it as a user would ---------------------------------------------------------------------
cp "$deb" "$work/"
(cd "$work" && "${apt_get[@]}" install "./$(basename "$deb")") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not install the package"; }
installed=1
grep "telva:" "$work/apt.log"
for f in "$data/DB/Telva.FDB" "$data/DB/Telva_Data.FDB" "$data/DB/connection.conf"; do
    [ -f "$f" ] || fail "the installation did not make $f"
done
[ "$(stat -c %G "$data/DB/Telva.FDB")" = telva ] || fail "Telva.FDB does not belong to the group telva"
/usr/bin/telva-calc 300/310 290/305 >/dev/null || fail "the installed telva-calc does not run"

# --- The installed program, started by a member of the group, shows the database chooser --------------
gid="$(getent group telva | cut -d: -f3)"
mkdir -p "$work/home" "$work/run"
chown 65534:"$gid" "$work/home" "$work/run"
chmod 700 "$work/run"
(cd "$work/home" && exec setpriv --reuid=65534 --regid="$gid" --clear-groups \
    env -i DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb /usr/bin/telva) 2>"$work/telva.err" &
pid=$!
wait_window "Выбор базы данных" 30 "$pid" >/dev/null
echo "the installed program shows the database chooser"
kill -TERM "$pid"
wait_process_end "$pid" 10 >/dev/null || fail "the installed program did not end on SIGTERM"
wait "$pid"
pid=""

# --- Remove, then purge: the data folder stays ---------------------------------------------------------
"${apt_get[@]}" remove telva >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove failed"; }
[ ! -e /usr/bin/telva ] && [ ! -e /usr/sbin/telva-setup-data ] || fail "the program is still there after removing the package"
[ -f "$data/DB/Telva.FDB" ] || fail "removing the package deleted the data"
"${apt_get[@]}" purge telva >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge failed"; }
installed=0
cat "$work/purge.log" | grep "telva:"
[ -f "$data/DB/Telva.FDB" ] && [ -f "$data/DB/Telva_Data.FDB" ] || fail "purging the package deleted the data"
echo "debian package: passed"
