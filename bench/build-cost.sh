#!/usr/bin/env bash
# What a clean CI run costs: builds and tests a fresh checkout exactly as scripts/run-tests.sh
# does, on N cores with ccache off, and prints for each step (fuzz build, fuzz run, build,
# tests) the wall time and the CPU time (user + system of every process it started).
#
# The run is pinned to N cores (taskset) when the machine has them to spare: its load average
# plus N at most its number of cores, or PIN=1; to the last N cores, or to the list in CPUS
# (taskset's form, e.g. CPUS=4-5), so other work can keep to the first ones. Otherwise (PIN=0,
# or a loaded machine) it is not pinned, but builds and tests with the jobs N cores would get,
# and the wall time on N cores is estimated from the CPU times: the build's CPU time over N, the
# tests' run time as measured or their CPU time over N, whichever is longer.
#
#   bench/build-cost.sh N [REVISION]     (REVISION defaults to HEAD; "main" gives a before figure)
#
# The checkout lands in a temporary folder, removed at the end unless KEEP=1 is set (then its
# path is printed, with the build folders and their .ninja_log). The heaviest steps of the build
# are listed from the .ninja_log. Wall times depend on what else runs on the machine; the CPU
# times much less so.
set -euo pipefail

cores=${1:?usage: bench/build-cost.sh CORES [REVISION]}
revision=${2:-HEAD}
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse --verify "$revision^{commit}")

work=$(mktemp -d "${TMPDIR:-/tmp}/halvio-build-cost-XXXXXX")
cleanup() { [ "${KEEP:-0}" = 1 ] && echo "kept: $work" || rm -rf "$work"; }
trap cleanup EXIT

git clone --quiet --shared --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"

# cmake and ctest as run-tests.sh calls them go through a wrapper that records each call's times;
# the build tool itself calls cmake by its full path, past the wrapper.
mkdir -p "$work/shim"
for tool in cmake ctest; do
  real=$(command -v "$tool")
  cat >"$work/shim/$tool" <<EOF
#!/usr/bin/env bash
# Wall and CPU seconds of one call (the tool and everything it waited for).
TIMEFORMAT='%R %U %S'
status=0
{ time "$real" "\$@" 2>&3 || status=\$?; } 3>&2 2>>"$work/times.raw"
printf '%s\n' "$tool \$*" >>"$work/times.raw"
exit \$status
EOF
  chmod +x "$work/shim/$tool"
done

load=$(cut -d' ' -f1 /proc/loadavg)
pin=${PIN:-$(awk -v l="$load" -v n="$cores" -v all="$(nproc --all)" 'BEGIN { print (l + n <= all) ? 1 : 0 }')}
pinning=()
if [ "$pin" = 1 ]; then
  all=$(nproc --all)
  cpus=${CPUS:-$(seq -s, $((all > cores ? all - cores : 0)) $((all - 1)))}
  pinning=(taskset -c "$cpus")
  echo "building $commit on $cores cores ($cpus, taskset), ccache off, in $work"
else
  echo "building $commit with the jobs of $cores cores, NOT pinned (load average $load), ccache off, in $work"
fi
status=0
start=$(date +%s.%N)
( cd "$work/src" && PATH="$work/shim:$PATH" CCACHE_DISABLE=1 HALVIO_JOBS="$cores" \
    "${pinning[@]}" bash scripts/run-tests.sh ) >"$work/run.log" 2>&1 || status=$?
end=$(date +%s.%N)

# times.raw holds pairs of lines: "wall user system" then the call.
echo
printf '%-34s %9s %9s\n' "step" "wall s" "CPU s"
awk '
  NR % 2 == 1 { wall = $1; cpu = $2 + $3; next }
  {
    step = ""
    if ($0 ~ /--build build-fuzz/) step = "fuzz build"
    else if ($0 ~ /-B build-fuzz/) step = "fuzz configure"
    else if ($0 ~ /^cmake --build/) step = "build"
    else if ($0 ~ /^cmake -S/) step = "configure"
    else if ($0 ~ /^ctest/ && fuzz_done) step = "tests"
    else if ($0 ~ /^ctest/) { step = "fuzz run"; fuzz_done = 1 }
    else step = $0
    printf "%-34s %9.1f %9.1f\n", step, wall, cpu
    if (step ~ /build|configure/) { bw += wall; bc += cpu } else { tw += wall; tc += cpu }
    total_wall += wall; total_cpu += cpu
  }
  END {
    printf "%-34s %9.1f %9.1f\n", "all configure and build steps", bw, bc
    printf "%-34s %9.1f %9.1f\n", "all test runs", tw, tc
    printf "%-34s %9.1f %9.1f\n", "sum", total_wall, total_cpu
  }' "$work/times.raw"
awk -v s="$start" -v e="$end" 'BEGIN { printf "%-34s %9.1f\n", "run-tests.sh wall, start to end", e - s }'
# The estimate for N cores from the CPU times (what an unpinned run on a loaded machine gives).
awk -v n="$cores" '
  NR % 2 == 1 { wall = $1; cpu = $2 + $3; next }
  /^cmake/ { build += cpu; next }
  { tests += (wall > cpu / n) ? wall : cpu / n }
  END { printf "%-34s %9.1f   (build CPU / %d + tests)\n", "estimate on " n " cores, wall s", build / n + tests, n }' "$work/times.raw"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg), cores on the machine: $(nproc --all)"

# The build's own record: time in compiling against linking, and the heaviest steps.
log="$work/src/build/.ninja_log"
if [ -f "$log" ]; then
  echo
  awk -F'\t' '
    NR > 1 && !seen[$1 " " $2 " " $5]++ {
      ms = $2 - $1; out = $4
      if (out ~ /\.o$/) kind = (out ~ /_autogen\/|qrc_|mocs_compilation/) ? "compile generated (moc, rcc)" : "compile sources"
      else if (out ~ /\.gch$|\.pch$/) kind = "precompiled headers"
      else if (out ~ /\.(so|a)$|\/bin\/[^\/]*$/) kind = "link and archive"
      else kind = "other (moc, rcc, uic runs)"
      sum[kind] += ms; n[kind]++
    }
    END { for (k in sum) printf "%-34s %9.1f s in %d steps\n", k, sum[k] / 1000, n[k] }' "$log" | sort
  echo
  echo "heaviest steps (s):"
  awk -F'\t' 'NR > 1 && !seen[$1 " " $2 " " $5]++ { printf "%9.1f  %s\n", ($2 - $1) / 1000, $4 }' "$log" | sort -rn | head -n "${TOP:-15}"
fi

if [ "$status" -ne 0 ]; then
  echo
  echo "run-tests.sh failed (exit $status); the end of its output:"
  tail -n 40 "$work/run.log"
  exit "$status"
fi
echo
grep -E 'tests passed|tests failed' "$work/run.log" || true
