"""What the shared sign-in scenarios share: the keyring record (through secret-tool, as any other
client of the Secret Service would see it), the sign-in directory, the marker, the device lock,
the page's sign-in probe, and the check that no token leaks out."""
import json
import os
import subprocess
import time

import e2e
from signin_state import (ACCESS, ATTRS, REFRESH, SERVICE, START_LINE, USER, clear_record, home_hash, lines,
                          record_json, signin_dir, store_record, stored_record, wait_for)

PANEL_NEXT = "%2Fapp%2Fvelquin%3Fstandalone%3D1%26sv%3D1.0.0.14"
ELSEWHERE_LINE = "[ravlo-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall"
# Only the platform's tokens; its session cookies live in the web view's cookie store by design.
TOKEN_MARKS = [b"sekrit-access", b"sekrit-refresh"]

# Every load of the panel asks the platform whether its session cookie signs it in, then waits for
# the test's orders: a report {"kind": "do", "load", "seq", "calls"} makes the page of that load run
# the calls one after the other (a call is [command, args] through the bridge, or a string of
# JavaScript) and report {"kind": "done", "load", "seq", "results"}.
PAGE_SCRIPT = r"""
(function () {
  var load = __rvTest.load;
  fetch("/api/auth/me", {credentials: "same-origin"}).then(function (r) {
    __rvTest.report({kind: "me", load: load, href: location.href, status: r.status});
  });
  var done = {};
  function run(item) {
    if (typeof item === "string") {
      try { return Promise.resolve({ok: true, value: (0, eval)(item)}); }
      catch (e) { return Promise.resolve({ok: false, error: String(e)}); }
    }
    return __rvTest.call(item[0], item[1]);
  }
  (function poll() {
    fetch("/__reports", {cache: "no-store"}).then(function (r) { return r.json(); }).then(async function (list) {
      for (var i = 0; i < list.length; i++) {
        var order = list[i];
        if (order.kind !== "do" || order.load !== load || done[order.seq]) continue;
        done[order.seq] = true;
        var results = [];
        for (var k = 0; k < order.calls.length; k++) results.push(await run(order.calls[k]));
        __rvTest.report({kind: "done", load: load, seq: order.seq, results: results});
      }
      setTimeout(poll, 100);
    }, function () { setTimeout(poll, 200); });
  })();
})();
"""


def read_marker(directory):
    try:
        with open(os.path.join(directory, "signed-out-at")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return 0


def write_marker(directory):
    """What a shell that signs out everywhere does to the marker (the lock is not needed by readers)."""
    os.makedirs(directory, mode=0o700, exist_ok=True)
    value = max(int(time.time() * 1000), read_marker(directory) + 1)
    with open(os.path.join(directory, "signed-out-at"), "w") as f:
        f.write(f"{value}\n")
    return value


def hold_lock(directory):
    """A fresh device.lock, as a shell that is in the middle of a change leaves it."""
    os.makedirs(directory, mode=0o700, exist_ok=True)
    path = os.path.join(directory, "device.lock")
    with open(path, "w") as f:
        f.write("1\n")
    return path


def run_switch(args, env, argv0=None):
    binary = os.environ["RAVLO_SHELL_BIN"]
    return subprocess.run([argv0 or binary, *args], executable=binary, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


def wait_lines(shell, line, count, timeout):
    """Waits until the shell's standard error holds `count` such lines; the moment it saw them."""
    wait_for(lambda: len(lines(shell.stderr(), line)) >= count, timeout, f"{count} line(s) {line!r}", shell)
    return time.monotonic()


class SigninTest(e2e.ShellTest):
    """A sign-in scenario: no record and no sign-in files before it, no token anywhere after it."""

    seq = 0

    def setUp(self):
        super().setUp()
        clear_record()
        self.platform.control(panel_script=PAGE_SCRIPT)
        self.outputs = []
        self.dir = signin_dir(self.shell_env())

    def tearDown(self):
        super().tearDown()
        clear_record()
        leaks = []
        for shell in self.shells:
            for name, text in (("stdout", shell.stdout()), ("stderr", shell.stderr())):
                if "sekrit" in text:
                    leaks.append(f"{shell.args} {name}")
        for label, data in self.outputs:
            if b"sekrit" in data:
                leaks.append(label)
        for root in (self.home, self.dir):
            for folder, _, files in os.walk(root):
                for name in files:
                    path = os.path.join(folder, name)
                    try:
                        with open(path, "rb") as f:
                            data = f.read()
                    except OSError:
                        continue
                    if any(mark in data for mark in TOKEN_MARKS):
                        leaks.append(path)
        if leaks:
            raise AssertionError(f"a token leaked into: {leaks}")

    def switch(self, *args, env=None, argv0=None):
        r = run_switch(list(args), self.shell_env(env), argv0)
        self.outputs.append((f"switch {args} stdout", r.stdout))
        self.outputs.append((f"switch {args} stderr", r.stderr))
        return r

    def send(self, load, calls):
        """Orders the page of this load to run the calls; gives the order's number."""
        SigninTest.seq += 1
        self.platform._call("POST", "/__report", {"kind": "do", "load": load, "seq": SigninTest.seq, "calls": calls})
        return SigninTest.seq

    def do(self, shell, load, calls, timeout=e2e.DEFAULT_TIMEOUT):
        """The results of the calls, as the page of this load saw them."""
        seq = self.send(load, calls)
        return self.platform.wait_report(timeout, shell, kind="done", load=load, seq=seq)["results"]

    def me(self, shell, load, timeout=e2e.DEFAULT_TIMEOUT):
        return self.platform.wait_report(timeout, shell, kind="me", load=load)["status"]

    def panel_requests(self, **match):
        return self.platform.requests(method="GET", path="/app/velquin", **match)
