"""What the reliability scenarios share: the keyring record as any Secret Service client sees it,
a strict check of a stored record, the sign-in directory, a page that runs calls on order, and a
scenario base that fails when a token of the tests shows up anywhere the shell wrote."""
import json
import os
import re
import subprocess
import time

import e2e
from signin_state import (ACCESS, ATTRS, REFRESH, SERVICE, START_LINE, USER, clear_record, home_hash, lines,
                          record_json, signin_dir, store_record, stored_record, wait_for)

# The fake platform's access and refresh tokens, and its one-time tickets ("ticket-" and 32 hex
# digits). Its session cookies ("sekrit-session-...") belong in the web view's cookie store.
SECRET = re.compile(rb"sekrit-access|sekrit-refresh|ticket-[0-9a-f]{32}")
USER_ID = re.compile(r"[A-Za-z0-9_-]{1,64}")
TOKEN = re.compile(r"[A-Za-z0-9+\-./=_~]{16,4096}")

# Each load of the panel waits for orders: a report {"kind": "do", "load", "seq", "calls"} makes the
# page of that load run the calls one after the other ([command, args] through the bridge) and
# report {"kind": "done", "load", "seq", "results"}.
ORDERS_SCRIPT = r"""
(function () {
  var load = __rvTest.load;
  var done = {};
  (function poll() {
    fetch("/__reports", {cache: "no-store"}).then(function (r) { return r.json(); }).then(async function (list) {
      for (var i = 0; i < list.length; i++) {
        var order = list[i];
        if (order.kind !== "do" || order.load !== load || done[order.seq]) continue;
        done[order.seq] = true;
        var results = [];
        for (var k = 0; k < order.calls.length; k++)
          results.push(await __rvTest.call(order.calls[k][0], order.calls[k][1]));
        __rvTest.report({kind: "done", load: load, seq: order.seq, results: results});
      }
      setTimeout(poll, 100);
    }, function () { setTimeout(poll, 200); });
  })();
})();
"""


def stored_items():
    """How many keyring items carry the record's attributes."""
    r = subprocess.run(["secret-tool", "search", "--all", *ATTRS], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    return len(re.findall(r"^\[/", r.stdout, flags=re.M))


def valid_record(text):
    """Whether a stored text is one whole record as the shells write it: exactly the four members
    in their order, version 1, a user id and a refresh token within their rules."""
    try:
        pairs = json.loads(text, object_pairs_hook=lambda p: p)
    except ValueError:
        return False
    if not isinstance(pairs, list) or [k for k, _ in pairs] != ["v", "user_id", "refresh_token", "updated_at"]:
        return False
    v, user, token, at = (value for _, value in pairs)
    return (v == 1 and isinstance(user, str) and USER_ID.fullmatch(user) is not None and isinstance(token, str)
            and TOKEN.fullmatch(token) is not None and isinstance(at, int) and not isinstance(at, bool))


def leaks_in(paths):
    """The files under these folders that hold a token or a ticket of the tests."""
    found = []
    for root in paths:
        for folder, _, files in os.walk(root):
            for name in files:
                path = os.path.join(folder, name)
                try:
                    if os.path.islink(path) or not os.path.isfile(path):
                        continue
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError:
                    continue
                if SECRET.search(data):
                    found.append(path)
    return found


class ReliabilityTest(e2e.ShellTest):
    """A scenario with no record before it. After it, besides the harness's own check of every
    shell's output and HOME, no token or ticket of the tests in the sign-in directory, on the
    switches' output or in the temporary directory (which these scenarios keep under HOME)."""

    seq = 0
    # False once a scenario leaves the keyring where nothing can read or clear it.
    keyring_usable = True

    def setUp(self):
        super().setUp()
        clear_record()
        self.tmp = os.path.join(self.home, "tmp")
        os.makedirs(self.tmp, exist_ok=True)
        self.dir = signin_dir(self.shell_env())
        self.extra_outputs = []

    def shell_env(self, env=None, unset=()):
        out = super().shell_env(None, unset)
        out["TMPDIR"] = os.path.join(self.home, "tmp")
        for name, value in (env or {}).items():
            if value is None:
                out.pop(name, None)
            else:
                out[name] = value
        return out

    def tearDown(self):
        super().tearDown()
        if self.keyring_usable:
            clear_record()
        found = [label for label, data in self.extra_outputs if SECRET.search(data)]
        found += leaks_in([self.dir])
        if found:
            raise AssertionError(f"a token or ticket of the tests leaked into: {found}")

    def run_switch(self, *args, env=None):
        binary = os.environ["RAVLO_SHELL_BIN"]
        r = subprocess.run([binary, *args], env=self.shell_env(env), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=60)
        self.extra_outputs += [(f"switch {args} stdout", r.stdout), (f"switch {args} stderr", r.stderr)]
        return r

    def order(self, shell, load, calls, timeout=e2e.DEFAULT_TIMEOUT):
        """Has the page of this load run the calls; their results as the page saw them."""
        ReliabilityTest.seq += 1
        seq = ReliabilityTest.seq
        self.platform._call("POST", "/__report", {"kind": "do", "load": load, "seq": seq, "calls": calls})
        return self.platform.wait_report(timeout, shell, kind="done", load=load, seq=seq)["results"]


def alive_calls():
    """An at-once command and a task command: a shell that still answers both is still serving."""
    return [["tts_available", {}], ["ravlo_window_ctl", {"op": "spin"}]]
