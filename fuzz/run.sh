#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time each, all at once:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]     (targets: every fuzz/fuzz_TARGET.cc)
# First every kept crash input (fuzz/regress/TARGET/) is run once; then each
# target fuzzes from its corpus BUILD_DIR/corpus/TARGET (kept between runs, so
# runs add up) and the seeds that fuzz/seeds.py writes.  A crash, leak,
# sanitizer report or a run of over 10 s on one input fails the run; the
# input is left in BUILD_DIR/artifacts/TARGET/.  Prints executions and
# coverage per target.
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
here=$(cd "$(dirname "$0")" && pwd)
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/fuzz_*.cc; do t=${src##*/fuzz_}; targets+=("${t%.cc}"); done
fi

# The longest input per target (libFuzzer's -max_len); 4096 where not named.
declare -A max_len=([report]=8192 [level]=300 [pattern]=128 [cmdline]=512 [export]=8192 [reply]=256
                    [lists]=8192 [list_number]=64 [designation]=256 [figure]=1024 [keys]=256
                    [select]=1024 [writers]=512)

python3 "$here/seeds.py" "$build/seeds" || exit 1

status=0
for t in "${targets[@]}"; do
  shopt -s nullglob
  kept=("$here/regress/$t"/*)
  shopt -u nullglob
  if [ ${#kept[@]} -gt 0 ]; then
    if ! "$build/fuzz_$t" "${kept[@]}" >"$build/regress_$t.log" 2>&1; then
      echo "fuzz_$t: a kept crash input fails again:"
      tail -n 40 "$build/regress_$t.log"
      status=1
    fi
  fi
done

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  dict=()
  [ -f "$here/$t.dict" ] && dict=(-dict="$here/$t.dict")
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len="${max_len[$t]:-4096}" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "${dict[@]}" \
      "$build/corpus/$t" "$build/seeds/$t" >"$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$build/fuzz_$t.log
  if wait "${pids[$i]}"; then
    done_line=$(grep -aE '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
    corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")
    echo "fuzz_$t: ${seconds} s, ${execs} executions (${rate}/s), cov ${cov}, ft ${ft}, corpus ${corp}"
  else
    echo "fuzz_$t: FAILED (log: $log)"
    grep -aE 'ERROR|SUMMARY|check failed|runtime error|Test unit written' "$log" | head -n 20
    status=1
  fi
done
exit $status
