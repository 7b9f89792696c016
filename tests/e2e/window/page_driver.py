"""Drives the test panel page step by step from the test.

Every page load reports {"kind": "ready", "tag", "load", "href", ...}. Its tag is the query parameter
"w" of its address ("main" when absent), prefixed with "<host>:" on a host other than the panel's. When
the plan has steps for that tag, the page waits for the test's go-ahead before each step, runs it and
reports {"kind": "step", "tag", "load", "step", "results"}. A step is a list of items: ["command", args]
is a call through the shell's bridge (result as the harness's call entries), a string is the body of
an async JavaScript function whose value becomes the result.
"""
import http.client
import json
import os
import signal
import ssl
import time

import e2e

DRIVER = r"""
(function () {
  var plans = %(plans)s;
  var tag = new URLSearchParams(location.search).get("w") || "main";
  if (location.hostname !== "app.ravlo.io") tag = location.hostname + ":" + tag;
  var load = __rvTest.load;
  var steps = plans[tag];
  function has(v) { return v !== undefined && v !== null; }
  __rvTest.report({kind: "ready", tag: tag, load: load, href: location.href, title: document.title,
                   panel_url: has(window.__RV_PANEL_URL) ? window.__RV_PANEL_URL : null,
                   has_boot_lang: "__RV_BOOT_LANG" in window,
                   bridge: window.__RAVLO_DESKTOP_BRIDGE_INSTALLED__ === true,
                   invoke: typeof (window.__RAVLO_SHELL__ || {}).invoke});
  if (!steps) return;
  function goAhead(i) {
    return new Promise(function (resolve) {
      (function poll() {
        fetch("/__reports", {cache: "no-store"}).then(function (r) { return r.json(); }).then(function (list) {
          var found = list.some(function (r) { return r.kind === "go" && r.load === load && r.step === i; });
          if (found) resolve(); else setTimeout(poll, 100);
        }, function () { setTimeout(poll, 200); });
      })();
    });
  }
  function runItem(item) {
    if (typeof item === "string") {
      var fn = new Function("return (async function () {" + item + "})();");
      return Promise.resolve().then(fn).then(function (v) { return {ok: true, value: v === undefined ? null : v}; },
                                             function (e) { return {ok: false, error: String(e && e.message || e)}; });
    }
    return __rvTest.call(item[0], item[1]);
  }
  (async function () {
    for (var i = 0; i < steps.length; i++) {
      await goAhead(i);
      var results = [];
      for (var k = 0; k < steps[i].length; k++) results.push(await runItem(steps[i][k]));
      await __rvTest.report({kind: "step", tag: tag, load: load, step: i, results: results});
    }
  })();
})();
"""


def driver_script(plans):
    return DRIVER % {"plans": json.dumps(plans)}


class DriverTest(e2e.ShellTest):
    """A ShellTest whose panel pages follow a plan; also stops copies of the shell it did not start."""

    def setUp(self):
        super().setUp()
        self.binary = os.environ.get("RAVLO_SHELL_BIN")
        self.copies_before = set(shell_processes(self.binary))

    def tearDown(self):
        super().tearDown()
        for pid in set(shell_processes(self.binary)) - self.copies_before:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def plan(self, plans, **state):
        self.platform.control(panel_script=driver_script(plans), **state)

    def ready(self, tag, count=1, shell=None, timeout=e2e.DEFAULT_TIMEOUT):
        """The newest of at least `count` ready reports of pages with this tag."""
        return self.platform.wait_reports(count, timeout, shell, kind="ready", tag=tag)[-1]

    def step(self, page, index, shell=None, timeout=e2e.DEFAULT_TIMEOUT):
        """Lets the page run step `index` and gives its results."""
        post_report({"kind": "go", "load": page["load"], "step": index})
        report = self.platform.wait_report(timeout, shell, kind="step", load=page["load"], step=index)
        return report["results"]


def post_report(obj):
    conn = http.client.HTTPSConnection(e2e.PLATFORM_HOST, 443, context=ssl.create_default_context(), timeout=10)
    try:
        conn.request("POST", "/__report", body=json.dumps(obj), headers={"Content-Type": "application/json"})
        conn.getresponse().read()
    finally:
        conn.close()


def shell_processes(binary):
    """Pids of the live processes of this run (by RV_E2E_DIR in their environment) that run the
    shell binary. Copies started by a shell are adopted by init, so they are no children of it;
    runs side by side each see their own only."""
    out = []
    if not binary:
        return out
    real = os.path.realpath(binary)
    run = os.environ.get("RV_E2E_DIR")
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            with open(f"/proc/{entry}/stat") as f:
                state = f.read().rpartition(")")[2].split()[0]
            if state == "Z" or not argv or os.path.realpath(argv[0].decode(errors="replace")) != real:
                continue
            if e2e.process_environ(int(entry)).get("RV_E2E_DIR") != run:
                continue
        except OSError:
            continue
        out.append(int(entry))
    return out


def command_line(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return [a.decode() for a in f.read().split(b"\0")[:-1]]


def wait_until(check, timeout=e2e.DEFAULT_TIMEOUT, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen within {timeout} s")
        time.sleep(0.1)
