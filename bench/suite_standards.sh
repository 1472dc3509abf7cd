# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: the standards mode beside plain mode, each profile, check and
# check --watch; the standards mode name by name against ICU; and its lines of empty labels.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
