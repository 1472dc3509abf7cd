#!/usr/bin/env bash
# Runs every benchmark on inputs it generates, then prints each target beside what it measured.
#
#   bench/run_suite.sh [BUILD_DIR]     (default: build/, configured for Release if it is new)
#
# RUNS sets how many times each whole process runs (default 7); the medians are reported.
# BENCH_ARGS go to every Google Benchmark binary after the suite's own, e.g.
# BENCH_ARGS="--benchmark_min_time=0.05" for a quicker, rougher run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
runs=${RUNS:-7}
names=1000000

say() { printf '\n== %s\n' "$*"; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] ||
  echo "run_suite: warning: $build is a '${build_type:-no type}' build; figures want Release" >&2
cmake --build "$build" -j"$(nproc)" --target idnlist codec_bench list_bench make_names floor_copy
cmake --build "$build" -j"$(nproc)" --target uts46_bench
if grep -q '^IDN_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" -j"$(nproc)" --target form1_bench ||
    echo "run_suite: form1_bench did not build; the window is not measured" >&2
fi

idnlist=$build/cli/idnlist
floor=$build/bench/floor_copy
make_names=$build/bench/make_names
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

say "inputs (in $work)"
"$make_names" "$names" "$work/unicode.txt"
"$idnlist" encode "$work/unicode.txt" >"$work/ace.txt"
round_trip=NO
writes "$work/unicode.txt" decode "$work/ace.txt" && round_trip=yes
printf '%s names: unicode.txt %s bytes, ace.txt %s bytes; decode(encode(list)) == list: %s\n' \
  "$names" "$(bytes_of "$work/unicode.txt")" "$(bytes_of "$work/ace.txt")" "$round_trip"
# The same names written as hosts files, for text mode.
sed 's/^/0.0.0.0 /' "$work/unicode.txt" >"$work/hosts.txt"
sed 's/^/0.0.0.0 /' "$work/ace.txt" >"$work/hosts-ace.txt"
text_same=NO
writes "$work/hosts-ace.txt" encode --text "$work/hosts.txt" &&
  writes "$work/hosts.txt" decode --text "$work/hosts-ace.txt" && text_same=yes
printf 'as hosts files: hosts.txt %s bytes, hosts-ace.txt %s bytes; text mode gives line mode'"'"'s names: %s\n' \
  "$(bytes_of "$work/hosts.txt")" "$(bytes_of "$work/hosts-ace.txt")" "$text_same"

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

# The codec's figures come from one process on one CPU, the last this script may use: pinned, a
# busy machine moves it less, and its CPU time is not stretched by waiting.
bench_cpu=${BENCH_CPU:-$(awk '/^Cpus_allowed_list/ { n = split($2, r, /[,-]/); print r[n] }' \
  /proc/self/status)}
say "codec_bench on CPU $bench_cpu: per label and per name (ns each), hostile lines (ms each)"
gbench codec_bench taskset -c "$bench_cpu"
say "list_bench: the list core on $names names"
gbench list_bench

say "whole process, $runs interleaved runs after one warm-up (medians, ms)"
commands=(
  "\"$idnlist\" encode \"$work/unicode.txt\" >/dev/null"
  "\"$floor\" <\"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" decode \"$work/ace.txt\" >/dev/null"
  "\"$floor\" <\"$work/ace.txt\" >/dev/null"
  "\"$idnlist\" encode --text \"$work/hosts.txt\" >/dev/null"
  "\"$idnlist\" decode --text \"$work/hosts-ace.txt\" >/dev/null"
)
labels=("idnlist encode unicode.txt" "floor_copy < unicode.txt" "idnlist decode ace.txt"
        "floor_copy < ace.txt" "idnlist encode -t hosts.txt" "idnlist decode -t hosts-ace.txt")
for command in "${commands[@]}"; do eval "$command"; done
declare -a process cpu
time_interleaved commands labels process cpu
encode_ratio=$(ratio_of "${process[0]}" "${process[1]}")
decode_ratio=$(ratio_of "${process[2]}" "${process[3]}")
printf '  ratio encode/floor %s, decode/floor %s\n' "$encode_ratio" "$decode_ratio"
# Text mode against line mode on the bare list: the hosts file has the same names and more bytes.
text_encode_ratio=$(ratio_of "${process[4]}" "${process[0]}")
text_decode_ratio=$(ratio_of "${process[5]}" "${process[2]}")
printf '  ratio text mode/line mode: encode %s, decode %s\n' "$text_encode_ratio" "$text_decode_ratio"

# The same on one CPU and on two, idnlist and the floor pinned alike: users run it on small
# machines, and in pipelines whose other stages want the other CPUs. On a shared machine the two
# CPUs this script may use that were the least busy over the last second.
allowed_cpus=$(awk '/^Cpus_allowed_list/ { n = split($2, r, ","); for (i = 1; i <= n; ++i) {
    if (split(r[i], ab, "-") == 2) for (c = ab[1]; c <= ab[2]; ++c) print c; else print r[i] } }' \
  /proc/self/status | tr '\n' ' ')
grep '^cpu[0-9]' /proc/stat >"$work/stat.before"
sleep 1
grep '^cpu[0-9]' /proc/stat >"$work/stat.after"
read -r pair_first pair_last <<<"$(awk -v allowed=" $allowed_cpus" '
    FNR == NR { idle[$1] = $5 + $6; for (i = 2; i <= NF; ++i) all[$1] += $i; next }
    { cpu = substr($1, 4); if (index(allowed, " " cpu " ") == 0) next
      total = 0; for (i = 2; i <= NF; ++i) total += $i
      printf "%f %s\n", (total - all[$1]) ? 1 - ($5 + $6 - idle[$1]) / (total - all[$1]) : 0, cpu }
  ' "$work/stat.before" "$work/stat.after" | sort -g | head -n 2 | cut -d' ' -f2 | sort -n |
  tr '\n' ' ')"
