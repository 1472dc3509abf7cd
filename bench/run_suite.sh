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

bytes_of() { stat -c %s "$1"; }

say "inputs (in $work)"
"$make_names" "$names" "$work/unicode.txt"
"$idnlist" encode "$work/unicode.txt" >"$work/ace.txt"
if "$idnlist" decode "$work/ace.txt" | cmp -s - "$work/unicode.txt"; then
  round_trip=yes
else
  round_trip=NO
fi
printf '%s names: unicode.txt %s bytes, ace.txt %s bytes; decode(encode(list)) == list: %s\n' \
  "$names" "$(bytes_of "$work/unicode.txt")" "$(bytes_of "$work/ace.txt")" "$round_trip"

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
# A benchmark's median real time in ms, whatever unit it was reported in.
median_ms() {  # FILE NAME
  awk -F, -v want="\"$2_median\"" '$1 == want {
      f = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "ms" ? 1 : 1000; printf "%.3f", $3 * f }' \
    "$1" 2>/dev/null
}
csv_counter() {  # FILE NAME COUNTER: a user counter of the median row
  awk -F, -v want="\"$2_median\"" -v counter="$3" '
      /^name,/ { for (i = 1; i <= NF; ++i) if ($i == "\"" counter "\"") c = i }
      $1 == want && c { print $c }' "$1" 2>/dev/null
}

say "codec_bench: per label and per name (ns each), hostile lines (ms each)"
gbench codec_bench
say "list_bench: the list core on $names names"
gbench list_bench

say "whole process, $runs interleaved runs after one warm-up (medians, ms)"
commands=(
  "\"$idnlist\" encode \"$work/unicode.txt\" >/dev/null"
  "\"$floor\" <\"$work/unicode.txt\" >/dev/null"
  "\"$idnlist\" decode \"$work/ace.txt\" >/dev/null"
  "\"$floor\" <\"$work/ace.txt\" >/dev/null"
)
labels=("idnlist encode unicode.txt" "floor_copy < unicode.txt" "idnlist decode ace.txt"
        "floor_copy < ace.txt")
for command in "${commands[@]}"; do eval "$command"; done
for ((run = 0; run < runs; ++run)); do
  for i in "${!commands[@]}"; do time_ms "${commands[$i]}" >>"$work/process.$i"; done
done
declare -a process cpu
for i in "${!commands[@]}"; do
  process[i]=$(cut -d' ' -f1 "$work/process.$i" | median)
  cpu[i]=$(cut -d' ' -f2 "$work/process.$i" | median)
  printf '  %-28s wall %7.1f  cpu %7.1f   wall of each run: %s\n' "${labels[$i]}" \
    "${process[$i]}" "${cpu[$i]}" "$(cut -d' ' -f1 "$work/process.$i" | tr '\n' ' ')"
done
encode_ratio=$(awk -v a="${process[0]}" -v b="${process[1]}" 'BEGIN { printf "%.2f", a / b }')
decode_ratio=$(awk -v a="${process[2]}" -v b="${process[3]}" 'BEGIN { printf "%.2f", a / b }')
printf '  ratio encode/floor %s, decode/floor %s\n' "$encode_ratio" "$decode_ratio"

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
)
worst_line=0
for case in "${hostile[@]}"; do
  read -r direction file <<<"$case"
  input=$work/$file.txt
  status=0
  "$idnlist" "$direction" "$input" >/dev/null 2>"$work/stderr" || status=$?
  for ((run = 0; run < 5; ++run)); do
    time_ms "\"$idnlist\" $direction \"$input\""
  done >"$work/line.times"
  ms=$(cut -d' ' -f1 "$work/line.times" | median)
  worst_line=$(awk -v a="$worst_line" -v b="$ms" 'BEGIN { print (b > a) ? b : a }')
  note=""
  [ "$status" -eq 0 ] || note="exit $status: $(head -c 100 "$work/stderr" | head -n 1)"
  printf '  %-32s %8s bytes %8.1f  %s\n' "$direction $file" "$(bytes_of "$input")" "$ms" "$note"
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

window=()
if [ -x "$build/bench/form1_bench" ]; then
  say "form1_bench: the window, offscreen"
  gbench form1_bench env QT_QPA_PLATFORM=offscreen
  while IFS= read -r name; do
    window+=("$name $(median_ms "$work/form1_bench.csv" "$name")")
  done < <(awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1 }' \
    "$work/form1_bench.csv")
fi

met() {  # VALUE LIMIT: "met" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "" || v == "n/a") print "-"; else print (v + 0 <= l + 0) ? "met" : "NOT met" }'
}
row() { printf '%-40s %-50s %s\n' "$1" "$2" "$3"; }
one() { awk -v v="$1" 'BEGIN { if (v == "") print "?"; else printf "%.1f", v }'; }
codec=$work/codec_bench.csv
encode_ns=$(csv_median "$codec" "perItem/EncodeLabel" 3)
decode_ns=$(csv_median "$codec" "perItem/DecodeLabel" 3)
encode_allocating=$(csv_counter "$codec" "perItem/EncodeLabel" allocating)
decode_allocating=$(csv_counter "$codec" "perItem/DecodeLabel" allocating)
allocating=$(awk -v a="${encode_allocating:-1}" -v b="${decode_allocating:-1}" 'BEGIN { print a + b }')
encode_domain_ns=$(csv_median "$codec" "perItem/EncodingDomain" 3)
decode_domain_ns=$(csv_median "$codec" "perItem/DecodingDomain" 3)

