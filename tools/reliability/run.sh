#!/usr/bin/env bash
# `make reliability`: the reliability harnesses at full length, then every
# fuzz target for a bounded time, with the figures gathered at the end.
#
#   kill loops   1,000 SIGKILLs of the real sync worker syncing 40 games, and
#                1,000 of Random's request between its file and its answer
#   exe          50 SIGKILLs of the real Quarvelin.exe under Wine doing the
#                same (the site simulator on the build's origin, tools/sim/ports.sh)
#   fault matrix every fault the simulators play on every request of a pass
#   soak         10,000 passes with games arriving; memory and descriptors
#   exesoak      1,000 passes of the real Quarvelin.exe under Wine, asked for
#                with Ctrl+Shift+S; its private memory and descriptors
#   fuzz         each target for FUZZ_SECONDS (default 120) or FUZZ_RUNS
#                executions (default 10,000,000), whichever ends first
#
# Settings (environment): JOBS (build jobs, default 2), FUZZ_SECONDS,
# FUZZ_RUNS, ONLY (a space-separated subset of: kill exe fault soak exesoak fuzz), and the
# harnesses' own counts (QV_KILL_LOOPS, QV_RANDOM_KILL_LOOPS, QV_SOAK_PASSES,
# ...; see tests/reliability/). Logs and the figures go to build/reliability/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. tools/sim/ports.sh
JOBS=${JOBS:-2}
FUZZ_SECONDS=${FUZZ_SECONDS:-120}
FUZZ_RUNS=${FUZZ_RUNS:-10000000}
ONLY=${ONLY:-kill exe fault soak exesoak fuzz}
out=$root/build/reliability
mkdir -p "$out"
figures=$out/figures.txt
: > "$figures"

wants() { [[ " $ONLY " == *" $1 "* ]]; }
note() { printf '%s\n' "$*" | tee -a "$figures"; }

harness_targets=()
wants kill && harness_targets+=(sync_driver reliability_kill_test)
wants fault && harness_targets+=(reliability_fault_test)
wants soak && harness_targets+=(reliability_soak_test)
if ((${#harness_targets[@]})); then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$JOBS" --target "${harness_targets[@]}"
fi
if wants exe || wants exesoak; then
  cmake --preset win-local >/dev/null
  cmake --build --preset win-local -j "$JOBS" --target Quarvelin
fi
fuzz_targets=()
if wants fuzz; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$JOBS" --target fuzz_targets
  for f in fuzz/fuzz_*.cpp; do fuzz_targets+=("$(basename "$f" .cpp)"); done
fi

sim=(python3 "$root/tools/sim/harness.py")
bin=$root/build/native/tests/reliability
export QV_RELIABILITY=full QV_PKI_DIR=$root/build/pki QV_SIM_DIR=$root/tools/sim
status=0

run_harness() {  # name, command...
  local name=$1; shift
  local log=$out/$name.log
  local began=$SECONDS
  note "== $name: $*"
  if "$@" > "$log" 2>&1; then result=passed; else result=FAILED; status=1; fi
  grep -E '^(kill loops|peer-fault matrix|soak:|soak \(exe\):|[a-z0-9 ]{1,18} +(ok|FAIL|-) )' "$log" | tee -a "$figures" || true
  note "== $name: $result in $((SECONDS - began)) s (log: $log)"
}

wants kill && run_harness kill_loops "${sim[@]}" --sim league:games=40 --sim site -- "$bin/reliability_kill_test"
wants exe && run_harness exe_kill_loops "${sim[@]}" --sim league:games=40,wine=1 --sim site:port=$QV_SITE_SIM_PORT -- \
  bash "$root/tests/reliability/wine_harness.sh" exe_kill_loop.py "$root/build/win-local/src/shell/Quarvelin.exe"
wants fault && run_harness fault_matrix "${sim[@]}" --sim league:games=20 --sim site -- "$bin/reliability_fault_test"
wants exesoak && run_harness exe_soak "${sim[@]}" --sim league:wine=1 --sim site:port=$QV_SITE_SIM_PORT -- \
  bash "$root/tests/reliability/wine_harness.sh" exe_soak.py "$root/build/win-local/src/shell/Quarvelin.exe"
wants soak && run_harness soak "${sim[@]}" --sim league --sim site -- "$bin/reliability_soak_test"

for target in "${fuzz_targets[@]}"; do
  name=${target#fuzz_}
  corpus=$root/build/fuzz/fuzz/corpus-$name
  mkdir -p "$corpus"
  log=$out/$target.log
  # The campaign's own folder for findings: a crash leaves crash-<name>-*.
  (cd "$out" && "$root/build/fuzz/fuzz/$target" -runs="$FUZZ_RUNS" -max_total_time="$FUZZ_SECONDS" \
      -use_value_profile=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/crash-$name-" "$corpus" "$root/fuzz/corpus/$name") > "$log" 2>&1 && found=none || {
    found="see $log"; status=1; }
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
  secs=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -Eo 'in [0-9]+' | grep -Eo '[0-9]+' || echo '?')
  units=$(ls "$corpus" | wc -l)
  note "fuzz $name: $runs executions in ${secs} s, corpus $units inputs, findings: $found"
done

note "== figures in $figures"
exit $status
