# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: how the suite times a command, takes medians and ratios, reads
# Google Benchmark's CSV, and writes hostile inputs of a given length.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

# Runs a command line (a string for eval, so it may redirect) and prints its wall-clock time and
# its processor time (user and system, threads included), in ms.
time_ms() {
  local TIMEFORMAT='%R %U %S' times
  times=$({ time eval "$1" >/dev/null 2>&1; } 2>&1) || true
  awk -v t="$times" 'BEGIN { split(t, f, " "); printf "%.1f %.1f\n", f[1] * 1000, (f[2] + f[3]) * 1000 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times the command lines of the array named $1 `runs` times, interleaved so that a change in the
# machine's load falls on all of them alike; prints each one's medians under the labels of the
# array named $2, and leaves the wall and processor medians in the arrays named $3 and $4.
time_interleaved() {
  local -n commands_=$1 labels_=$2 wall_=$3 cpu_=$4
  local i run tag=$1
  rm -f "$work/$tag".*
  for ((run = 0; run < runs; ++run)); do
    for i in "${!commands_[@]}"; do time_ms "${commands_[$i]}" >>"$work/$tag.$i"; done
  done
  for i in "${!commands_[@]}"; do
    wall_[i]=$(cut -d' ' -f1 "$work/$tag.$i" | median)
    cpu_[i]=$(cut -d' ' -f2 "$work/$tag.$i" | median)
    printf '  %-30s wall %7.1f  cpu %7.1f   wall of each run: %s\n' "${labels_[$i]}" \
      "${wall_[$i]}" "${cpu_[$i]}" "$(cut -d' ' -f1 "$work/$tag.$i" | tr '\n' ' ')"
  done
}

bytes_of() { stat -c %s "$1"; }
writes() { "$idnlist" "${@:2}" | cmp -s - "$1"; }  # FILE ARGS...: idnlist ARGS writes FILE's bytes

ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }  # A B: A / B
exceeds() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }  # A B: succeeds when A > B

# Times `idnlist ARGS --keep-going` on a hostile input at n and at 4n units, five runs each, and
# prints the two medians (ms) and the second over the first; MAKE... UNITS FILE writes the
# input. Fails if MAKE does: called in $(...), where set -e does not reach, it must say so itself,
# and the caller must take its output by an assignment, which set -e does see.
grows() {  # UNITS ARGS MAKE...
  local units=$1 args=$2 scale run input=$work/hostile-input.txt
  shift 2
  local -A ms
  for scale in 1 4; do
    "$@" $((units * scale)) "$input" || {
      echo "run_suite: '$*' could not write $((units * scale)) units of input" >&2
      return 1
    }
    for ((run = 0; run < 5; ++run)); do
      time_ms "\"$idnlist\" $args --keep-going \"$input\""
    done >"$work/hostile.times"
    ms[$scale]=$(cut -d' ' -f1 "$work/hostile.times" | median)
  done
  rm -f "$input"
  awk -v a="${ms[4]}" -v b="${ms[1]}" 'BEGIN { printf "%s %s %.1f\n", b, a, (b > 0 ? a / b : 0) }'
}

gbench() {  # NAME [ARGS...]: a benchmark binary, five repetitions, medians kept as CSV
  local name=$1
  shift
  # shellcheck disable=SC2086  # BENCH_ARGS is a list of words
  "$@" "$build/bench/$name" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/$name.csv" --benchmark_out_format=csv ${BENCH_ARGS:-}
}

# The median row of a benchmark from its CSV: prints the field `column` (1-based).
csv_median() {  # FILE NAME COLUMN
  awk -F, -v want="\"$2_median\"" -v col="$3" '$1 == want { print $col }' "$1" 2>/dev/null
}
# A benchmark's median real time (or with COLUMN 4, CPU time) in ms, whatever its unit.
median_ms() {  # FILE NAME [COLUMN]
  awk -F, -v want="\"$2_median\"" -v col="${3:-3}" '$1 == want {
      f = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "ms" ? 1 : 1000; printf "%.3f", $col * f }' \
    "$1" 2>/dev/null
}
csv_counter() {  # FILE NAME COUNTER: a user counter of the median row
  awk -F, -v want="\"$2_median\"" -v counter="$3" '
      /^name,/ { for (i = 1; i <= NF; ++i) if ($i == "\"" counter "\"") c = i }
      $1 == want && c { print $c }' "$1" 2>/dev/null
}

repeat_to() {  # TEXT BYTES FILE: TEXT again and again, whole, up to BYTES, as one line
  LC_ALL=C awk -v text="$1" -v bytes="$2" 'BEGIN { keep = int(bytes / length(text)) * length(text)
    s = text; while (length(s) < keep) s = s s; printf "%s\n", substr(s, 1, keep) }' >"$3"
}
