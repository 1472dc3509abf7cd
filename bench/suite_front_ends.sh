# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by bench/run_suite.sh: the Python module beside a Python loop over encodings.idna,
# and the window, where they are built.
# Its variables come from run_suite.sh and the sections before it, or go to those after it.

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
