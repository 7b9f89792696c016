"""Eight shells of one user minting, sharing and forgetting the shared sign-in at once for a bounded
time: the keyring holds one whole record or none at every moment, every call a page made is
answered once (unless its page was replaced by a reload while it ran), no call hangs, and every
shell still answers afterwards."""
import json
import os
import threading
import time
import unittest
import urllib.parse

import e2e
from reliability_support import ReliabilityTest, stored_items, stored_record, valid_record

SHELLS = 8
BUSY_SECONDS = 20
# A call waits at most 3 s for the lock, then two whole requests of 8 s each.
LONGEST_CALL_MS = 25000

# Each page loops until the deadline. One op is a mint (with a fresh access token from the
# platform), a share (with a ticket the page asked the platform for), a forget or a state call;
# "s" is reported before a call and "c" with its result after, so a call that never ends shows.
PAGE = r"""
(function () {
  var until = %(until)d;
  var shell = new URLSearchParams(location.search).get("shell");
  var load = __rvTest.load;
  var n = 0;
  function report(o) { o.shell = shell; o.load = load; return __rvTest.report(o); }
  function post(path, headers, body) {
    return fetch(path, {method: "POST", headers: headers, body: JSON.stringify(body || {}), cache: "no-store"})
      .then(function (r) { return r.ok ? r.json() : null; }, function () { return null; });
  }
  async function step() {
    var pick = Math.random();
    var op, args;
    if (pick < 0.4) {
      var a = await post("/__test/access", {"Content-Type": "application/json"});
      if (!a) return;
      op = "ravlo_signin_mint"; args = {access: a.token};
    } else if (pick < 0.8) {
      var b = await post("/__test/access", {"Content-Type": "application/json"});
      var t = b && await post("/api/sso/ticket", {"Content-Type": "application/json",
                                                  "Authorization": "Bearer " + b.token}, {panel: "zefa-desktop"});
      if (!t) return;
      op = "ravlo_signin_share"; args = {ticket: t.ticket};
    } else if (pick < 0.95) {
      op = "ravlo_signin_state"; args = {};
    } else {
      op = "ravlo_signin_forget"; args = {};
    }
    var id = ++n;
    await report({kind: "s", id: id, op: op});
    var r = await __rvTest.call(op, args);
    await report({kind: "c", id: id, op: op, result: r});
  }
  (async function () {
    while (Date.now() < until) await step();
    var last = [await __rvTest.call("ravlo_signin_state", {}), await __rvTest.call("tts_available", {})];
    report({kind: "final", results: last});
  })();
})();
"""

ALLOWED = {
    "ravlo_signin_mint": [(True, True), (False, "busy"), (False, "refused")],
    "ravlo_signin_share": [(True, True), (False, "busy"), (False, "refused")],
    "ravlo_signin_forget": [(True, True), (True, False), (False, "busy")],
}


class Contention(ReliabilityTest):
    def sample_keyring(self, stop, seen):
        while not stop.is_set():
            text = stored_record()
            seen.append(text)
            if len(seen) % 10 == 0 and stored_items() > 1:
                seen.append("two items")
            stop.wait(0.05)

    def test_eight_shells_changing_the_shared_sign_in_at_once(self):
        until = int((time.time() + 15 + BUSY_SECONDS) * 1000)
        self.platform.control(panel_script=PAGE % {"until": until}, call_timeout_ms=LONGEST_CALL_MS + 5000)
        stop, seen = threading.Event(), []
        sampler = threading.Thread(target=self.sample_keyring, args=(stop, seen))
        sampler.start()
        try:
            shells = [self.start_shell(f"{e2e.PANEL_ADDRESS}&shell={i}") for i in range(SHELLS)]
            # Every shell ends with its final calls once the deadline has passed.
            deadline = until / 1000 + LONGEST_CALL_MS / 1000 + 30
            while time.time() < deadline:
                finals = {r["shell"] for r in self.platform.reports(kind="final")}
                if len(finals) == SHELLS:
                    break
                for shell in shells:
                    self.assertFalse(shell.exited(), shell.describe())
                time.sleep(0.5)
        finally:
            stop.set()
            sampler.join()

        reports = self.platform.reports()
        finals = {}
        for r in reports:
            if r.get("kind") == "final":
                finals.setdefault(r["shell"], r["results"])
        self.assertEqual(sorted(finals), [str(i) for i in range(SHELLS)], "some shell never came to its end")
        for shell, results in finals.items():
            self.assertEqual([r["ok"] for r in results], [True, True], (shell, results))

        # Calls: answered once each, with an answer that contention allows.
        sent, done, loads = {}, {}, {}
        for r in reports:
            if r.get("kind") == "boot" and r.get("page") == "panel":
                shell = urllib.parse.parse_qs(urllib.parse.urlsplit(r["href"]).query).get("shell", ["?"])[0]
                loads.setdefault(shell, []).append(r["load"])
            if r.get("kind") in ("s", "c"):
                key = (r["shell"], r["load"], r["id"])
                (sent if r["kind"] == "s" else done).setdefault(key, []).append(r)
        self.assertGreater(len(done), SHELLS * 5, "the shells hardly called anything")
        wrong = []
        for key, answers in done.items():
            if len(answers) != 1 or key not in sent:
                wrong.append((key, "answered %d times" % len(answers)))
                continue
            op, result = answers[0]["op"], answers[0]["result"]
            if op == "ravlo_signin_state":
                good = result["ok"] and isinstance(result["value"].get("signed_in"), bool)
            else:
                good = (result["ok"], result.get("value") if result["ok"] else result.get("error")) in ALLOWED[op]
            if not good:
                wrong.append((key, op, result))
        self.assertEqual(wrong, [])
        # A call still open is one whose page was replaced (a sign-out elsewhere reloads it) meanwhile.
        open_calls = [k for k in sent if k not in done]
        for shell, load, _ in open_calls:
            self.assertNotEqual(loads[shell][-1], load, f"call {shell}/{load} never answered on a page that lived on")
        ops = {a[0]["op"] for a in done.values()}
        self.assertTrue({"ravlo_signin_mint", "ravlo_signin_share", "ravlo_signin_forget"} <= ops, ops)

        # One whole record or none, at every sample.
        torn = [s for s in seen if s is not None and (s == "two items" or not valid_record(s))]
        self.assertEqual(torn, [])
        self.assertGreater(len(seen), 100)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))
        for shell in shells:
            self.assertFalse(shell.exited(), shell.describe())
        # For the log of a run: how the calls ended.
        tally = {}
        for answers in done.values():
            r = answers[0]["result"]
            outcome = (answers[0]["op"], json.dumps(r.get("value") if r["ok"] else r.get("error")))
            tally[outcome] = tally.get(outcome, 0) + 1
        print("contention:", sorted(tally.items()), "open:", len(open_calls), "samples:", len(seen))


if __name__ == "__main__":
    unittest.main()
