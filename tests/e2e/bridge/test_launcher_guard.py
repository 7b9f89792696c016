"""The launcher guard of the injected script in the real shell: a top-level page of the platform's
launcher, or one that the launcher led to, goes back to the start address, at most a few times in a
row; with the counter unusable the count travels in the address; sub-frames never bounce."""
import json
import time
import unittest

import e2e

H = "https://app.ravlo.io"
START = e2e.PANEL_ADDRESS

# (start, here, referrer) -> target, through the guard's own decision function in the page.
TARGETS = [
    (START, H + "/", "", START),
    (START, H, "", START),
    (START, H + "/index.htm", "", START),
    (START, H + "/index.html", "", START),
    (START, H + "/home", "", START),
    (START, H + "/home/", "", ""),
    (START, H + "/Home", "", ""),
    (START, H + "/index.php", "", ""),
    (START, H + "/app/velquin", "", ""),
    (START, H + "/app/velquin/settings", H + "/", ""),
    (START, H + "/app/velquinx", "", ""),
    (START, H + "/app/velquinx", H + "/", START),
    (START, H + "/?auth=1&next=/x", "", ""),
    (START, H + "/?ticket=", "", ""),
    (START, H + "/home?share", "", ""),
    (START, H + "/?ticketx=1", "", START),
    (START, H + "/app/other", H + "/", START),
    (START, H + "/app/other", H + "/home?x=1", START),
    (START, H + "/app/other", H + "/app/other2", ""),
    (START, H + "/app/other", "https://foreign.example/", ""),
    (START, H + "/app/other", "http://app.ravlo.io/", ""),
    (START, H + "/app/other", "not an address", ""),
    (START, "https://foreign.example/", "", ""),
    (START, H + ":8443/", "", ""),
    (START, "http://app.ravlo.io/", "", ""),
    (START, "not an address", "", ""),
    ("not an address", H + "/", "", ""),
    (H + "/app/browser?standalone=1", H + "/", "", ""),
    (H + "/app/browser/x", H + "/app/other", H + "/", ""),
    (H + "/", H + "/", "", ""),
    (H + "/app/", H + "/", "", ""),
    (H + ":443/app/velquin", H + "/", "", H + "/app/velquin"),
    (H + "/app/velquin/deep?x=1", H + "/app/velquin/other", "", ""),
    (H + "/app/velquin/deep?x=1", H + "/home", "", H + "/app/velquin/deep?x=1"),
    # Addresses of an unusual scheme all have the opaque origin "null"; different hosts still differ.
    ("ravlo-app://localhost/app/x", "ravlo-app://elsewhere/", "", ""),
]

TABLE_SCRIPT = r"""
var cases = %s;
__rvTest.report({kind: "targets", type: typeof window.__rvScopeTarget,
                 results: cases.map(function (c) { return window.__rvScopeTarget(c[0], c[1], c[2]); })});
"""

# Reports where a page is and what the guard's counter holds; "throws" when storage cannot be read.
WHERE = r"""
function where(extra) {
  var bounce = null;
  try { bounce = sessionStorage.getItem("ravlo.scope.bounce"); } catch (e) { bounce = "throws"; }
  __rvTest.report(Object.assign({kind: "where", page: __rvTest.seen.page, href: location.href,
                                 referrer: document.referrer, top: window.top === window,
                                 bounce: bounce}, extra || {}));
}
"""


class GuardCase(e2e.ShellTest):
    def boots(self, page="panel"):
        return [b for b in self.platform.reports(kind="boot") if b["page"] == page]

    def settle(self, shell, seconds=2.0):
        """Waits, then makes sure that the shell is still there: a bounce would have come by now."""
        time.sleep(seconds)
        self.assertFalse(shell.exited(), shell.describe())

    def counter(self, where):
        return json.loads(where["bounce"]) if where["bounce"] not in (None, "throws") else where["bounce"]


