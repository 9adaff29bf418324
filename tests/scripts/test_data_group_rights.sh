#!/usr/bin/env bash
# A shared data folder open only to its group (installed mode: /var/lib/sevrin/telva, 0770, group
# telva): an account outside the group is told that it has no rights on the folder, which folder,
# which group to join and that a new login is needed, not that the database file is missing. An
# account in the group is not told so. Needs root to hand the folder to a group and to start the
# program as another account. Usage: test_data_group_rights.sh <build dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
scripts="${TELVA_DB_SCRIPTS:?}"
[ -x "$build/bin/telva" ] && [ -x "$build/bin/telva-mkdb" ] || { echo "telva or telva-mkdb not built"; exit 1; }
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "needs root and setpriv to act as an account outside the group"; exit 77
fi
group=users # an existing group that "nobody" is not in
getent group "$group" >/dev/null || { echo "no group $group here"; exit 77; }

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
# A portable copy of the program: its data folder is its own folder.
app="$work/app"
mkdir -p "$app"
cp "$build/bin/telva" "$app/"
touch "$app/portable"
"$build/bin/telva-mkdb" "$app/DB" "$scripts" >/dev/null
chgrp -R "$group" "$app/DB"
chmod 0770 "$app/DB"
mkdir -p "$work/home" "$work/runtime"
chmod 0777 "$work/home"
chmod 0700 "$work/runtime"
chown nobody "$work/runtime"

# Starts the program as nobody (with the extra groups given) and waits up to $2 s for a line on
# its standard error; the program is ended afterwards in any case.
run_as_nobody() {
    local groups="$1" wait="$2" err="$3"
    local extra=(--clear-groups)
    [ -n "$groups" ] && extra=(--groups "$groups")
    setpriv --reuid=nobody --regid=nogroup "${extra[@]}" \
        env -u FIREBIRD_LOCK HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        LANG=C.UTF-8 "$app/telva" 2>"$err" &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq $((wait * 10))); do
        [ -s "$err" ] && grep -q . "$err" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

run_as_nobody "" 30 "$work/outside.err"
cat "$work/outside.err"
grep -q "нет прав на папку $app/DB" "$work/outside.err" || { echo "the folder without rights is not named"; exit 1; }
grep -q "группы «$group»" "$work/outside.err" || { echo "the group to join is not named"; exit 1; }
grep -q "usermod -aG $group nobody" "$work/outside.err" || { echo "how to join is not said"; exit 1; }
grep -q "войдите снова" "$work/outside.err" || { echo "the new login is not mentioned"; exit 1; }
if grep -q "Не найден файл" "$work/outside.err"; then echo "told that the file is missing"; exit 1; fi

# A member of the group is not told so.
run_as_nobody "$group" 8 "$work/member.err"
if grep -q "нет прав на папку" "$work/member.err"; then
    cat "$work/member.err"; echo "a member of the group was refused"; exit 1
fi
echo "an account outside the group is told which folder and group"
