"""Start-up and memory of the shell against the bare WebKitGTK program, inside tests/harness/e2e-run.

Both load the panel page from the fake platform over loopback TLS; the figure is exec -> the page's load
event as the fake platform records its report. Runs alternate so that both see the same machine. Prints
one JSON line per figure: {"figure", "unit", "ours", "baseline", "goal", "spread"}.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import e2e

PANEL = e2e.PANEL_ADDRESS


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c in children.get(p, []):
            out.append(c)
            todo.append(c)
    return out


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


RECORD_ATTRS = ["service", "io.ravlo.desktop.signin", "username", "shared", "target", "default"]


def store_record():
    """A shared sign-in record as another shell of this user would have left it."""
    record = json.dumps({"v": 1, "user_id": "u_bench", "refresh_token": "bench-refresh-0000000000000001",
                         "updated_at": 1700000000000}, separators=(",", ":"))
    subprocess.run(["secret-tool", "store", "--label=bench record", *RECORD_ATTRS], input=record.encode(), check=True)


def one_run(platform, argv, env, timeout=60.0, record=False):
    platform.reset()
    if record:
        store_record()
    home = tempfile.mkdtemp(prefix="bench-home-")
    env = dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    start = time.time()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        deadline = time.monotonic() + timeout
        while True:
            loaded = [r for r in platform.requests(method="POST", path="/__report")
                      if '"kind":"loaded"' in r.get("body", "").replace(" ", "")]
            if loaded:
                break
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{argv[0]} gave no load (exit {proc.poll()})")
            time.sleep(0.02)
        elapsed_ms = (loaded[0]["time"] - start) * 1000.0
        time.sleep(0.5)  # let the first paint settle before reading memory
        ui = rss_kib(proc.pid)
        web = sum(rss_kib(p) for p in descendants(proc.pid) if comm(p).startswith("WebKitWebProces"))
        return elapsed_ms, ui, web
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


def figure(name, unit, ours, base, goal):
    mo, mb = statistics.median(ours), statistics.median(base)
    spread = {"ours": [min(ours), max(ours)], "baseline": [min(base), max(base)]}
    print(json.dumps({"figure": name, "unit": unit, "ours": round(mo, 2), "baseline": round(mb, 2),
                      "goal": goal, "spread": spread}), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shell", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--handoff", action="store_true", help="also start with a stored record (needs --keyring)")
    a = ap.parse_args()
    platform = e2e.Platform()
    # The shell sets these two when they are absent; the floor runs under the same rendering settings.
    env = dict(os.environ, LANG="C.UTF-8", RAVLO_SHARED_SIGNIN="0",
               WEBKIT_DISABLE_DMABUF_RENDERER="1", WEBKIT_DISABLE_COMPOSITING_MODE="1")
    handoff_env = dict(env)
    del handoff_env["RAVLO_SHARED_SIGNIN"]
    results = {"shell": [], "bare": [], "handoff": []}
    for i in range(a.runs * 3):
        which = ("shell", "bare", "handoff")[i % 3]
        if which == "bare":
            results[which].append(one_run(platform, [a.bare, PANEL], env))
        elif which == "shell":
            results[which].append(one_run(platform, [a.shell], env))
        elif a.handoff:
            results[which].append(one_run(platform, [a.shell], handoff_env, record=True))
    shell, bare, handoff = results["shell"], results["bare"], results["handoff"]
    figure("start-up to first load, sign-in off", "ms", [r[0] for r in shell], [r[0] for r in bare], 1.05)
    if handoff:
        # Lock, refresh and ticket before the window, then the hand-off redirect: no goal of its own.
        figure("start-up to first load, hand-off on", "ms", [r[0] for r in handoff], [r[0] for r in bare], None)
    figure("resident memory, UI process", "KiB", [r[1] for r in shell], [r[1] for r in bare], 1.1)
    figure("resident memory, web process", "KiB", [r[2] for r in shell], [r[2] for r in bare], 1.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
