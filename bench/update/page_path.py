"""The update path as a page drives it, inside tests/harness/e2e-run: 64 MiB in 1 MiB Base64 pieces, from the
panel page through the shell's bridge into the download file, in MB/s, against the same pieces sent by the same
page to a bare WebKitGTK script message handler with reply. Runs alternate so that both see the same machine.
Prints one JSON line: {"figure", "unit", "ours", "baseline", "goal", "higher_is_better", "spread"}; the goal is
the highest acceptable baseline / ours, i.e. ours at least 0.8 times the baseline.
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

# One piece of random bytes is made once per run, outside the timing; then every piece is sent and awaited in
# turn, as a downloading page would.
PAGE = r"""
(async function () {
  var pieces = %(pieces)d, size = %(size)d;
  var bytes = new Uint8Array(size);
  for (var i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(size, i + 65536)));
  var bin = "";
  for (var i = 0; i < size; i += 8192) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  var text = btoa(bin);
  var shell = window.__RAVLO_SHELL__;
  var bench = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench;
  try {
    var send;
    if (shell) {
      await shell.invoke("ravlo_update_begin", {filename: "bench.AppImage", total: pieces * size});
      send = function () { return shell.invoke("ravlo_update_chunk", {data: text}); };
    } else {
      send = function () { return bench.postMessage(text); };
    }
    var t0 = performance.now();
    for (var k = 0; k < pieces; k++) await send();
    var ms = performance.now() - t0;
    __rvTest.report({kind: "pagebench", side: shell ? "shell" : "bare", ms: ms});
  } catch (e) {
    __rvTest.report({kind: "pagebench", error: String(e)});
  }
})();
"""


def one_run(platform, argv, env, script, timeout):
    platform.reset()
    platform.control(panel_script=script)
    home = tempfile.mkdtemp(prefix="bench-home-")
    tmp = os.path.join(home, "tmp")
    os.makedirs(tmp)
    env = dict(env, HOME=home, TMPDIR=tmp, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        deadline = time.monotonic() + timeout
        while True:
            found = platform.reports(kind="pagebench")
            if found:
                if "error" in found[0]:
                    raise RuntimeError(f"{argv[0]}: {found[0]['error']}")
                return found[0]["ms"]
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{argv[0]} gave no figure (exit {proc.poll()})")
            time.sleep(0.05)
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
        subprocess.run(["rm", "-rf", home])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shell", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pieces", type=int, default=64)
    ap.add_argument("--piece-size", type=int, default=1 << 20)
    a = ap.parse_args()
    platform = e2e.Platform()
    script = PAGE % {"pieces": a.pieces, "size": a.piece_size}
    env = dict(os.environ, LANG="C.UTF-8", RAVLO_SHARED_SIGNIN="0",
               WEBKIT_DISABLE_DMABUF_RENDERER="1", WEBKIT_DISABLE_COMPOSITING_MODE="1")
    mbps = {"shell": [], "bare": []}
    for i in range(a.runs * 2):
        which = "shell" if i % 2 == 0 else "bare"
        argv = [a.shell] if which == "shell" else [a.bare, e2e.PANEL_ADDRESS]
        ms = one_run(platform, argv, env, script, timeout=120)
        mbps[which].append(a.pieces * a.piece_size / 1e6 / (ms / 1000.0))
    ours, base = mbps["shell"], mbps["bare"]
    print(json.dumps({"figure": f"update path, page to file, {a.pieces} x {a.piece_size >> 10} KiB pieces",
                      "unit": "MB/s", "ours": round(statistics.median(ours), 1),
                      "baseline": round(statistics.median(base), 1), "goal": 1.25, "higher_is_better": True,
                      "spread": {"ours": [round(min(ours), 1), round(max(ours), 1)],
                                 "baseline": [round(min(base), 1), round(max(base), 1)]}}), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
