#!/bin/sh
# Generates the benchmark's shops once and times the program on them.
#   bench.sh sqlite   BUILD DATA          shops cached in DATA, reused after
#   bench.sh postgres BUILD DATA [PORT]   shops on a throwaway server (made anew)
# Three shops: 1 month, BENCH_YEARS (10) years, and the same years in the
# shapes of a real shop (200,000 members, a company account of 100,000 bills,
# a goods item on 1,000,000 lines, 20,000 open prepaid orders, a newest day of
# 4,000 bills).
# BENCH_YEARS, BENCH_BILLS, BENCH_RUNS, BENCH_ROUNDS change the large shops,
# the runs of each operation and the rounds of the whole benchmark;
# BENCH_SKIP leaves operations out ("name;name"); BENCH_SHAPES=0 leaves the
# shapes' shop out; BENCH_COUNTER_SECONDS the length of each run of the two
# counters (postgres), which run on a server of their own with durable
# settings (fsync, synchronous commit and full-page writes on).
set -eu
engine=$1
build=$2
data=$3
# The port of the server test-postgres.sh started, unless one is given.
port=${4:-${QUOM_TEST_PGPORT:-55432}}
years=${BENCH_YEARS:-10}
bills=${BENCH_BILLS:-0}
runs=${BENCH_RUNS:-9}
rounds=${BENCH_ROUNDS:-3}
skip=${BENCH_SKIP:-}
shapes=${BENCH_SHAPES:-1}
counterSeconds=${BENCH_COUNTER_SECONDS:-3}
gen="$build/bench/quom_shopgen"
bench="$build/bench/quom_bench"
label="$years years"
shapeMembers=200000
shapeOptions="--customers $shapeMembers --company-bills 100000 --busy-item-lines 1000000 --open-prepaids 20000 --busy-day 4000"
here=$(cd "$(dirname "$0")" && pwd)

if [ "$engine" = postgres ]; then
    server="--engine postgres --pghost 127.0.0.1 --pgport $port --pguser postgres"
    # Two counters on a shop of their own, on a server that syncs every
    # commit to the disk as a shop's does: the benchmark's voids would leave
    # the others' totals apart from their bills.
    counters=0
    QUOM_TEST_PGDURABLE=1 "$here/test-postgres.sh" run "" "" sh -c '
        "$1" --folder "$2/pg-counters" --engine postgres --pghost 127.0.0.1 --pgport "$QUOM_TEST_PGPORT" \
             --pguser postgres --database bench_counters --years 0.083 --replace >/dev/null &&
        "$3" --counters "$2/pg-counters" --seconds "$4"' counters "$gen" "$data" "$bench" "$counterSeconds" ||
        counters=$?
    "$gen" --folder "$data/pg-1m" $server --database bench_1m --years 0.083 --replace
    "$gen" --folder "$data/pg-large" $server --database bench_large --years "$years" --bills "$bills" --replace
    other=""
    if [ "$shapes" = 1 ]; then
        # shellcheck disable=SC2086
        "$gen" --folder "$data/pg-shapes" $server --database bench_shapes --years "$years" --bills "$bills" \
            $shapeOptions --replace
        other="$data/pg-shapes"
    fi
    "$bench" --small "$data/pg-1m" --large "$data/pg-large" --large-label "$label" \
        ${other:+--other "$other"} --runs "$runs" --rounds "$rounds" ${skip:+--skip "$skip"}
    exit "$counters"
fi

large="$data/sqlite-${years}y-$bills"
if [ ! -f "$data/sqlite-1m/QUOM.mdb" ]; then
    "$gen" --folder "$data/sqlite-1m" --years 0.083 --replace
fi
if [ ! -f "$large/QUOM.mdb" ]; then
    "$gen" --folder "$large" --years "$years" --bills "$bills" --replace
fi
other=""
if [ "$shapes" = 1 ]; then
    # Named after its members too: a shapes' shop of an older build had 50,000.
    other="$data/sqlite-shapes-${years}y-$bills-${shapeMembers}m"
    if [ ! -f "$other/QUOM.mdb" ]; then
        # shellcheck disable=SC2086
        "$gen" --folder "$other" --years "$years" --bills "$bills" $shapeOptions --replace
    fi
fi
"$bench" --small "$data/sqlite-1m" --large "$large" --large-label "$label" ${other:+--other "$other"} \
    --runs "$runs" --rounds "$rounds" ${skip:+--skip "$skip"}
