#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each (default 60),
# one after another, and prints executions, coverage and crashes per target.
#
#   fuzz/run.sh BUILD_DIR [TARGET...]
#
# Each target keeps a working corpus in BUILD_DIR/fuzz/corpus/<target> that
# grows from run to run, starting from the seeds in BUILD_DIR/fuzz/seeds.
# Inputs that crash, hang or run out of memory are written to
# BUILD_DIR/fuzz/crashes/<target>/ and make the status 1.
set -uo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR [TARGET...]}
shift
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(pack picture xm lwo scene envelope)

# Largest input each target is given, in bytes: a little above its seeds.
declare -A max_len=([pack]=65536 [picture]=65536 [xm]=300000 [lwo]=65536 [scene]=65536
                   [envelope]=4096)

status=0
summary=()
for t in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$t"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz/run.sh: $fuzzer is missing; build the fuzz target first" >&2
    exit 2
  fi
  corpus="$build/fuzz/corpus/$t"
  crashes="$build/fuzz/crashes/$t"
  log="$build/fuzz/$t.log"
  mkdir -p "$corpus" "$crashes"
  kept_before=$(find "$crashes" -type f | wc -l)
  echo "== fuzz_$t for $seconds s (log: $log)"
  start=$(date +%s)
  "$fuzzer" -max_total_time="$seconds" -max_len="${max_len[$t]:-65536}" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" "$build/fuzz/seeds/$t" >"$log" 2>&1
  rc=$?
  elapsed=$(( $(date +%s) - start ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ -z "$execs" ]; then
    execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  fi
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  units=$(find "$corpus" -type f | wc -l)
  found=$(( $(find "$crashes" -type f | wc -l) - kept_before ))
  if [ $rc -ne 0 ]; then
    status=1
    grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$log"
  fi
  line=$(printf '%-8s %6ss %12s execs  %-22s corpus %5s  crashes %s' "$t" "$elapsed" \
    "${execs:-?}" "${cov:-cov: ?}" "$units" "$found")
  echo "$line"
  summary+=("$line")
done

echo "== fuzz summary (crash inputs in $build/fuzz/crashes/<target>/)"
printf '%s\n' "${summary[@]}"
exit $status
