#!/bin/sh
# Starts or stops a throwaway PostgreSQL server for the tests, on 127.0.0.1
# and a port of its own, with its files in a temporary folder.
#   test-postgres.sh start DIR PORT          (prints nothing; waits until it accepts)
#   test-postgres.sh stop DIR
#   test-postgres.sh run DIR PORT COMMAND... (start, run COMMAND, stop; COMMAND's status)
# For run, an empty DIR is a new temporary folder and an empty PORT a free
# one, so two runs on one machine never stop each other's server; COMMAND
# finds the port in QUOM_TEST_PGPORT.
set -eu
cmd=$1
dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)

as_owner() {
    # PostgreSQL refuses to run as root: run it as the postgres user then.
    if [ "$(id -u)" = 0 ]; then
        su postgres -s /bin/sh -c "$*"
    else
        sh -c "$*"
    fi
}

stop_server() {
    if [ -d "$dir/data" ]; then
        as_owner "'$bindir/pg_ctl' -D '$dir/data' -m immediate stop >/dev/null 2>&1" || true
    fi
    rm -rf "$dir"
}

start_server() {
    port=$1
    # A server left running in the folder by an interrupted run would keep
    # its port once its files are gone: stop it first.
    stop_server
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then chown postgres "$dir"; fi
    if ! as_owner "'$bindir/initdb' -D '$dir/data' -U postgres -A trust -E UTF8 --locale=C.UTF-8 >'$dir/initdb.log' 2>&1"; then
        cat "$dir/initdb.log" >&2
        return 1
    fi
    # Tests need no durability; QUOM_TEST_PGDURABLE=1 names the server's own
    # defaults (every commit synced, whole pages logged after a checkpoint),
    # as the benchmark's counters want it, whatever postgresql.conf says.
    durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    if [ "${QUOM_TEST_PGDURABLE:-0}" = 1 ]; then
        durability="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"
    fi
    if ! as_owner "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -t 60 \
        -o \"-p $port -k '$dir' -c listen_addresses=127.0.0.1 $durability -c max_connections=200\" start >/dev/null"; then
        echo "PostgreSQL did not start on port $port:" >&2
        tail -5 "$dir/server.log" >&2 || true
        return 1
    fi
}

case "$cmd" in
start)
    start_server "$3"
    ;;
stop)
    stop_server
    ;;
run)
    port=$3
    shift 3
    if [ -z "$dir" ]; then dir=$(mktemp -d /tmp/quom-test-pg.XXXXXX); fi
    # The server goes when the command ends: passed, failed or interrupted.
    trap stop_server EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    if [ -n "$port" ]; then
        start_server "$port"
    else
        # A port free when picked may be taken before the server binds it:
        # the server then fails to start, and another port is tried.
        tries=0
        while :; do
            port=$(shuf -i 20000-59999 -n 1)
            if start_server "$port" 2>/dev/null; then break; fi
            tries=$((tries + 1))
            if [ "$tries" -ge 20 ]; then
                start_server "$port"
                break
            fi
        done
    fi
    QUOM_TEST_PGPORT=$port
    export QUOM_TEST_PGPORT
    "$@"
    ;;
*)
    echo "usage: $0 start DIR PORT | stop DIR | run DIR PORT COMMAND..." >&2
    exit 2
    ;;
esac
