"""Runs every benchmark of a release build and prints one table: figure, ours, baseline, ratio, goal.

Google Benchmark programs (bench/bin/bench_*) name their entries "<figure>/ours" and "<figure>/baseline"
(a counter "goal" on the ours entry gives the highest acceptable ratio). Whole-process benchmarks are
scripts that print JSON lines {"figure", "unit", "ours", "baseline", "goal"}. Times never fail the run;
only a benchmark that cannot run does.
"""

import argparse
import glob
import json
import os
import subprocess
import sys


def google_benchmarks(binary, min_time):
    out = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_min_time={min_time}"],
                         check=True, capture_output=True, text=True).stdout
    entries = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"]
        for side in ("ours", "baseline"):
            marker = "/" + side
            if marker in name:
                fig = name.replace(marker, "", 1)
                entries.setdefault(fig, {})[side] = b
    rows = []
    for fig, pair in entries.items():
        ours, base = pair.get("ours"), pair.get("baseline")
        if not ours:
            continue
        unit = ours.get("time_unit", "ns")
        row = {"figure": f"{os.path.basename(binary)}: {fig}", "unit": unit, "ours": ours["real_time"],
               "baseline": base["real_time"] if base else None, "goal": ours.get("goal")}
        if "goal_ns" in ours:
            row["goal_absolute"] = f"{fmt(ours['goal_ns'])} ns"
        if "bytes_per_second" in ours:
            row.update(unit="MB/s", ours=ours["bytes_per_second"] / 1e6,
                       baseline=base["bytes_per_second"] / 1e6 if base and "bytes_per_second" in base else None)
            row["higher_is_better"] = True
        rows.append(row)
    return rows


def fmt(v):
    if v is None:
        return "-"
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:.0f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--min-time", default="0.5")
    a = ap.parse_args()
    rows, failed = [], []
    for binary in sorted(glob.glob(os.path.join(a.build, "bench", "bin", "bench_*"))):
        try:
            rows += google_benchmarks(binary, a.min_time)
        except (subprocess.CalledProcessError, ValueError, KeyError) as e:
            failed.append(f"{binary}: {e}")
    e2e_run = os.path.join(a.source, "tests", "harness", "e2e-run")
    bench_bin = os.path.join(a.build, "bench", "bin")
    shell = os.path.join(a.build, "bin", "ravlo-velquin")
    # Whole-process benchmarks need the X server, the fake platform and (for the hand-off) a keyring.
    processes = [
        ("start-up and memory",
         [e2e_run, "--keyring", "--", sys.executable, os.path.join(a.source, "bench", "startup", "startup.py"),
          "--shell", shell, "--bare", os.path.join(bench_bin, "bare_webkit"), "--runs", str(a.runs), "--handoff"]),
        ("bridge round trip", [e2e_run, "--", os.path.join(bench_bin, "bridge_roundtrip")]),
        ("update path from a page",
         [e2e_run, "--", sys.executable, os.path.join(a.source, "bench", "update", "page_path.py"),
          "--shell", shell, "--bare", os.path.join(bench_bin, "bare_message"), "--runs", str(a.runs)]),
    ]
    for name, cmd in processes:
        proc = subprocess.run(cmd, capture_output=True, text=True)
        if proc.returncode == 0:
            rows += [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
        else:
            failed.append(f"{name} (exit {proc.returncode}): {proc.stderr[-800:]}")

    print("ratio: ours / baseline in time, baseline / ours in throughput (lower is better); "
          "goal: the highest acceptable ratio, or an absolute bound")
    width = max([len(r["figure"]) for r in rows] + [6])
    print(f"{'figure':<{width}}  {'unit':>5}  {'ours':>10}  {'baseline':>10}  {'ratio':>6}  {'goal':>9}")
    for r in rows:
        ratio = None
        if r.get("baseline"):
            ratio = r["ours"] / r["baseline"]
            if r.get("higher_is_better"):
                ratio = r["baseline"] / r["ours"] if r["ours"] else None
        goal = r.get("goal")
        goal_text = r.get("goal_absolute") or (("<= " + fmt(goal)) if goal else "-")
        print(f"{r['figure']:<{width}}  {r['unit']:>5}  {fmt(r['ours']):>10}  {fmt(r.get('baseline')):>10}  "
              f"{fmt(ratio):>6}  {goal_text:>9}")
    for f in failed:
        print(f"could not run: {f}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
