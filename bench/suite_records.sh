# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: records, unique and one CSV field beside plain encode and
# decode, and their hostile inputs at n and 4n.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