class Targets(GuardCase):
    def test_decision_table(self):
        self.platform.control(panel_script=TABLE_SCRIPT % json.dumps([c[:3] for c in TARGETS]))
        shell = self.start_shell()
        report = self.platform.wait_report(kind="targets", shell=shell)
        self.assertEqual(report["type"], "function")
        got = {(s, h, r): t for (s, h, r, _), t in zip(TARGETS, report["results"])}
        want = {(s, h, r): t for s, h, r, t in TARGETS}
        self.assertEqual(got, want)
        # The panel page itself is its own panel: it stays.
        self.settle(shell, 1)
        self.assertEqual(len(self.boots()), 1)


class Bounces(GuardCase):
    def test_launcher_goes_back_and_an_old_or_odd_counter_starts_again(self):
        # 1: a counter at the limit but 15 s old, then to the launcher root: bounced, counting from 0.
        # 2: a counter whose time is not a number, then to /home: bounced, counting from 0 again.
        self.platform.control(panel_script=WHERE + r"""
            var step = sessionStorage.getItem("step") || "0";
            where({step: step});
            if (step === "0") {
              sessionStorage.setItem("step", "1");
              sessionStorage.setItem("ravlo.scope.bounce", JSON.stringify({n: 3, t: Date.now() - 15000}));
              location.href = "/";
            } else if (step === "1") {
              sessionStorage.setItem("step", "2");
              sessionStorage.setItem("ravlo.scope.bounce", JSON.stringify({n: 3, t: String(Date.now())}));
              location.href = "/home";
            }
        """)
        shell = self.start_shell()
        wheres = self.platform.wait_reports(3, shell=shell, kind="where", page="panel")
        self.assertEqual([w["href"] for w in wheres], [START] * 3)
        self.assertEqual([w["step"] for w in wheres], ["0", "1", "2"])
        for w in wheres[1:]:
            counter = self.counter(w)
            self.assertEqual(counter["n"], 1, w)
            self.assertLess(abs(counter["t"] - time.time() * 1000), 60000, w)
        self.assertEqual([r["path"] for r in self.platform.requests(method="GET")
                          if r["path"] in ("/", "/home", "/app/velquin")],
                         ["/app/velquin", "/", "/app/velquin", "/home", "/app/velquin"])

    def test_fourth_bounce_in_a_row_is_refused(self):
        # A launcher that keeps sending the window back: each panel load goes straight to "/".
        self.platform.control(panel_script=r"""location.href = "/";""",
                              launcher_script=WHERE + "where();")
        shell = self.start_shell()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            stayed = [w for w in self.platform.reports(kind="where", page="launcher")
                      if w["bounce"] and json.loads(w["bounce"])["n"] == 3]
            if stayed:
                break
            time.sleep(0.2)
        self.settle(shell)
        self.assertEqual(len(self.boots()), 4, "the start and three bounces")
        self.assertEqual(len(self.platform.requests(method="GET", path="/")), 4)
        last = self.platform.reports(kind="where", page="launcher")[-1]
        self.assertEqual((last["href"], last["top"]), (H + "/", True))
        self.assertEqual(self.counter(last)["n"], 3)

    def test_launcher_leading_into_another_panel(self):
        # The launcher stays (counter at its limit), clears the counter and opens another panel:
        # that panel was reached from the launcher's entry page, so it goes back to the start.
        self.platform.control(
            panel_script=WHERE + r"""
                where();
                if (!sessionStorage.getItem("went")) {
                  sessionStorage.setItem("went", "1");
                  sessionStorage.setItem("ravlo.scope.bounce", JSON.stringify({n: 3, t: Date.now()}));
                  location.href = "/?from=panel";
                }
            """,
            launcher_script=r"""
                if (!sessionStorage.getItem("hop")) {
                  sessionStorage.setItem("hop", "1");
                  sessionStorage.removeItem("ravlo.scope.bounce");
                  location.href = "/app/other";
                }
            """)
        shell = self.start_shell()
        wheres = self.platform.wait_reports(2, shell=shell, kind="where", page="panel")
        self.assertEqual(wheres[1]["href"], START)
        self.assertEqual(self.counter(wheres[1])["n"], 1)
        other = self.platform.requests(method="GET", path="/app/other")
        self.assertEqual(len(other), 1)
        self.assertEqual(other[0]["headers"].get("referer"), H + "/?from=panel")
        self.settle(shell, 1)
        self.assertEqual(len(self.boots()), 2)