# The slowest 1 MB line in the codec, and how each kind grows from 256 KB to 1 MB: n log n gives
# x4.4, n squared x16. The limit leaves a quarter for the caches, which a long line outgrows; a
# fit to n log n would not do, as it also rejects a cost that grows slower (linear, by 25 %).
worst_codec=0 worst_growth=0 worst_kind="" growth_rows=""
for kind in EncodeDescending DecodeFrontInsertions EncodeIdeographs DecodeIdeographs \
  DecodeDigitsA DecodeDigits9 EncodeShortLabels DecodeShortLabels; do
  large=$(median_ms "$codec" "hostileLine/$kind/1048576")
  medium=$(median_ms "$codec" "hostileLine/$kind/262144")
  if [ -z "$large" ] || [ -z "$medium" ]; then continue; fi
  growth=$(awk -v a="$large" -v b="$medium" 'BEGIN { printf "%.1f", a / b }')
  worst_codec=$(awk -v a="$worst_codec" -v b="$large" 'BEGIN { print (b > a) ? b : a }')
  if awk -v a="$worst_growth" -v b="$growth" 'BEGIN { exit !(b > a) }'; then
    worst_growth=$growth worst_kind=$kind
  fi
  growth_rows+=$(printf '\n    %-24s 1 MB %8.2f ms   x%s from 256 KB' "$kind" "$large" "$growth")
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
changes=$(git -C "$root" status --porcelain -- codec batch cli 2>/dev/null | wc -l)
echo "build: $build ($build_type) at $(git -C "$root" rev-parse --short HEAD 2>/dev/null)," \
  "$changes uncommitted files in codec/ batch/ cli/"
echo "times: medians of 5 Google Benchmark repetitions${BENCH_ARGS:+ (with $BENCH_ARGS)}" \
  "and of $runs whole-process runs (wall clock)"
echo
row "target" "measured" "verdict"
row "per label encode <= 75 ns" "$(one "$encode_ns") ns" "$(met "$encode_ns" 75)"
row "per label decode <= 50 ns" "$(one "$decode_ns") ns" "$(met "$decode_ns" 50)"
row "no allocation with a reused buffer" \
  "labels that allocate: encode ${encode_allocating:-?}, decode ${decode_allocating:-?} of 4096" \
  "$(met "$allocating" 0)"
row "idnlist encode <= 1.25 x floor" \
  "$encode_ratio x ($(one "${process[0]}") / $(one "${process[1]}") ms)" "$(met "$encode_ratio" 1.25)"
row "idnlist decode <= 1.25 x floor" \
  "$decode_ratio x ($(one "${process[2]}") / $(one "${process[3]}") ms)" "$(met "$decode_ratio" 1.25)"
row "any 1 MB line <= 50 ms: idnlist" "worst $(one "$worst_line") ms (whole process)" \
  "$(met "$worst_line" 50)"
row "any 1 MB line <= 50 ms: codec" "worst $(one "$worst_codec") ms" "$(met "$worst_codec" 50)"
row "growth <= n log n (x4.4, limit x5.5)" "worst x$worst_growth, 256 KB -> 1 MB, $worst_kind" \
  "$(met "$worst_growth" 5.5)"
row "idnlist memory flat (<= 1.5x), < 100 MB" \
  "enc $rss_small -> $rss_large KB, dec $rss_decode_small -> $rss_decode_large KB" "$rss_flat"
if ((${#window[@]})); then
  for entry in "${window[@]}"; do
    read -r name ms <<<"$entry"
    # 100,000 names within 0.3 s, a million within 2 s.
    limit=300
    [[ $name == */1000000* ]] && limit=2000
    row "window $name <= $limit ms" "$(one "$ms") ms" "$(met "$ms" "$limit")"
  done
else
  row "window, 100,000 names <= 0.3 s" "not measured (no form1_bench results)" "-"
fi
cat <<EOF

per name: EncodingDomain $(one "$encode_domain_ns") ns, DecodingDomain $(one "$decode_domain_ns") ns
whole process, cpu time (threads included): idnlist encode $(one "${cpu[0]}") ms, decode $(one "${cpu[2]}") ms; floor $(one "${cpu[1]}") / $(one "${cpu[3]}") ms
list core: EncodeList $(names_per_s wholeList/Encode); DecodeList $(names_per_s wholeList/Decode)
           in pieces, UTF-8 to UTF-8: encode $(names_per_s streamInPieces/Encode); decode $(names_per_s streamInPieces/Decode)
hostile lines in the codec (medians):$growth_rows
EOF
