#!/usr/bin/env python3
"""Old and new side by side in one run: two bench programs (a build of main and of the change)
run the same benchmarks alternately, ROUNDS times each, so that the load of the machine falls
on both alike. For each benchmark and counter it prints the median of each side and new/old.

    bench/compare-builds.py OLD/plenvio_bench NEW/plenvio_bench FILTER [ROUNDS]

FILTER is a --benchmark_filter regex. A run that reports an error (a bench whose work did not
succeed) stops the comparison: a fast wrong answer is no result.
"""
import json
import statistics
import subprocess
import sys


def run(program, pattern):
    out = subprocess.run([program, f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{program}: {b['name']}: {b.get('error_message', 'failed')}")
        values = {"cpu_time": b["cpu_time"]}
        for key, value in b.items():
            if isinstance(value, (int, float)) and key.endswith("_ms"):
                values[key] = value
        results[b["name"]] = values
    return results


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    old, new, pattern = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    samples = {"old": {}, "new": {}}
    for _ in range(rounds):
        for side, program in (("old", old), ("new", new)):
            for name, values in run(program, pattern).items():
                for key, value in values.items():
                    samples[side].setdefault((name, key), []).append(value)
    print(f"{'benchmark':60} {'counter':16} {'old':>10} {'new':>10} {'new/old':>8}")
    for key in sorted(samples["old"]):
        if key not in samples["new"]:
            continue
        a = statistics.median(samples["old"][key])
        b = statistics.median(samples["new"][key])
        print(f"{key[0]:60} {key[1]:16} {a:10.2f} {b:10.2f} {b / a if a else 0:8.2f}")


if __name__ == "__main__":
    main()
