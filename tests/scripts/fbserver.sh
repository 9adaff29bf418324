# Starts a private Firebird server on loopback for tests: its own configuration, port, lock
# folder and security database in a temporary folder. Source this file, then call
#   fbserver_start <folder>   -> sets FBSERVER_PORT, FBSERVER_PASSWORD, FBSERVER_DATA
#   fbserver_stop
#   fbserver_run_again        -> after fbserver_stop: the same server again (same port, files,
#                                password), as after a restart of its machine
# The server is stopped by fbserver_stop (install it in an EXIT trap).

FB_LIB_ROOT=${FB_LIB_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
FB_SERVER_BIN=${FB_SERVER_BIN:-/usr/sbin/firebird}
FB_SECURITY_TEMPLATE=${FB_SECURITY_TEMPLATE:-/var/lib/firebird/3.0/system/security3.fdb}

fbserver_free_port() {
    local port
    for port in $(seq 33510 33590); do
        if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

fbserver_start() {
    local root="$1"
    [ -x "$FB_SERVER_BIN" ] && [ -f "$FB_SECURITY_TEMPLATE" ] || return 77
    mkdir -p "$root/intl" "$root/plugins" "$root/data" "$root/lock"
    cp "$FB_LIB_ROOT/firebird.msg" "$root/"
    # The character-set module must be real copies, not links.
    cp "$FB_LIB_ROOT/intl/"* "$root/intl/"
    for plugin in "$FB_LIB_ROOT/plugins/"*; do ln -sf "$plugin" "$root/plugins/"; done
    cp "$FB_LIB_ROOT/plugins.conf" "$root/plugins.conf"
    : > "$root/databases.conf"
    cp "$FB_SECURITY_TEMPLATE" "$root/security3.fdb"
    FBSERVER_PORT=$(fbserver_free_port)
    FBSERVER_PASSWORD="srv$RANDOM$RANDOM"
    FBSERVER_DATA="$root/data"
    cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $FBSERVER_PORT
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
ServerMode = Super
UdfAccess = None
CONF
    echo "create or alter user SYSDBA password '$FBSERVER_PASSWORD' using plugin Srp; commit;" |
        FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null
    FBSERVER_ROOT="$root"
    fbserver_run_again
}

fbserver_run_again() {
    local root="$FBSERVER_ROOT"
    FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" "$FB_SERVER_BIN" >>"$root/server.log" 2>&1 &
    FBSERVER_PID=$!
    local i
    for i in $(seq 1 100); do
        if (exec 3<>/dev/tcp/127.0.0.1/$FBSERVER_PORT) 2>/dev/null; then
            export FBSERVER_PORT FBSERVER_PASSWORD FBSERVER_DATA FBSERVER_PID FBSERVER_ROOT
            return 0
        fi
        sleep 0.1
    done
    echo "Firebird server did not start:" >&2
    cat "$root/server.log" >&2
    return 1
}

fbserver_stop() {
    if [ -n "${FBSERVER_PID:-}" ]; then
        # The server's own shutdown on SIGTERM can take long; a test server holds nothing worth it.
        kill "$FBSERVER_PID" 2>/dev/null
        local i
        for i in $(seq 1 20); do
            kill -0 "$FBSERVER_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$FBSERVER_PID" 2>/dev/null
        wait "$FBSERVER_PID" 2>/dev/null
        FBSERVER_PID=
    fi
}
