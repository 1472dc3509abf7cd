# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh, last: the table of each target beside what the sections before
# measured, and the figures that have no target.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

met() {  # VALUE LIMIT: "met" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "" || v == "n/a") print "-"; else print (v + 0 <= l + 0) ? "met" : "NOT met" }'
}
row() { printf '%-40s %-50s %s\n' "$1" "$2" "$3"; }
one() { awk -v v="$1" 'BEGIN { if (v == "") print "?"; else printf "%.1f", v }'; }
ratio_row() {  # LABEL RATIO A B LIMIT [AFTER]: "RATIO x (A / B ms)AFTER", met when RATIO <= LIMIT
  row "$1" "$2 x ($(one "$3") / $(one "$4") ms)${6:-}" "$(met "$2" "$5")"
}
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
ratio_row "all CPUs: idnlist encode <= 1.25 x floor" \
  "$encode_ratio" "${process[0]}" "${process[1]}" 1.25
ratio_row "all CPUs: idnlist decode <= 1.25 x floor" \
  "$decode_ratio" "${process[2]}" "${process[3]}" 1.25
for width in 1 2; do
  limit=$([ "$width" = 1 ] && echo 1.25 || echo 1.0)
  for direction in encode decode; do
    i=$([ "$direction" = encode ] && echo 0 || echo 2)
    ratio_row "$width CPU: idnlist $direction <= $limit x floor" \
      "${pinned[$width.$direction]}" "${pinned[$width.$i]}" "${pinned[$width.$((i + 1))]}" "$limit"
  done
done
ratio_row "through a pipe: idnlist <= 1.0 x floor" "$pipe_ratio" "$pipe_bulk" "$pipe_floor" 1.0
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
ratio_row "zone encode <= 1.5 x text mode" \
  "$zone_encode_ratio" "${zone_wall[0]}" "${zone_wall[1]}" 1.5 ", same: $zone_same"
ratio_row "zone decode <= 1.5 x text mode" \
  "$zone_decode_ratio" "${zone_wall[2]}" "${zone_wall[3]}" 1.5
row "hostile zones linear (4n: x4, limit x5.5)" \
  "worst x$worst_zone_growth, $worst_zone_kind ($(one "$worst_zone_ms") ms at 4n)" \
  "$(met "$worst_zone_growth" 5.5)"
for entry in "encode jsonl $jsonl_encode_ratio 1 0" "encode tsv $tsv_encode_ratio 2 0" \
  "decode jsonl $jsonl_decode_ratio 4 3" "decode tsv $tsv_decode_ratio 5 3"; do
  read -r direction format ratio a b <<<"$entry"
  ratio_row "$direction --format=$format <= 1.3 x plain" \
    "$ratio" "${record_wall[$a]}" "${record_wall[$b]}" 1.3
done
ratio_row "unique <= 1.5 x encode" "$unique_ratio" "${record_wall[6]}" "${record_wall[0]}" 1.5
ratio_row "--field on a CSV <= 1.5 x line mode" \
  "$field_ratio" "${record_wall[7]}" "${record_wall[0]}" 1.5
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
ratio_row "idnlist encode --uts46 <= 2 x plain" \
  "$uts46_encode_ratio" "${uts46_wall[1]}" "${uts46_wall[0]}" 2
ratio_row "idnlist decode --uts46 <= 2 x plain" \
  "$uts46_decode_ratio" "${uts46_wall[3]}" "${uts46_wall[2]}" 2
ratio_row "idnlist check <= 3 x encode --uts46" \
  "$check_ratio" "${uts46_wall[4]}" "${uts46_wall[1]}" 3
for width in all 1; do
  row "$([[ $width == all ]] && echo "all CPUs" || echo "1 CPU"): each --profile <= 2 x plain" \
    "worst ${worst_profile[$width]} x (${worst_profile_name[$width]})" \
    "$(met "${worst_profile[$width]}" 2)"
done
ratio_row "check --watch (100,000 names, 10 x list) <= 2 x check" \
  "$watch_ratio" "${watch_wall[1]}" "${watch_wall[0]}" 2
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
