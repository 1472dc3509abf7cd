# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: its inputs, a million names; the codec's and the list core's
# benchmarks; idnlist as a whole process beside floor_copy on every CPU, on one and on two,
# through pipes and as a co-process; and its peak resident memory.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
