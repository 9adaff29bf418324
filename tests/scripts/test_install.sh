#!/usr/bin/env bash
# Installs the built program into a staging prefix, prepares an all-users data folder with
# telva-setup-data, and checks that a member of the data group (not root) can open it, that the
# installed program finds its instruction and help, and that a second setup keeps stored data.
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
for f in bin/telva bin/telva-calc bin/telva-mkdb bin/telva-setup-data \
         share/telva/Instruct.html share/telva/help/telva.html share/telva/db/main_schema.sql \
         share/applications/telva.desktop share/icons/hicolor/scalable/apps/telva.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

TELVA_GROUP=$group "$prefix/bin/telva-setup-data" "$data"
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
TELVA_GROUP=$group "$prefix/bin/telva-setup-data" "$data" >/dev/null
count=$(echo "select count(*) from GROUPS where GROUP_NAME = 'keep';" | isql-fb -q -user SYSDBA "$data/DB/Telva.FDB" | tr -dc 0-9)
[ "$count" = 1 ] || { echo "stored data lost by a second setup"; exit 1; }
echo "installed program, data folder and group access: ok"
