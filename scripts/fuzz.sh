#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from its committed seed corpus.
# usage: scripts/fuzz.sh [--smoke] BUILD_DIR SECONDS [TARGET...]
# New inputs are kept under BUILD_DIR/fuzz-work/<target>/corpus, crashes under .../artifacts.
# --smoke starts from the seeds alone and keeps nothing, so its time does not grow with
# earlier runs.
set -uo pipefail
smoke=0
if [ "${1:-}" = --smoke ]; then
  smoke=1
  shift
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$here"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  work="$build/fuzz-work/$t"
  corpus="$work/corpus"
  [ $smoke -eq 1 ] && corpus="$work/smoke-corpus" && rm -rf "$corpus"
  mkdir -p "$corpus" "$work/artifacts"
  log="$work/last-run.log"
  if "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$corpus" "$here/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "$t: ${runs:-?} executions in ${seconds} s, no failure"
  else
    echo "$t: FAILED (log: $log, inputs: $work/artifacts/)"
    tail -n 40 "$log"
    status=1
  fi
  [ $smoke -eq 1 ] && rm -rf "$corpus"
done
exit $status
