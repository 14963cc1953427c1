#!/bin/sh
# Generates the benchmark's two shops once and times the program on them.
#   bench.sh sqlite   BUILD DATA          shops cached in DATA, reused after
#   bench.sh postgres BUILD DATA [PORT]   shops on a throwaway server (made anew)
# BENCH_YEARS, BENCH_BILLS, BENCH_RUNS, BENCH_ROUNDS change the large shop,
# the runs of each operation and the rounds of the whole benchmark;
# BENCH_COUNTER_SECONDS the length of each run of the two counters (postgres).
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
counterSeconds=${BENCH_COUNTER_SECONDS:-3}
gen="$build/bench/quom_shopgen"
bench="$build/bench/quom_bench"
label="$years years"

if [ "$engine" = postgres ]; then
    server="--engine postgres --pghost 127.0.0.1 --pgport $port --pguser postgres"
    # Two counters on a shop of their own: the benchmark's voids would leave
    # the others' totals apart from their bills.
    "$gen" --folder "$data/pg-counters" $server --database bench_counters --years 0.083 --replace
    counters=0
    "$bench" --counters "$data/pg-counters" --seconds "$counterSeconds" || counters=$?
    "$gen" --folder "$data/pg-1m" $server --database bench_1m --years 0.083 --replace
    "$gen" --folder "$data/pg-large" $server --database bench_large --years "$years" --bills "$bills" --replace
    "$bench" --small "$data/pg-1m" --large "$data/pg-large" --large-label "$label" --runs "$runs" --rounds "$rounds"
    exit "$counters"
fi

large="$data/sqlite-${years}y-$bills"
if [ ! -f "$data/sqlite-1m/QUOM.mdb" ]; then
    "$gen" --folder "$data/sqlite-1m" --years 0.083 --replace
fi
if [ ! -f "$large/QUOM.mdb" ]; then
    "$gen" --folder "$large" --years "$years" --bills "$bills" --replace
fi
"$bench" --small "$data/sqlite-1m" --large "$large" --large-label "$label" --runs "$runs" --rounds "$rounds"