ADDRESS_COUNTER_SCRIPT = WHERE + r"""
// The first load spoils the counter (%(how)s); after each bounce the launcher is asked for again with
// the count it was given, as a launcher that keeps the query would.
var rvb = new URLSearchParams(location.search).get("rvb");
where({rvb: rvb});
if (rvb === null) {
  %(spoil)s
  location.href = "/";
} else {
  location.href = "/?rvb=" + rvb;
}
"""

NOT_JSON = r"""sessionStorage.setItem("ravlo.scope.bounce", "{not json");"""

# Session storage filled to its quota: the guard's write of its counter throws.
FILL = r"""
var chunk = "x".repeat(1 << 20), i = 0;
while (chunk.length > 0) {
  try { sessionStorage.setItem("fill" + i++, chunk); } catch (e) { chunk = chunk.slice(0, chunk.length >> 1); }
}
var full = false;
try { sessionStorage.setItem("ravlo.scope.bounce", JSON.stringify({n: 0, t: Date.now()})); }
catch (e) { full = true; }
__rvTest.report({kind: "filled", full: full});
"""


class AddressCounter(GuardCase):
    def run_address_counter(self, how, spoil):
        self.platform.control(panel_script=ADDRESS_COUNTER_SCRIPT % {"how": how, "spoil": spoil},
                              launcher_script=WHERE + "where();")
        shell = self.start_shell()
        wheres = self.platform.wait_reports(3, shell=shell, kind="where", page="panel")
        self.settle(shell)
        wheres = self.platform.reports(kind="where", page="panel")
        self.assertEqual([w["href"] for w in wheres], [START, START + "&rvb=1", START + "&rvb=2"])
        self.assertEqual([r["raw_query"] for r in self.platform.requests(method="GET", path="/")],
                         ["", "rvb=1", "rvb=2"])
        last = self.platform.reports(kind="where", page="launcher")[-1]
        self.assertEqual(last["href"], H + "/?rvb=2")
        return shell, last

    def test_a_counter_that_is_not_json_moves_the_count_into_the_address(self):
        _, last = self.run_address_counter("not JSON", NOT_JSON)
        self.assertEqual(last["bounce"], "{not json", "the spoilt counter is left as it is")

    def test_storage_that_throws_moves_the_count_into_the_address(self):
        self.platform.control(panel_script=WHERE + FILL)
        shell = self.start_shell()
        if not self.platform.wait_report(kind="filled", shell=shell)["full"]:
            self.skipTest("this engine's session storage has no quota to fill")
        shell.stop()
        self.platform.reset()
        _, last = self.run_address_counter("storage full", FILL)
        self.assertIsNone(last["bounce"])


class SubFrame(GuardCase):
    def test_launcher_in_a_frame_and_sign_in_routes_stay(self):
        # The launcher's root inside a frame of the panel never bounces (the script is not there);
        # then the top goes to the root with sign-in parameters, which the guard leaves alone too.
        self.platform.control(
            panel_iframe=H + "/",
            panel_script=r"""
                window.addEventListener("load", function () {
                  setTimeout(function () { location.href = "/?auth=1&next=/x"; }, 1500);
                });
            """,
            launcher_script=WHERE + "where({guard: typeof window.__rvScopeTarget});")
        shell = self.start_shell()
        wheres = self.platform.wait_reports(2, shell=shell, kind="where", page="launcher")
        self.settle(shell)
        wheres = self.platform.reports(kind="where", page="launcher")
        self.assertEqual([(w["href"], w["top"]) for w in wheres],
                         [(H + "/", False), (H + "/?auth=1&next=/x", True)])
        self.assertEqual(wheres[0]["guard"], "undefined")
        self.assertEqual(wheres[1]["guard"], "function")
        self.assertEqual([w["bounce"] for w in wheres], [None, None])
        self.assertEqual(len(self.boots()), 1)


if __name__ == "__main__":
    unittest.main()