declare -A pinned_sets=([1]="${pair_last:-$pair_first}" [2]="$pair_first${pair_last:+,$pair_last}")
declare -A pinned
for width in 1 2; do
  cpus=${pinned_sets[$width]}
  say "whole process on $width CPU (taskset -c $cpus), $runs interleaved runs (medians, ms)"
  pinned_commands=(
    "taskset -c $cpus \"$idnlist\" encode \"$work/unicode.txt\" >/dev/null"
    "taskset -c $cpus \"$floor\" <\"$work/unicode.txt\" >/dev/null"
    "taskset -c $cpus \"$idnlist\" decode \"$work/ace.txt\" >/dev/null"
    "taskset -c $cpus \"$floor\" <\"$work/ace.txt\" >/dev/null"
  )
  for command in "${pinned_commands[@]}"; do eval "$command"; done
  declare -a pinned_wall pinned_cpu
  time_interleaved pinned_commands labels pinned_wall pinned_cpu
  for i in "${!pinned_commands[@]}"; do pinned[$width.$i]=${pinned_wall[$i]}; done
  pinned[$width.encode]=$(ratio_of "${pinned[$width.0]}" "${pinned[$width.1]}")
  pinned[$width.decode]=$(ratio_of "${pinned[$width.2]}" "${pinned[$width.3]}")
  printf '  ratio encode/floor %s, decode/floor %s\n' "${pinned[$width.encode]}" "${pinned[$width.decode]}"
done

say "through pipes: bulk, and the answer to one line while the input stays open (medians, ms)"
# Waiting for input that pauses must not slow a bulk run down: idnlist and the floor both read
# the list through a pipe, on every CPU.
pipe_commands=(
  "cat \"$work/unicode.txt\" | \"$idnlist\" encode >/dev/null"
  "cat \"$work/unicode.txt\" | \"$floor\" >/dev/null"
)
for ((run = 0; run < runs; ++run)); do
  for i in "${!pipe_commands[@]}"; do time_ms "${pipe_commands[$i]}" >>"$work/pipe.$i"; done
done
pipe_bulk=$(cut -d' ' -f1 "$work/pipe.0" | median)
pipe_floor=$(cut -d' ' -f1 "$work/pipe.1" | median)
pipe_ratio=$(ratio_of "$pipe_bulk" "$pipe_floor")
printf '  cat unicode.txt | idnlist encode %.1f, | floor_copy %.1f: ratio %s (from the file %.1f)\n' \
  "$pipe_bulk" "$pipe_floor" "$pipe_ratio" "${process[0]}"
# A co-process: one name written, its answer awaited, the pipe left open; 21 names.
coproc answering { "$idnlist" encode; }
for ((j = 0; j < 21; ++j)); do
  start=$(date +%s%N)
  printf 'm\303\274nchen%d.de\n' "$j" >&"${answering[1]}"
  if IFS= read -r -t 10 _ <&"${answering[0]}"; then
    echo $((($(date +%s%N) - start) / 1000))
  else
    echo 10000000
  fi
done >"$work/answers"
exec {answering[1]}>&-
wait "$answering_PID" 2>/dev/null || true
answer_ms=$(median <"$work/answers" | awk '{ printf "%.2f", $1 / 1000 }')
printf '  answer to a line on an open pipe: median %s ms of %s\n' "$answer_ms" \
  "$(awk '{ printf "%.2f ", $1 / 1000 }' "$work/answers")"

say "standards mode (--uts46) beside plain mode, $runs interleaved runs (medians, ms)"
# -k in both modes: the standard rules refuse a few of the generated names.
"$idnlist" encode --uts46 -k "$work/unicode.txt" >"$work/ace-uts46.txt" 2>/dev/null || true
uts46_commands=(
  "\"$idnlist\" encode -k \"$work/unicode.txt\" >/dev/null 2>&1"
  "\"$idnlist\" encode --uts46 -k \"$work/unicode.txt\" >/dev/null 2>&1"
  "\"$idnlist\" decode -k \"$work/ace-uts46.txt\" >/dev/null 2>&1"
  "\"$idnlist\" decode --uts46 -k \"$work/ace-uts46.txt\" >/dev/null 2>&1"
  "\"$idnlist\" check -k \"$work/unicode.txt\" >/dev/null 2>&1"
)
uts46_labels=("encode unicode.txt" "encode --uts46 unicode.txt" "decode ace-uts46.txt"
              "decode --uts46 ace-uts46.txt" "check unicode.txt")
