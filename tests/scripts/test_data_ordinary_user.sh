#!/usr/bin/env bash
# The database files are made and opened by an ordinary (non-root) account: telva-mkdb creates
# both files, then opens them the way the program does (ConnectDatabases); a second run leaves
# the existing data alone. Usage: test_data_ordinary_user.sh <build dir>
set -euo pipefail
build="$1"
tool="$build/bin/telva-mkdb"
scripts="${TELVA_DB_SCRIPTS:?}"
[ -x "$tool" ] || { echo "telva-mkdb not built"; exit 1; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    elif command -v runuser >/dev/null; then
        as_user=(runuser -u nobody --)
    else
        echo "no way to drop root here"; exit 77
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 0777 "$work"
db="$work/data/DB"
run() { "${as_user[@]}" env -u FIREBIRD_LOCK HOME="$work" "$@"; }

run mkdir -p "$db"
run "$tool" "$db" "$scripts" --check | tee "$work/first.txt"
grep -q "Telva.FDB: created" "$work/first.txt"
grep -q "Telva_Data.FDB: created" "$work/first.txt"
grep -q "Both databases open." "$work/first.txt"

owner="$(stat -c %U "$db/Telva.FDB")"
[ "$owner" = "$(run id -un)" ] || { echo "files belong to $owner"; exit 1; }
# The engine's lock folder lies beside the files and is in use.
[ -d "$db/lock" ] && [ -n "$(ls -A "$db/lock")" ] || { echo "no lock folder beside the files"; exit 1; }
[ "$(stat -c %a "$db/connection.conf")" = "600" ] || { echo "connection.conf is not private"; exit 1; }

# Data stored before a second run is still there afterwards.
echo "insert into GROUPS (GROUP_ID, GROUP_NAME) values (77, 'marker'); commit;" |
    run env FIREBIRD_LOCK="$db/lock" isql-fb -q -u SYSDBA "$db/Telva.FDB"
run "$tool" "$db" "$scripts" --check | tee "$work/second.txt"
grep -q "Telva.FDB: exists, left unchanged" "$work/second.txt"
grep -q "Telva_Data.FDB: exists, left unchanged" "$work/second.txt"
kept="$(echo "select GROUP_NAME from GROUPS where GROUP_ID = 77;" |
    run env FIREBIRD_LOCK="$db/lock" isql-fb -q -u SYSDBA "$db/Telva.FDB")"
grep -q marker <<<"$kept" || { echo "data stored before the second run is gone"; exit 1; }

# A creation that cannot run (no scripts) fails and puts nothing in place of the missing file.
rm "$db/Telva_Data.FDB"
if run env FIREBIRD_LOCK="$db/lock" "$build/bin/telva-mkdb" --check "$db" /nonexistent-scripts 2>"$work/err.txt"; then
    echo "creating from a missing scripts folder succeeded"; exit 1
fi
[ ! -e "$db/Telva_Data.FDB" ]
echo "ordinary user: files made and opened"
