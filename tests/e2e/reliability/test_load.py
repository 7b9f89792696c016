"""A page that sends 10,000 commands as fast as it can, allowed and refused ones mixed: every call is
answered, in its own promise, with the answer its kind gives (a promise settles once; that the
native side answers once is the resolver's own test); and the UI process's memory stays flat over
further bursts."""
import os
import time
import unittest

from reliability_support import ReliabilityTest

CALLS = 10000

# On {"kind": "go", "load", "burst"} the page starts one burst: every call at once, each checked
# against what its kind must answer; then {"kind": "burst", "load", "burst", ...} with the counts.
PAGE = r"""
(function () {
  var load = __rvTest.load;
  var api = window.__RAVLO_SHELL__;
  var kinds = [
    // An allowed command answered at once on the main thread.
    function (i) { return ["tts_available", {}, function (ok, v) { return ok && typeof v === "boolean"; }]; },
    // An allowed one whose answer carries the call's own number.
    function (i) {
      var name = "load-" + i + ".deb";
      return ["ravlo_update_begin", {filename: name}, function (ok, v) {
        return ok && typeof v === "string" && v.slice(-name.length - 1) === "/" + name; }];
    },
    // A command the tables refuse, named by number.
    function (i) {
      var cmd = "ravlo_load_" + i;
      return [cmd, {}, function (ok, v) { return !ok && v === "Command " + cmd + " not allowed by ACL"; }];
    },
    // An allowed task answered from the worker pool.
    function (i) { return ["ravlo_window_ctl", {op: "spin"}, function (ok, v) {
      return !ok && v === "ravlo_window_ctl: unknown op"; }]; },
    // An allowed task refused by the command itself.
    function (i) { return ["ravlo_open_window", {url: "https://foreign.example/" + i}, function (ok, v) {
      return !ok && v === "ravlo_open_window: foreign host refused"; }]; },
  ];
  function burst(n) {
    var started = performance.now();
    var answered = 0, wrong = [], settled = new Uint8Array(%(calls)d);
    var all = [];
    for (var i = 0; i < %(calls)d; i++) {
      (function (i) {
        var k = kinds[i %% kinds.length](i);
        var check = function (ok, v) {
          settled[i] = 1;
          answered += 1;
          if (!k[2](ok, v) && wrong.length < 20) wrong.push({i: i, cmd: k[0], ok: ok, value: v});
        };
        all.push(api.invoke(k[0], k[1]).then(function (v) { check(true, v); },
                                              function (e) { check(false, e); }));
      })(i);
    }
    var timer = new Promise(function (resolve) { setTimeout(resolve, 120000, "timeout"); });
    return Promise.race([Promise.all(all), timer]).then(function (how) {
      var never = 0;
      for (var j = 0; j < settled.length; j++) if (settled[j] === 0) never++;
      __rvTest.report({kind: "burst", load: load, burst: n, answered: answered, never: never,
                       wrong: wrong, timed_out: how === "timeout", ms: performance.now() - started});
    });
  }
  var done = {};
  (function poll() {
    fetch("/__reports", {cache: "no-store"}).then(function (r) { return r.json(); }).then(async function (list) {
      for (var i = 0; i < list.length; i++) {
        var go = list[i];
        if (go.kind !== "go" || go.load !== load || done[go.burst]) continue;
        done[go.burst] = true;
        await burst(go.burst);
      }
      setTimeout(poll, 100);
    }, function () { setTimeout(poll, 200); });
  })();
})();
"""


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for {pid}")


def sanitized(pid):
    with open(f"/proc/{pid}/maps") as f:
        return "libasan" in f.read()


class BridgeLoad(ReliabilityTest):
    def burst(self, shell, load, n):
        self.platform._call("POST", "/__report", {"kind": "go", "load": load, "burst": n})
        report = self.platform.wait_report(180, shell, kind="burst", load=load, burst=n)
        self.assertEqual((report["answered"], report["never"], report["timed_out"]), (CALLS, 0, False), report)
        self.assertEqual(report["wrong"], [])
        return report

    def test_ten_thousand_calls_each_answered_once_and_memory_flat(self):
        self.platform.control(panel_script=PAGE % {"calls": CALLS})
        shell = self.start_shell()
        load = self.boot(shell)["load"]
        # The first burst warms caches and pools up; memory is measured across the ones after it.
        self.burst(shell, load, 0)
        time.sleep(1)
        rss = [rss_kib(shell.pid)]
        for n in range(1, 4):
            report = self.burst(shell, load, n)
            time.sleep(1)
            rss.append(rss_kib(shell.pid))
        print(f"load: {CALLS} calls in {report['ms']:.0f} ms; UI process RSS after each burst (KiB): {rss}")
        # A call that left 1 KiB behind would grow it by 30 MiB over the three bursts. AddressSanitizer
        # holds freed memory back on purpose, so a sanitized build shows growth that is no leak.
        if not sanitized(shell.pid):
            self.assertLess(rss[-1] - rss[0], 12 * 1024, rss)
        self.assertEqual(len(os.listdir(os.path.join(self.tmp, "ravlo-update"))), CALLS // 5)
        self.assertFalse(shell.exited())


if __name__ == "__main__":
    unittest.main()