for command in "${uts46_commands[@]}"; do eval "$command" || true; done
declare -a uts46_wall uts46_cpu
time_interleaved uts46_commands uts46_labels uts46_wall uts46_cpu
uts46_encode_ratio=$(ratio_of "${uts46_wall[1]}" "${uts46_wall[0]}")
uts46_decode_ratio=$(ratio_of "${uts46_wall[3]}" "${uts46_wall[2]}")
printf '  ratio --uts46/plain: encode %s, decode %s\n' "$uts46_encode_ratio" "$uts46_decode_ratio"
# check looks at every name for look-alikes, through the same pipeline and worker pool.
check_ratio=$(ratio_of "${uts46_wall[4]}" "${uts46_wall[1]}")
printf '  ratio check/encode --uts46: %s\n' "$check_ratio"
# On all CPUs and pinned to one, as the pipeline tests run: one CPU shows what each profile asks of
# the processor, all of them what a user waits for.
profiles=(plain lookup registration transitional whatwg)
declare -A worst_profile worst_profile_name
for width in all 1; do
  pin="" where="all CPUs"
  if [[ $width == 1 ]]; then
    pin="taskset -c ${pinned_sets[1]} " where="1 CPU (taskset -c ${pinned_sets[1]})"
  fi
  say "each standards profile beside plain mode on $where, $runs interleaved runs (medians, ms)"
  profile_commands=() profile_labels=()
  for direction in encode decode; do
    input=$work/unicode.txt
    [[ $direction == decode ]] && input=$work/ace-uts46.txt
    for profile in "${profiles[@]}"; do
      profile_commands+=(
        "$pin\"$idnlist\" $direction --profile=$profile -k \"$input\" >/dev/null 2>&1")
      profile_labels+=("$direction --profile=$profile")
    done
  done
  declare -a profile_wall profile_cpu
  rm -f "$work"/profile_commands.*  # the times of the widths before
  time_interleaved profile_commands profile_labels profile_wall profile_cpu
  worst_profile[$width]=0 worst_profile_name[$width]="" profile_ratios="" profile_cpu_ratios=""
  for i in "${!profile_labels[@]}"; do
    plain=$((i < ${#profiles[@]} ? 0 : ${#profiles[@]}))
    ((i == plain)) && continue
    ratio=$(ratio_of "${profile_wall[$i]}" "${profile_wall[$plain]}")
    profile_ratios+=" ${profile_labels[$i]#*--profile=} $ratio"
    profile_cpu_ratios+=" $(ratio_of "${profile_cpu[$i]}" "${profile_cpu[$plain]}")"
    if exceeds "$ratio" "${worst_profile[$width]}"; then
      worst_profile[$width]=$ratio worst_profile_name[$width]=${profile_labels[$i]}
    fi
  done
  printf '  ratio profile/plain (encode, then decode):%s\n' "$profile_ratios"
  # On a machine shared with other work the wall time follows the processor time the run gets.
  printf '  processor time, the same order:%s\n' "$profile_cpu_ratios"
done

say "check --watch with 100,000 watched names beside check, on ten times the names, $runs interleaved runs (medians, ms)"
# Names of the same generator: some are watched themselves, the rest are looked up once each.
"$make_names" 100000 "$work/watched.txt"
# Ten copies of the list: the scale a watch list is for, where reading it is paid once among
# many more names than it holds.
watch_input=$work/watch_input.txt
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/unicode.txt"; done >"$watch_input"
# The messages kept in a file of their own, as one who looks for imitations keeps them.
watch_commands=(
  "\"$idnlist\" check -k \"$watch_input\" >/dev/null 2>\"$work/watch.err\""
  "\"$idnlist\" check -k --watch=\"$work/watched.txt\" \"$watch_input\" >/dev/null 2>\"$work/watch.err\""
)
watch_labels=("check, 10 copies" "check --watch, 10 copies")
declare -a watch_wall watch_cpu
time_interleaved watch_commands watch_labels watch_wall watch_cpu
rm -f "$watch_input" "$work/watch.err"
watch_ratio=$(ratio_of "${watch_wall[1]}" "${watch_wall[0]}")
printf '  ratio check --watch/check: %s\n' "$watch_ratio"

say "uts46_bench: the standards mode name by name, one thread, shortcuts against ICU on every name"
gbench uts46_bench

say "hostile 1 MB lines through idnlist, whole process (median of 5, ms)"
line_bytes=$((1 << 20))
for kind in descending ideographs short-labels short-ace-labels digits-a digits-9; do
  "$make_names" --line "$kind" "$line_bytes" "$work/$kind.txt"
done
"$idnlist" encode "$work/descending.txt" >"$work/front-insertions.txt"
"$idnlist" encode "$work/ideographs.txt" >"$work/ideographs-ace.txt"
hostile=(
  "encode descending" "decode front-insertions" "encode ideographs" "decode ideographs-ace"
  "encode short-labels" "decode short-ace-labels" "decode digits-a" "decode digits-9"
  "encode --uts46 short-labels" "decode --uts46 short-ace-labels" "check --uts46 short-ace-labels"
)
worst_line=0
for case in "${hostile[@]}"; do
  direction=${case% *}
  file=${case##* }
  input=$work/$file.txt
  status=0
  # shellcheck disable=SC2086 # the command and its options, split at the spaces
  "$idnlist" $direction "$input" >/dev/null 2>"$work/stderr" || status=$?
  for ((run = 0; run < 5; ++run)); do
    time_ms "\"$idnlist\" $direction \"$input\""
  done >"$work/line.times"
  ms=$(cut -d' ' -f1 "$work/line.times" | median)
  # The 50 ms bound is the plain mode's; the standards mode asks ICU about each label.
  [[ $direction == *--uts46* ]] ||
    worst_line=$(awk -v a="$worst_line" -v b="$ms" 'BEGIN { print ((b > a) ? b : a) }')
  note=""
  [ "$status" -eq 0 ] || note="exit $status: $(head -c 100 "$work/stderr" | head -n 1)"
  printf '  %-32s %8s bytes %8.1f  %s\n' "$direction $file" "$(bytes_of "$input")" "$ms" "$note"
done

say "hostile lines through idnlist --text, 1 MB and 4 MB, whole process (median of 5, ms)"
# Lines that would make a scanner look at the same characters again and again: a long stretch of
# address characters with no "@" (or one at its very end), addresses one after another, URLs one
# after another, a run of full stops, a name of many labels, and a failing name after every space.
repeat_to() {  # TEXT BYTES FILE: TEXT again and again, whole, up to BYTES, as one line
  LC_ALL=C awk -v text="$1" -v bytes="$2" 'BEGIN { keep = int(bytes / length(text)) * length(text)
    s = text; while (length(s) < keep) s = s s; printf "%s\n", substr(s, 1, keep) }' >"$3"
}
text_hostile=(
  "encode address-signs пример.рф+"
  "encode address-at-end a.b+"
  "encode addresses a@"
  "encode urls http://пример.рф:1@пример.рф/"
  "encode full-stops 。."
  "encode short-labels ä."
  "decode failing-names xn--9 "
)
text_line() {  # KIND TEXT BYTES FILE
  repeat_to "$2" "$3" "$4"
  [ "$1" != address-at-end ] || printf '@x\n' >>"$4"
}
worst_text=0 worst_text_growth=0 worst_text_kind=""
for case in "${text_hostile[@]}"; do
  read -r direction kind text <<<"$case"
  [ "$kind" != failing-names ] || text="xn--9 "
  growth_row=$(grows $((1 << 20)) "$direction --text" text_line "$kind" "$text")
  read -r at_n at_4n growth <<<"$growth_row"
  worst_text=$(awk -v a="$worst_text" -v b="$at_n" 'BEGIN { print ((b > a) ? b : a) }')
  if exceeds "$growth" "$worst_text_growth"; then
    worst_text_growth=$growth worst_text_kind=$kind
  fi
  printf '  %-28s 1 MB %8.1f   4 MB %8.1f   x%s\n' "$direction $kind" "$at_n" "$at_4n" "$growth"
done

say "zone files: idnlist --zone beside --text on the same $names-record zone ($runs interleaved runs, ms)"
# A zone as a zone writer emits it: a SOA over lines, then a record a name, its owner and its
# target both names. Text mode finds the same names in it, so the two must give the same output.
{
  printf '$ORIGIN example.\n$TTL 3600\n@ IN SOA ns.example. hostmaster.example. (\n'
  printf '  1 7200 900 1209600 300 )\n'
  awk '{ printf "%s. 3600 IN MX 10 mail.%s.\n", $0, $0 }' "$work/unicode.txt"
} >"$work/zone.txt"
"$idnlist" encode --zone "$work/zone.txt" >"$work/zone-ace.txt"
zone_same=NO
writes "$work/zone-ace.txt" encode --text "$work/zone.txt" &&
  writes "$work/zone.txt" decode --zone "$work/zone-ace.txt" && zone_same=yes
printf '  zone.txt %s bytes, zone-ace.txt %s bytes; --zone gives --text'"'"'s output and round-trips: %s\n' \
  "$(bytes_of "$work/zone.txt")" "$(bytes_of "$work/zone-ace.txt")" "$zone_same"
zone_commands=(
  "\"$idnlist\" encode --zone \"$work/zone.txt\" >/dev/null"
  "\"$idnlist\" encode --text \"$work/zone.txt\" >/dev/null"
  "\"$idnlist\" decode --zone \"$work/zone-ace.txt\" >/dev/null"
  "\"$idnlist\" decode --text \"$work/zone-ace.txt\" >/dev/null"
)
zone_labels=("idnlist encode --zone zone.txt" "idnlist encode -t zone.txt"
             "idnlist decode --zone zone-ace.txt" "idnlist decode -t zone-ace.txt")
declare -a zone_wall zone_cpu
time_interleaved zone_commands zone_labels zone_wall zone_cpu
zone_encode_ratio=$(ratio_of "${zone_wall[0]}" "${zone_wall[1]}")
zone_decode_ratio=$(ratio_of "${zone_wall[2]}" "${zone_wall[3]}")
printf '  ratio --zone/--text: encode %s, decode %s\n' "$zone_encode_ratio" "$zone_decode_ratio"

say "hostile zones, n and 4n, whole process (median of 5, ms)"
# One record continued over a million lines in parentheses, which no chunk may cut; one quoted
# string of a megabyte; and a parenthesis never closed, which makes the whole file one entry.
zone_hostile() {  # KIND UNITS FILE
  case $1 in
    long-record) awk -v n="$2" 'BEGIN { print "a ( TXT"; for (i = 0; i < n; ++i) print " \"x\""; print ")" }' ;;
    long-string) awk -v n="$2" 'BEGIN { s = "x"; while (length(s) < n) s = s s
                   printf "a TXT \"%s\"\nb CNAME b\303\274cher\n", substr(s, 1, n) }' ;;
    unclosed-parenthesis) awk -v n="$2" 'BEGIN { print "a ( TXT"; for (i = 0; i < n; ++i) print " x" }' ;;
  esac >"$3"
}
zone_hostile_cases=("long-record 250000" "long-string 1048576" "unclosed-parenthesis 250000")
worst_zone_growth=0 worst_zone_kind="" worst_zone_ms=0
for case in "${zone_hostile_cases[@]}"; do
  read -r kind units <<<"$case"
  growth_row=$(grows "$units" "encode --zone" zone_hostile "$kind")
  read -r at_n at_4n growth <<<"$growth_row"
  if exceeds "$growth" "$worst_zone_growth"; then
    worst_zone_growth=$growth worst_zone_kind=$kind worst_zone_ms=$at_4n
  fi
  printf '  %-24s n=%-8s %8.1f   4n %8.1f   x%s\n' "$kind" "$units" "$at_n" "$at_4n" "$growth"
