#!/usr/bin/env bash
# Installs the built program into a staging prefix, prepares an all-users data folder with
# telva-setup-data, and checks that a member of the data group (not root) can open it, that the
# installed program finds its instruction and help, that the installed tools work without the
# sources and the build, and that a second setup keeps stored data.
set -euo pipefail
build="$1"
[ "$(id -u)" -eq 0 ] || { echo "needs root to create the data group"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv missing"; exit 77; }

work=$(mktemp -d)
chmod 755 "$work" # the group member must reach the data folder
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
data="$work/var/sevrin/telva"
group=telva_test

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/telva bin/telva-calc bin/telva-mkdb sbin/telva-setup-data libexec/telva/telva-xlsx-cells \
         share/telva/Instruct.html share/telva/help/telva.html share/telva/db/main_schema.sql \
         share/applications/ru.sevrin.telva.desktop share/metainfo/ru.sevrin.telva.metainfo.xml \
         share/icons/hicolor/scalable/apps/ru.sevrin.telva.svg share/icons/hicolor/48x48/apps/ru.sevrin.telva.png \
         share/man/man1/telva.1.gz share/man/ru/man8/telva-setup-data.8.gz; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

# The installed programs carry no path of the sources or the build: they find their data from
# their own place.
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "$build" && pwd)"
for program in telva telva-mkdb telva-calc; do
    objcopy -O binary --only-section=.rodata "$prefix/bin/$program" "$work/rodata"
    # Text constants, in 8-bit and in 16-bit characters (QStringLiteral).
    if { strings -a "$work/rodata"; strings -a -el "$work/rodata"; } | grep -qF -e "$source_dir" -e "$build_dir"; then
        echo "$program has a source or build path built in"; exit 1
    fi
done
# With the sources and the build out of reach (empty folders mounted over them, in a mount
# namespace of this test's own) and no scripts named, the installed telva-mkdb makes both files
# from its installed scripts.
if unshare --mount true 2>/dev/null; then
    env -u TELVA_DB_SCRIPTS -u FIREBIRD_LOCK unshare --mount sh -ec '
        mount -t tmpfs none "$1"
        [ -e "$2/bin/telva-mkdb" ] && mount -t tmpfs none "$2"
        [ ! -e "$1/db/main_schema.sql" ] && [ ! -e "$2/bin/telva-mkdb" ]
        "$3/bin/telva-mkdb" "$4" --check' sh "$source_dir" "$build_dir" "$prefix" "$work/elsewhere/DB" ||
        { echo "the installed telva-mkdb cannot make the databases without the sources"; exit 1; }
    for f in Telva.FDB Telva_Data.FDB; do
        [ -f "$work/elsewhere/DB/$f" ] || { echo "no $f made from the installed scripts"; exit 1; }
    done
else
    echo "no mount namespace here: the run without the sources is left out"
fi

TELVA_GROUP=$group "$prefix/sbin/telva-setup-data" "$data"
gid=$(getent group $group | cut -d: -f3)
[ "$(stat -c %a "$data/DB")" = 2770 ] || { echo "DB folder mode $(stat -c %a "$data/DB")"; exit 1; }
[ "$(stat -c %G "$data/DB/Telva.FDB")" = $group ] || { echo "Telva.FDB not in the data group"; exit 1; }
[ "$(stat -c %a "$data/DB/connection.conf")" = 640 ] || { echo "connection.conf mode"; exit 1; }

# A member of the group, not root and not the owner, opens both files the way the program does.
as_member() { setpriv --reuid=65534 --regid="$gid" --clear-groups env HOME="$work" "$@"; }
as_member "$prefix/bin/telva-mkdb" "$data/DB" --check

# A second setup never overwrites: a stored row survives it.
export FIREBIRD_LOCK="$data/DB/lock"
echo "insert into GROUPS (GROUP_ID, GROUP_NAME) values (gen_id(GEN_GROUPS_ID, 1), 'keep'); commit;" |
    isql-fb -q -user SYSDBA "$data/DB/Telva.FDB"
TELVA_GROUP=$group "$prefix/sbin/telva-setup-data" "$data" >/dev/null
count=$(echo "select count(*) from GROUPS where GROUP_NAME = 'keep';" | isql-fb -q -user SYSDBA "$data/DB/Telva.FDB" | tr -dc 0-9)
[ "$count" = 1 ] || { echo "stored data lost by a second setup"; exit 1; }
echo "installed program, data folder and group access: ok"
