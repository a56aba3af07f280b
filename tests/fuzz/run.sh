#!/bin/sh
# Fuzzes a copy of the seed corpus for a bounded time; any finding fails the run
# and stays in the work folder.  Usage: run.sh FUZZER CORPUS WORK_FOLDER SECONDS
set -eu
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work/corpus"
mkdir -p "$work"
cp -r "$corpus" "$work/corpus"
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 corpus