done

say "--uts46 on lines of empty labels and labels the mapping empties, 0.25 to 4 MB (median of 5, ms)"
# Such lines once went to ICU whole, in time in the square of their length. Each row is one
# pattern and one mode at five sizes; the last column is 4 MB over 0.25 MB, 16 for a linear cost.
empty_patterns=(
  "empty ü.."
  "empty-after-ace xn--tda.."
  "soft-hyphen ü."$'\xc2\xad'"."
  "zero-width-space ü."$'\xe2\x80\x8b'"."
  "variation-selector ü."$'\xef\xb8\x80'"."
  "grapheme-joiner ü."$'\xcd\x8f'"."
  "mongolian-selector ü."$'\xe1\xa0\x8b'"."
)
empty_modes=("encode --uts46" "decode --uts46" "check --uts46" "encode -t --uts46"
             "decode -t --uts46")
empty_sizes=($((1 << 18)) $((1 << 19)) $((1 << 20)) $((2 << 20)) $((4 << 20)))
printf '  %-42s %8s %8s %8s %8s %8s %7s\n' "" 0.25MB 0.5MB 1MB 2MB 4MB growth
worst_empty=0 worst_empty_case="" worst_empty_growth=0 worst_empty_growth_case=""
for pattern in "${empty_patterns[@]}"; do
  read -r kind text <<<"$pattern"
  for bytes in "${empty_sizes[@]}"; do repeat_to "$text" "$bytes" "$work/empty-$kind-$bytes.txt"; done
  for mode in "${empty_modes[@]}"; do
    declare -A empty_ms=()
    for bytes in "${empty_sizes[@]}"; do
      for ((run = 0; run < 5; ++run)); do
        time_ms "\"$idnlist\" $mode -k \"$work/empty-$kind-$bytes.txt\""
      done >"$work/empty.times"
      empty_ms[$bytes]=$(cut -d' ' -f1 "$work/empty.times" | median)
    done
    one_mb=${empty_ms[$((1 << 20))]}
    growth=$(awk -v a="${empty_ms[$((4 << 20))]}" -v b="${empty_ms[$((1 << 18))]}" \
      'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
    if exceeds "$one_mb" "$worst_empty"; then
      worst_empty=$one_mb worst_empty_case="$kind, $mode"
    fi
    if exceeds "$growth" "$worst_empty_growth"; then
      worst_empty_growth=$growth worst_empty_growth_case="$kind, $mode"
    fi
    printf '  %-42s' "$kind, $mode"
    for bytes in "${empty_sizes[@]}"; do printf ' %8.1f' "${empty_ms[$bytes]}"; done
    printf ' %6sx\n' "$growth"
    unset empty_ms
  done
  rm -f "$work"/empty-"$kind"-*.txt
done

say "records, unique and one CSV field beside plain encode and decode, $runs interleaved runs (ms)"
# The names as a CSV export with three other columns, one of them quoted with a comma and a dot.
awk '{ printf "%d,%s,ads,\"a.b, c\"\r\n", NR, $0 }' "$work/unicode.txt" \
  >"$work/names.csv"
record_commands=(
  "\"$idnlist\" encode \"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" encode --format=jsonl \"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" encode --format=tsv \"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" decode \"$work/ace.txt\" >/dev/null"
  "\"$idnlist\" decode --format=jsonl \"$work/ace.txt\" >/dev/null"
  "\"$idnlist\" decode --format=tsv \"$work/ace.txt\" >/dev/null"
  "\"$idnlist\" unique \"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" encode --csv --field=2 \"$work/names.csv\" >/dev/null"
)
record_labels=("encode" "encode --format=jsonl" "encode --format=tsv" "decode"
               "decode --format=jsonl" "decode --format=tsv" "unique" "encode --csv --field=2")
for command in "${record_commands[@]}"; do eval "$command"; done
declare -a record_wall record_cpu
time_interleaved record_commands record_labels record_wall record_cpu
jsonl_encode_ratio=$(ratio_of "${record_wall[1]}" "${record_wall[0]}")
tsv_encode_ratio=$(ratio_of "${record_wall[2]}" "${record_wall[0]}")
jsonl_decode_ratio=$(ratio_of "${record_wall[4]}" "${record_wall[3]}")
tsv_decode_ratio=$(ratio_of "${record_wall[5]}" "${record_wall[3]}")
unique_ratio=$(ratio_of "${record_wall[6]}" "${record_wall[0]}")
field_ratio=$(ratio_of "${record_wall[7]}" "${record_wall[0]}")
printf '  ratio jsonl/plain: encode %s, decode %s; tsv/plain: encode %s, decode %s\n' \
  "$jsonl_encode_ratio" "$jsonl_decode_ratio" "$tsv_encode_ratio" "$tsv_decode_ratio"
printf '  ratio unique/encode %s; --field on names.csv (%s bytes)/line mode %s\n' "$unique_ratio" \
  "$(bytes_of "$work/names.csv")" "$field_ratio"
# On a machine shared with other work the wall time follows the processor time the run gets.
printf '  processor time: jsonl/plain encode %s, decode %s; tsv/plain encode %s, decode %s;' \
  "$(ratio_of "${record_cpu[1]}" "${record_cpu[0]}")" "$(ratio_of "${record_cpu[4]}" "${record_cpu[3]}")" \
  "$(ratio_of "${record_cpu[2]}" "${record_cpu[0]}")" "$(ratio_of "${record_cpu[5]}" "${record_cpu[3]}")"
printf ' unique/encode %s; --field/line mode %s\n' "$(ratio_of "${record_cpu[6]}" "${record_cpu[0]}")" \
  "$(ratio_of "${record_cpu[7]}" "${record_cpu[0]}")"

say "hostile inputs for records, tables and unique, n and 4n, whole process (median of 5, ms)"
# A line of a megabyte as a record, a quoted CSV field of a megabyte holding line breaks and
# doubled quotes, and a million times one name for unique.
record_hostile() {  # KIND UNITS FILE
  case $1 in
    record-line) awk -v n="$2" 'BEGIN { s = "\303\274."; while (length(s) < n) s = s s
                   printf "%s\n", substr(s, 1, n) }' ;;
    quoted-field) awk -v n="$2" 'BEGIN { s = "x\n\"\"y,"; while (length(s) < n) s = s s
                    printf "1,\"%s\",b\n2,b\303\274cher.de,c\n", substr(s, 1, n) }' ;;
    duplicates) awk -v n="$2" 'BEGIN { for (i = 0; i < n; ++i) print "b\303\274cher.de" }' ;;
  esac >"$3"
}
record_hostile_cases=("record-line 1048576 encode --format=jsonl"
                      "quoted-field 1048576 encode --csv --field=2"
                      "duplicates 1000000 unique")
