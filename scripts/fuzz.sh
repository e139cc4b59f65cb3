#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from its committed seed corpus.
# usage: scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# New inputs are kept under BUILD_DIR/fuzz-work/<target>/corpus, crashes under .../artifacts.
set -uo pipefail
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
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/last-run.log"
  if "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$here/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "$t: ${runs:-?} executions in ${seconds} s, no failure"
  else
    echo "$t: FAILED (log: $log, inputs: $work/artifacts/)"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
