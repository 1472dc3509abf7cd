# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: zone mode beside text mode on a zone of a million records, and
# hostile zones at n and 4n.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