worst_record_growth=0 worst_record_kind="" worst_record_ms=0
for case in "${record_hostile_cases[@]}"; do
  read -r kind units mode <<<"$case"
  growth_row=$(grows "$units" "$mode" record_hostile "$kind")
  read -r at_n at_4n growth <<<"$growth_row"
  if exceeds "$growth" "$worst_record_growth"; then
    worst_record_growth=$growth worst_record_kind=$kind worst_record_ms=$at_4n
  fi
  printf '  %-40s n=%-8s %8.1f   4n %8.1f   x%s\n' "$kind ($mode)" "$units" "$at_n" "$at_4n" \
    "$growth"
done

say "peak resident memory of idnlist (KB)"
rss_small=n/a rss_large=n/a rss_decode_small=n/a rss_decode_large=n/a
if [ -x /usr/bin/time ]; then
  rss() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null && cat "$work/rss"; }
  "$make_names" $((names * 10)) "$work/large.txt"
  rss_small=$(rss "$idnlist" encode "$work/unicode.txt")
  rss_large=$(rss "$idnlist" encode "$work/large.txt")
  rss_decode_small=$(rss "$idnlist" decode "$work/ace.txt")
  rss_decode_large=$("$idnlist" encode "$work/large.txt" |
    /usr/bin/time -f %M -o "$work/rss" "$idnlist" decode >/dev/null && cat "$work/rss")
  printf '  encode: %s names %s, %s names (%s bytes) %s\n' "$names" "$rss_small" \
    $((names * 10)) "$(bytes_of "$work/large.txt")" "$rss_large"
  printf '  decode: %s names %s, %s names (from a pipe) %s\n' "$names" "$rss_decode_small" \
    $((names * 10)) "$rss_decode_large"
  rm -f "$work/large.txt"
