# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: hostile lines of a megabyte through idnlist, and through
# idnlist --text at 1 and 4 MB.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
