"""idnlist.encode and idnlist.decode on a list of names beside a Python loop over the standard
library's IDNA codec (encodings.idna, IDNA 2003), the way such lists are converted without it.

    PYTHONPATH=build/python python3 bench/python_bench.py NAMES.TXT [RUNS [LOOP_RUNS]]

Prints one line per measurement: what, then the median wall time in ms and each run's. The module
runs RUNS times (default 5), the loop LOOP_RUNS times (default 1: on a million names it takes
about a minute). The loop gives None where the codec refuses a name, as keep_going does.
"""
import statistics
import sys
import time

import idnlist


def idna_encode(names):
    out = []
    for name in names:
        try:
            out.append(name.encode("idna").decode("ascii"))
        except UnicodeError:
            out.append(None)
    return out


def idna_decode(names):
    out = []
    for name in names:
        try:
            out.append(name.encode("ascii").decode("idna"))
        except UnicodeError:
            out.append(None)
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as names_file:
        unicode = names_file.read().splitlines()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    loop_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    ace = idnlist.encode(unicode)
    cases = {
        "module_encode": lambda: idnlist.encode(unicode, keep_going=True),
        "loop_encode": lambda: idna_encode(unicode),
        "module_decode": lambda: idnlist.decode(ace, keep_going=True),
        "loop_decode": lambda: idna_decode(ace),
    }
    times = {name: [] for name in cases}
    for run in range(runs):  # interleaved, so a change in the machine's load falls on all alike
        for name, case in cases.items():
            if name.startswith("loop") and run >= loop_runs:
                continue
            start = time.perf_counter()
            case()
            times[name].append((time.perf_counter() - start) * 1000)
    for name, each in times.items():
        print(name, f"{statistics.median(each):.1f}", " ".join(f"{t:.0f}" for t in each))
    looped = idna_encode(unicode)
    same = sum(a == b for a, b in zip(ace, looped))
    print("agree", same, len(unicode), sum(x is None for x in looped))


if __name__ == "__main__":
    main()
