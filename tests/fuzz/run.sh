#!/usr/bin/env bash
# Runs every fuzz target of a TVXQ77_BUILD_FUZZ build for a fixed time each,
# starting from its seed corpus. Any finding (crash, sanitizer report, failed
# property, timeout) fails the run and leaves the input in <build>/fuzz-findings/.
# Usage: tests/fuzz/run.sh <build folder> [seconds per target]
#          [seconds for the long targets] [long target...]
# The long targets (the decoders whose findings take the most runs to reach)
# run for the second time instead of the first. Without long targets on the
# command line, tests/fuzz/budgets gives the targets that need more than the
# first time their own ("<target> <seconds>  # what it has shown to need").
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build folder}
seconds=${2:-20}
long_seconds=${3:-$seconds}
long_targets=" ${*:4} "
findings="$build/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The targets' scratch folders live here, so a target that stops on a finding
# leaves nothing behind.
base=/tmp
[ -w /dev/shm ] && base=/dev/shm
export TVXQ77_FUZZ_SCRATCH=$(mktemp -d "$base/tvxq_fuzz_run_XXXXXX")
trap 'rm -rf "$TVXQ77_FUZZ_SCRATCH"' EXIT
# Targets run side by side, one a core (TVXQ77_FUZZ_JOBS, default the core
# count), the long ones first so the short ones fill the other cores; each
# keeps its fixed time. Their reports print in the corpus order at the end.
jobs_max=${TVXQ77_FUZZ_JOBS:-$(nproc)}
run_target() {  # name, seconds: the report in $findings/<name>.report
  local t=$1 budget=$2 exe="$build/tests/fuzz/fuzz_$1" work
  if [ ! -x "$exe" ]; then
    echo "[fuzz] $t: no executable $exe" >"$findings/$t.report"
    touch "$findings/$t.failed"
    return
  fi
  work=$(mktemp -d)
  # The targets' own messages are dropped (-close_fd_mask=2); libFuzzer and the
  # sanitizers still report.
  if "$exe" -max_total_time="$budget" -close_fd_mask=2 -timeout=10 -rss_limit_mb=2048 \
       -max_len=200000 -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work" \
       "tests/fuzz/corpus/$t/" >"$findings/$t.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$findings/$t.log" | awk '{print $2}')
    echo "[fuzz] $t: $runs runs in $budget s, no finding" >"$findings/$t.report"
  else
    { echo "[fuzz] $t: FINDING (log and input in $findings)"; tail -n 30 "$findings/$t.log"; } \
      >"$findings/$t.report"
    touch "$findings/$t.failed"
  fi
  rm -rf "$work"
}
declare -A budget_of=()
if [ -z "${*:4}" ] && [ -f tests/fuzz/budgets ]; then
  while read -r name secs _; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    budget_of[$name]=$secs
    long_targets+="$name "
  done <tests/fuzz/budgets
fi
targets=()
for seed in tests/fuzz/corpus/*/; do targets+=("$(basename "$seed")"); done
long_first=()
for t in "${targets[@]}"; do [[ "$long_targets" == *" $t "* ]] && long_first+=("$t"); done
for t in "${targets[@]}"; do [[ "$long_targets" == *" $t "* ]] || long_first+=("$t"); done
rm -f "$findings"/*.failed "$findings"/*.report
for t in "${long_first[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  budget=$seconds
  [[ "$long_targets" == *" $t "* ]] && budget=$long_seconds
  [ -n "${budget_of[$t]:-}" ] && budget=${budget_of[$t]}
  run_target "$t" "$budget" &
done
wait
failed=()
for t in "${targets[@]}"; do
  cat "$findings/$t.report"
  [ -e "$findings/$t.failed" ] && failed+=("$t")
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "[fuzz] findings in: ${failed[*]}"
  exit 1
fi
echo "[fuzz] all targets clean"