else
  echo "  /usr/bin/time is missing (Debian package 'time'); memory not measured"
fi

python_row=()
if grep -q '^IDN_PYTHON:BOOL=ON' "$build/CMakeCache.txt" &&
  cmake --build "$build" -j"$(nproc)" --target idnlist_python >/dev/null; then
  say "the Python module beside a Python loop over encodings.idna, $names names"
  # Debian's Python, which the module is built for.
  PYTHONPATH=$build/python /usr/bin/python3 "$root/bench/python_bench.py" "$work/unicode.txt" \
    "$runs" | tee "$work/python.txt"
  python_ms() { awk -v w="$1" '$1 == w { print $2 }' "$work/python.txt"; }
  for direction in encode decode; do
    module=$(python_ms "module_$direction") loop=$(python_ms "loop_$direction")
    python_row+=("$direction $module $loop $(awk -v a="$loop" -v b="$module" 'BEGIN { printf "%.1f", a / b }')")
  done
else
  echo "run_suite: the Python module is not built (IDN_PYTHON); not measured" >&2
fi

window=()
if [ -x "$build/bench/form1_bench" ]; then
  say "form1_bench: the window, offscreen"
  gbench form1_bench env QT_QPA_PLATFORM=offscreen
  while IFS= read -r name; do
    window+=("$name $(median_ms "$work/form1_bench.csv" "$name")")
  done < <(awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1 }' \
    "$work/form1_bench.csv")
  resident=BM_ResidentAfterEncodes/1000000/iterations:1/real_time
  window_x=$(csv_counter "$work/form1_bench.csv" "$resident" encoded_x_list)
  window_list_bytes=$(csv_counter "$work/form1_bench.csv" "$resident" list_bytes)
  # From outside too: the peak, transient copies included, of a process that does only that.
  window_peak_kb=n/a
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/form1_rss" env QT_QPA_PLATFORM=offscreen \
      "$build/bench/form1_bench" --benchmark_filter='^BM_ResidentAfterEncodes' >/dev/null 2>&1 &&
      window_peak_kb=$(cat "$work/form1_rss")
  fi
fi

met() {  # VALUE LIMIT: "met" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "" || v == "n/a") print "-"; else print (v + 0 <= l + 0) ? "met" : "NOT met" }'
}
row() { printf '%-40s %-50s %s\n' "$1" "$2" "$3"; }
one() { awk -v v="$1" 'BEGIN { if (v == "") print "?"; else printf "%.1f", v }'; }
codec=$work/codec_bench.csv
encode_ns=$(csv_median "$codec" "perItem/EncodeLabel" 4)
decode_ns=$(csv_median "$codec" "perItem/DecodeLabel" 4)
per_label() {  # NAME: the median ns of a per-label benchmark, to one place
  one "$(csv_median "$codec" "perItem/$1" 4)"
}
encode_allocating=$(csv_counter "$codec" "perItem/EncodeLabel" allocating)
decode_allocating=$(csv_counter "$codec" "perItem/DecodeLabel" allocating)
allocating=$(awk -v a="${encode_allocating:-1}" -v b="${decode_allocating:-1}" 'BEGIN { print a + b }')
encode_domain_ns=$(csv_median "$codec" "perItem/EncodingDomain" 4)
decode_domain_ns=$(csv_median "$codec" "perItem/DecodingDomain" 4)

# The slowest 1 MB line in the codec, and how each kind grows with the line's length: the
# exponent k of time ~ n^k fitted by least squares to the median CPU times of all five sizes
# (64 KB to 1 MB), which one noisy size cannot swing as it swung the ratio of two. Over these
# sizes n log n gives k of about 1.1 and n squared 2; the limit leaves room for the caches, which
# a long line outgrows.
growth_limit=1.3
worst_codec=0 worst_growth=0 worst_kind="" growth_rows=""
for kind in EncodeDescending DecodeFrontInsertions EncodeIdeographs DecodeIdeographs \
  DecodeDigitsA DecodeDigits9 EncodeShortLabels DecodeShortLabels; do
  large=$(median_ms "$codec" "hostileLine/$kind/1048576" 4)
  growth=$(awk -F, -v want="^\"hostileLine/$kind/[0-9]+_median\"$" '$1 ~ want {
      split($1, part, "/"); n = part[3] + 0
      f = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "ms" ? 1 : 1000
      x = log(n); y = log($4 * f); sx += x; sy += y; sxx += x * x; sxy += x * y; m++
    } END { if (m >= 3) printf "%.2f", (m * sxy - sx * sy) / (m * sxx - sx * sx) }' "$codec")
  if [ -z "$large" ] || [ -z "$growth" ]; then continue; fi
  worst_codec=$(awk -v a="$worst_codec" -v b="$large" 'BEGIN { print ((b > a) ? b : a) }')
  if exceeds "$growth" "$worst_growth"; then
    worst_growth=$growth worst_kind=$kind
  fi
  growth_rows+=$(printf '\n    %-24s 1 MB %8.2f ms   time ~ n^%s over 64 KB to 1 MB' "$kind" \
    "$large" "$growth")
done

list=$work/list_bench.csv
names_per_s() {  # NAME: the median items per second in millions
  awk -F, -v want="\"$1_median\"" '$1 == want { printf "%.2f M names/s, %.0f ms", $7 / 1e6, $3 }' "$list"
}

rss_flat=n/a
if [ "$rss_small" != n/a ]; then
  # Flat: ten times the names may cost a buffer or two more, nowhere near ten times the memory.
  rss_flat=$(awk -v a="$rss_small" -v b="$rss_large" -v c="$rss_decode_small" \
    -v d="$rss_decode_large" 'BEGIN { print (b <= a * 1.5 && d <= c * 1.5 &&
                                             b < 100000 && d < 100000) ? "met" : "NOT met" }')
fi

echo
echo "================================ summary ================================"
echo "machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
# A copy of the tree that is no git checkout has no commit to name.
if head=$(git -C "$root" rev-parse --short HEAD 2>/dev/null); then
  changes=$(git -C "$root" status --porcelain -- codec text platform files core cli | wc -l)
  echo "build: $build ($build_type) at $head," \
    "$changes uncommitted files in codec/ text/ platform/ files/ core/ cli/"
else
  echo "build: $build ($build_type) from $root, which is not a git checkout"
fi
echo "times: medians of 5 Google Benchmark repetitions${BENCH_ARGS:+ (with $BENCH_ARGS)}" \
  "and of $runs whole-process runs (wall clock); the codec's are CPU time on one pinned CPU"
echo
row "target" "measured" "verdict"
row "per label encode <= 75 ns" "$(one "$encode_ns") ns (learned: $(per_label EncodeLabelLearned))" \
  "$(met "$encode_ns" 75)"
row "per label decode <= 50 ns" "$(one "$decode_ns") ns (learned: $(per_label DecodeLabelLearned))" \
  "$(met "$decode_ns" 50)"
row "no allocation with a reused buffer" \
  "labels that allocate: encode ${encode_allocating:-?}, decode ${decode_allocating:-?} of 4096" \
  "$(met "$allocating" 0)"
row "all CPUs: idnlist encode <= 1.25 x floor" \
  "$encode_ratio x ($(one "${process[0]}") / $(one "${process[1]}") ms)" "$(met "$encode_ratio" 1.25)"
row "all CPUs: idnlist decode <= 1.25 x floor" \
  "$decode_ratio x ($(one "${process[2]}") / $(one "${process[3]}") ms)" "$(met "$decode_ratio" 1.25)"
for width in 1 2; do
  limit=$([ "$width" = 1 ] && echo 1.25 || echo 1.0)
  for direction in encode decode; do
    i=$([ "$direction" = encode ] && echo 0 || echo 2)
    row "$width CPU: idnlist $direction <= $limit x floor" \
      "${pinned[$width.$direction]} x ($(one "${pinned[$width.$i]}") / $(one "${pinned[$width.$((i + 1))]}") ms)" \
      "$(met "${pinned[$width.$direction]}" "$limit")"
  done
done
row "through a pipe: idnlist <= 1.0 x floor" \
  "$pipe_ratio x ($(one "$pipe_bulk") / $(one "$pipe_floor") ms)" "$(met "$pipe_ratio" 1.0)"
row "answer on an open pipe <= 50 ms" "$answer_ms ms (median of 21)" "$(met "$answer_ms" 50)"
row "any 1 MB line <= 50 ms: idnlist" "worst $(one "$worst_line") ms (whole process)" \
  "$(met "$worst_line" 50)"
row "text mode encode <= 1.5 x line mode" \
  "$text_encode_ratio x ($(one "${process[4]}") hosts.txt / $(one "${process[0]}") ms)" \
  "$(met "$text_encode_ratio" 1.5)"
row "text mode decode <= 1.5 x line mode" \
  "$text_decode_ratio x ($(one "${process[5]}") hosts-ace.txt / $(one "${process[2]}") ms)" \
  "$(met "$text_decode_ratio" 1.5)"
row "text mode lines <= n log n (x4.4, limit x5.5)" \
  "worst x$worst_text_growth, 1 MB -> 4 MB, $worst_text_kind; 1 MB worst $(one "$worst_text") ms" \
  "$(met "$worst_text_growth" 5.5)"
row "zone encode <= 1.5 x text mode" \
  "$zone_encode_ratio x ($(one "${zone_wall[0]}") / $(one "${zone_wall[1]}") ms), same: $zone_same" \
  "$(met "$zone_encode_ratio" 1.5)"
row "zone decode <= 1.5 x text mode" \
  "$zone_decode_ratio x ($(one "${zone_wall[2]}") / $(one "${zone_wall[3]}") ms)" \
  "$(met "$zone_decode_ratio" 1.5)"
row "hostile zones linear (4n: x4, limit x5.5)" \
  "worst x$worst_zone_growth, $worst_zone_kind ($(one "$worst_zone_ms") ms at 4n)" \
  "$(met "$worst_zone_growth" 5.5)"
for entry in "encode jsonl $jsonl_encode_ratio 1 0" "encode tsv $tsv_encode_ratio 2 0" \
  "decode jsonl $jsonl_decode_ratio 4 3" "decode tsv $tsv_decode_ratio 5 3"; do
  read -r direction format ratio a b <<<"$entry"
  row "$direction --format=$format <= 1.3 x plain" \
    "$ratio x ($(one "${record_wall[$a]}") / $(one "${record_wall[$b]}") ms)" "$(met "$ratio" 1.3)"
done
row "unique <= 1.5 x encode" \
  "$unique_ratio x ($(one "${record_wall[6]}") / $(one "${record_wall[0]}") ms)" \
  "$(met "$unique_ratio" 1.5)"
row "--field on a CSV <= 1.5 x line mode" \
  "$field_ratio x ($(one "${record_wall[7]}") / $(one "${record_wall[0]}") ms)" \
  "$(met "$field_ratio" 1.5)"
row "records, CSV field, unique linear (x4, <= x5.5)" \
  "worst x$worst_record_growth, $worst_record_kind ($(one "$worst_record_ms") ms at 4n)" \
  "$(met "$worst_record_growth" 5.5)"
row "--uts46 empty labels: 1 MB line <= 200 ms" \
  "worst $(one "$worst_empty") ms ($worst_empty_case)" "$(met "$worst_empty" 200)"
row "--uts46 empty labels <= n log n (x19.6, limit x24)" \
  "worst x$worst_empty_growth, 0.25 MB -> 4 MB, $worst_empty_growth_case" \
  "$(met "$worst_empty_growth" 24)"
row "any 1 MB line <= 50 ms: codec" "worst $(one "$worst_codec") ms" "$(met "$worst_codec" 50)"
row "growth <= n log n (n^1.1, limit n^$growth_limit)" \
  "worst n^$worst_growth, 64 KB to 1 MB, $worst_kind" "$(met "$worst_growth" "$growth_limit")"
row "idnlist memory flat (<= 1.5x), < 100 MB" \
  "enc $rss_small -> $rss_large KB, dec $rss_decode_small -> $rss_decode_large KB" "$rss_flat"
uts46=$work/uts46_bench.csv
uts46_vs_icu() {  # ToAscii or ToUnicode: shortcut / every name through ICU, and both in ms
  awk -v a="$(median_ms "$uts46" "eachName/$1_Shortcut")" \
    -v b="$(median_ms "$uts46" "eachName/$1_IcuEveryName")" \
    'BEGIN { if (a == "" || b == "") print "? x"; else printf "%.2f x (%.0f / %.0f ms)", a / b, a, b }'
}
uts46_ascii=$(uts46_vs_icu ToAscii)
uts46_unicode=$(uts46_vs_icu ToUnicode)
row "idnlist encode --uts46 <= 2 x plain" \
  "$uts46_encode_ratio x ($(one "${uts46_wall[1]}") / $(one "${uts46_wall[0]}") ms)" \
  "$(met "$uts46_encode_ratio" 2)"
row "idnlist decode --uts46 <= 2 x plain" \
  "$uts46_decode_ratio x ($(one "${uts46_wall[3]}") / $(one "${uts46_wall[2]}") ms)" \
  "$(met "$uts46_decode_ratio" 2)"
row "idnlist check <= 3 x encode --uts46" \
  "$check_ratio x ($(one "${uts46_wall[4]}") / $(one "${uts46_wall[1]}") ms)" \
  "$(met "$check_ratio" 3)"
for width in all 1; do
  row "$([[ $width == all ]] && echo "all CPUs" || echo "1 CPU"): each --profile <= 2 x plain" \
    "worst ${worst_profile[$width]} x (${worst_profile_name[$width]})" \
    "$(met "${worst_profile[$width]}" 2)"
done
row "check --watch (100,000 names, 10 x list) <= 2 x check" \
  "$watch_ratio x ($(one "${watch_wall[1]}") / $(one "${watch_wall[0]}") ms)" \
  "$(met "$watch_ratio" 2)"
row "uts46 ToASCII < ICU on every name" "$uts46_ascii" "$(met "${uts46_ascii%% *}" 0.999)"
row "uts46 ToUnicode < ICU on every name" "$uts46_unicode" "$(met "${uts46_unicode%% *}" 0.999)"
for entry in "${python_row[@]}"; do
  read -r direction module loop speedup <<<"$entry"
  row "python $direction >= 5 x encodings.idna loop" \
    "$speedup x ($(one "$loop") / $(one "$module") ms, a list of $names)" \
    "$(awk -v v="$speedup" 'BEGIN { print (v + 0 >= 5) ? "met" : "NOT met" }')"
done
if ((${#window[@]})); then
  for entry in "${window[@]}"; do
    read -r name ms <<<"$entry"
    # A command on 100,000 names within 0.3 s, on a million within 2 s; a key typed into a long
    # list or line, repaint included, within 0.2 s, the longest the window may stop repainting.
    limit=300
    [[ $name == */1000000* ]] && limit=2000
    [[ $name == BM_Type* ]] && limit=200
    row "window $name <= $limit ms" "$(one "$ms") ms" "$(met "$ms" "$limit")"
    [[ $name == BM_EncodeAll/1000000* ]] &&
      row "window Encode all, 1,000,000 < 600 ms" "$(one "$ms") ms" "$(met "$ms" 599.9)"
  done
  peak_x=$(awk -v k="$window_peak_kb" -v b="$window_list_bytes" \
    'BEGIN { if (k == "n/a" || b + 0 == 0) print "n/a"; else printf "%.1f", k * 1024 / b }')
  row "window load + 5 Encode all <= 10 x list" \
    "$(one "$window_x") x resident, peak $window_peak_kb KB = $peak_x x" "$(met "$window_x" 10)"
else
  row "window, 100,000 names <= 0.3 s" "not measured (no form1_bench results)" "-"
fi
cat <<EOF

per label, "learned": each label of the stream 64 times in a row, so the branch predictor knows it:
  what is left is the work; the rest of the realistic figure is the branches the data decides
per label on UTF-8: encode $(per_label EncodeLabelUtf8) ns, decode $(per_label DecodeLabelUtf8) ns (learned $(per_label EncodeLabelUtf8Learned) / $(per_label DecodeLabelUtf8Learned)); through UTF-16 and back: $(per_label EncodeLabelViaUtf16) / $(per_label DecodeLabelViaUtf16) ns
per name: EncodingDomain $(one "$encode_domain_ns") ns, DecodingDomain $(one "$decode_domain_ns") ns; on UTF-8 $(per_label EncodingDomainUtf8) / $(per_label DecodingDomainUtf8) ns
whole process, cpu time (threads included): idnlist encode $(one "${cpu[0]}") ms, decode $(one "${cpu[2]}") ms; floor $(one "${cpu[1]}") / $(one "${cpu[3]}") ms
list core: EncodeList $(names_per_s wholeList/Encode); DecodeList $(names_per_s wholeList/Decode)
           in pieces, UTF-8 to UTF-8: encode $(names_per_s streamInPieces/Encode); decode $(names_per_s streamInPieces/Decode)
hostile lines in the codec (medians):$growth_rows
EOF
