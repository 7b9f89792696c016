"""The command bridge on the real shell: who may call is what the engine reports
(window label, calling frame and its address), never what the page says.

The panel page's calls pass; the same calls from a cross-origin frame, from a
frame the panel made itself, from an http page, from pages on hosts outside the
grant and from windows with unlisted labels are refused with the refusal text;
calls in flight across a navigation never speak for the next document; events
reach listeners registered through the event plugin."""
import json
import time
import unittest

import e2e

PANEL = e2e.PANEL_ADDRESS
NAME, VERSION, IDENTIFIER, FRAMEWORK_VERSION = "Ravlo-velquin", "1.0.0", "io.ravlo.desktop.velquin", "1.0.0"


def refused(cmd):
    return {"cmd": cmd, "ok": False, "error": f"Command {cmd} not allowed by ACL", "error_type": "string"}


def not_found(cmd):
    return {"cmd": cmd, "ok": False, "error": f"command {cmd} not found", "error_type": "string"}


def ok(cmd, value):
    return {"cmd": cmd, "ok": True, "value": value}


# What every page under test asks for; granted pages get these answers.
PROBE_CALLS = [["plugin:app|version", {}], ["plugin:event|emit", {"event": "ravlo-test/probe", "payload": 1}],
               ["zefa_devtools", {}]]
GRANTED_ANSWERS = [ok("plugin:app|version", VERSION), ok("plugin:event|emit", None), not_found("zefa_devtools")]
REFUSED_ANSWERS = [refused(cmd) for cmd, _ in PROBE_CALLS]


# A call made by a document whose frame has already moved on to the next document.
GONE = {"plugin:app|version the calling document is gone", "tts_speak the calling document is gone"}


def js(value):
    return json.dumps(value)


class Bridge(e2e.ShellTest):
    def calls_of(self, shell, boot_match, timeout=e2e.DEFAULT_TIMEOUT):
        """The results of the calls made by the page load whose boot report matches."""
        boot = self.platform.wait_report(timeout, shell, kind="boot", **boot_match)
        return self.platform.wait_report(timeout, shell, kind="calls", load=boot["load"])["results"]

    def test_panel_page_calls_pass_and_the_tables_decide_the_rest(self):
        calls = [
            ["plugin:app|name", {}], ["plugin:app|version", {}], ["plugin:app|identifier", {}],
            ["plugin:app|morva_version", {}],
            # Granted, but no handler: the framework's not-found answer after the check.
            ["zefa_devtools", {}], ["plugin:window|title", {}],
            # Not granted anywhere: refused before any handler.
            ["plugin:window|close", {}], ["plugin:app|app_hide", {}], ["ravlo_unknown", {}], ["TTS_STOP", {}],
            ["tts_stop ", {}], ["\ud800x", {}],
            ["plugin:app|version", {}],
        ]
        self.platform.control(panel_calls=calls)
        shell = self.start_shell()
        results = self.calls_of(shell, {"page": "panel", "href": PANEL})
        odd = results[11]
        self.assertEqual((odd["ok"], odd["error_type"]), (False, "string"), odd)
        self.assertTrue(odd["error"].startswith("Command ") and odd["error"].endswith(" not allowed by ACL"), odd)
        results[11] = None
        self.assertEqual(results, [
            ok("plugin:app|name", NAME), ok("plugin:app|version", VERSION), ok("plugin:app|identifier", IDENTIFIER),
            ok("plugin:app|morva_version", FRAMEWORK_VERSION),
            not_found("zefa_devtools"), not_found("plugin:window|title"),
            refused("plugin:window|close"), refused("plugin:app|app_hide"), refused("ravlo_unknown"),
            refused("TTS_STOP"), refused("tts_stop "), None,
            ok("plugin:app|version", VERSION),
        ])
        self.assertFalse(shell.exited(), shell.describe())

    def test_frames_are_judged_by_their_own_address(self):
        # A cross-origin frame, a frame of the own host, and a blank frame the panel made itself: each frame's
        # calls are judged with that frame's address, and a foreign frame cannot reach the panel's API.
        self.platform.control(
            frame_calls=PROBE_CALLS,
            frame_script="""
                var outcome;
                try { parent.__RAVLO_SHELL__.invoke("plugin:app|version", {}); outcome = "reached"; }
                catch (e) { outcome = e && e.name || String(e); }
                __rvTest.report({kind: "parent", href: location.href, outcome: outcome});
                __RAVLO_SHELL__.event.listen("ravlo-test/frame", function () {}).then(
                  function () { __rvTest.report({kind: "frame-listen", href: location.href, error: null}); },
                  function (e) { __rvTest.report({kind: "frame-listen", href: location.href, error: e}); });
            """,
            panel_script="""
                document.addEventListener("DOMContentLoaded", function () {
                  ["https://foreign.example/app/frame", "https://app.ravlo.io/app/frame"].forEach(function (src) {
                    var f = document.createElement("iframe");
                    f.src = src;
                    document.body.appendChild(f);
                  });
                  var blank = document.createElement("iframe");
                  document.body.appendChild(blank);
                  var api = blank.contentWindow.__RAVLO_SHELL__;
                  var calls = %s;
                  var results = [];
                  calls.reduce(function (done, c) {
                    return done.then(function () {
                      return api.invoke(c[0], c[1]).then(
                        function (v) { results.push({cmd: c[0], ok: true, value: v === undefined ? null : v}); },
                        function (e) { results.push({cmd: c[0], ok: false, error: e, error_type: typeof e}); });
                    });
                  }, Promise.resolve()).then(function () {
                    __rvTest.report({kind: "blank-frame", has_api: typeof api, results: results});
                  });
                });
            """ % js(PROBE_CALLS))
        shell = self.start_shell()
        self.assertEqual(self.calls_of(shell, {"page": "frame", "href": "https://foreign.example/app/frame"}),
                         REFUSED_ANSWERS)
        self.assertEqual(self.calls_of(shell, {"page": "frame", "href": "https://app.ravlo.io/app/frame"}),
                         GRANTED_ANSWERS)
        blank = self.platform.wait_report(kind="blank-frame", shell=shell)
        self.assertEqual(blank["has_api"], "object")
        self.assertEqual(blank["results"], REFUSED_ANSWERS)
        self.assertEqual(self.platform.wait_report(kind="parent", href="https://foreign.example/app/frame")["outcome"],
                         "SecurityError")
        self.assertEqual(self.platform.wait_report(kind="parent", href="https://app.ravlo.io/app/frame")["outcome"],
                         "reached")
        # Events go to the top frame, so no frame may listen: a granted one is told why.
        self.assertEqual(self.platform.wait_report(kind="frame-listen", href="https://foreign.example/app/frame"),
                         {"kind": "frame-listen", "href": "https://foreign.example/app/frame",
                          "error": "Command plugin:event|listen not allowed by ACL"})
        self.assertEqual(self.platform.wait_report(kind="frame-listen", href="https://app.ravlo.io/app/frame"),
                         {"kind": "frame-listen", "href": "https://app.ravlo.io/app/frame",
                          "error": "events are delivered to the top frame only"})

    def test_top_level_pages_off_the_granted_origins_are_refused(self):
        # One window visits each page in turn; each page makes the probe calls and then moves on.
        targets = [
            ("http://app.ravlo.io/app/velquin/t?step=0", False),
            ("https://foreign.example/app/velquin/t?step=1", False),
            ("https://ravlo.io/app/velquin/t?step=2", False),
            ("https://id.ravlo.net/app/velquin/t?step=3", True),
            ("https://app.ravlo.io/app/velquin/t?step=4", True),
        ]
        self.platform.control(panel_script="""
            var targets = %s;
            var q = new URLSearchParams(location.search);
            if (q.has("standalone")) {
              location.replace(targets[0]);
            } else {
              var step = Number(q.get("step"));
              __rvTest.run(%s).then(function () {
                if (step + 1 < targets.length) location.replace(targets[step + 1]);
              });
            }
        """ % (js([t for t, _ in targets]), js(PROBE_CALLS)))
        shell = self.start_shell()
        for address, granted in targets:
            with self.subTest(address=address):
                self.assertEqual(self.calls_of(shell, {"page": "panel", "href": address}),
                                 GRANTED_ANSWERS if granted else REFUSED_ANSWERS)

    def test_windows_are_judged_by_their_label(self):
        labels = [("ravlo-game", False), ("Main", False), ("private-x", True), ("ravlo-battle-2", True)]
        opens = [["ravlo_open_window", {"url": "https://app.ravlo.io/app/velquin/w?win=" + label, "label": label,
                                        "width": 400, "height": 300, "title": label}] for label, _ in labels]
        self.platform.control(panel_script="""
            var q = new URLSearchParams(location.search);
            __rvTest.run(q.has("standalone") ? %s : %s);
        """ % (js(opens), js(PROBE_CALLS)))
        shell = self.start_shell()
        opened = self.calls_of(shell, {"page": "panel", "href": PANEL})
        if opened[0] == not_found("ravlo_open_window"):
            self.skipTest("ravlo_open_window is not built yet")
        self.assertEqual(opened, [ok("ravlo_open_window", None)] * len(labels))
        for label, granted in labels:
            with self.subTest(label=label):
                self.assertEqual(
                    self.calls_of(shell, {"page": "panel", "href": "https://app.ravlo.io/app/velquin/w?win=" + label}),
                    GRANTED_ANSWERS if granted else REFUSED_ANSWERS)

    RACE_SCRIPT = """
        var q = new URLSearchParams(location.search);
        var side = q.get("side");
        if (q.has("standalone")) {
          location.replace(%(first)s);
        } else if (side === "before") {
          // Calls without pause until this document is gone, so that some are in flight while the next
          // document comes: their answers may reach this document or nobody.
          var made = 0, made_while_leaving = 0, leaving = false, outcomes = {};
          function loop() {
            var speak = ++made %% 5 === 0;
            if (leaving) made_while_leaving++;
            var p = speak ? __rvTest.call("tts_speak", {text: "leak " + made}) : __rvTest.call("plugin:app|version", {});
            p.then(function (r) {
              var key = r.cmd + " " + (r.ok ? "ok " + JSON.stringify(r.value) : r.error);
              outcomes[key] = (outcomes[key] || 0) + 1;
              loop();
            });
          }
          for (var k = 0; k < 4; k++) loop();
          addEventListener("pagehide", function () {
            __rvTest.report({kind: "race-summary", load: __rvTest.load, made: made,
                             made_while_leaving: made_while_leaving, outcomes: outcomes});
          });
          setTimeout(function () { leaving = true; location.replace(%(second)s); }, 200);
        } else {
          __rvTest.run([["plugin:app|version", {}]]).then(function () {
            setTimeout(function () { __rvTest.report({kind: "settled", load: __rvTest.load}); }, 1500);
          });
        }
    """

    def race(self, first, second):
        """The outcomes of the calls of a document at `first` that calls without pause and goes to `second`,
        and the results of the calls of the document at `second`."""
        self.platform.control(panel_script=self.RACE_SCRIPT % {"first": js(first), "second": js(second)})
        shell = self.start_shell()
        before = self.platform.wait_report(kind="boot", href=first, shell=shell)
        after = self.calls_of(shell, {"page": "panel", "href": second})
        self.platform.wait_report(kind="settled", shell=shell)
        summary = self.platform.wait_report(kind="race-summary", shell=shell)
        self.assertEqual(summary["load"], before["load"])
        # The race was run: calls went on after the navigation had begun.
        self.assertGreater(summary["made_while_leaving"], 0, summary)
        return after, summary["outcomes"]

    def test_calls_from_a_refused_page_stay_refused_when_it_navigates_to_the_panel(self):
        after, outcomes = self.race("https://foreign.example/app/velquin/race?side=before",
                                    "https://app.ravlo.io/app/velquin/race?side=after")
        self.assertEqual(after, [ok("plugin:app|version", VERSION)])
        self.assertLessEqual(set(outcomes), {"plugin:app|version Command plugin:app|version not allowed by ACL",
                                             "tts_speak Command tts_speak not allowed by ACL"} | GONE, outcomes)
        # No refused call reached a handler: nothing was spoken.
        self.assertEqual([c for c in e2e.recorded_calls("spd-say") if any("leak" in a for a in c)], [])

    def test_calls_from_the_panel_are_never_answered_to_the_next_page(self):
        after, outcomes = self.race("https://app.ravlo.io/app/velquin/race?side=before",
                                    "https://foreign.example/app/velquin/race?side=after")
        self.assertEqual(after, [refused("plugin:app|version")])
        # Judged as the panel while it was there; once the next document had begun, refused on the spot.
        self.assertLessEqual(set(outcomes), {'plugin:app|version ok "1.0.0"', "tts_speak ok null"} | GONE, outcomes)
        self.assertIn('plugin:app|version ok "1.0.0"', outcomes)

    def test_events_reach_listeners_registered_through_the_event_plugin(self):
        payload = {"n": 1, "text": "</script>\u2028'\"\\ سلام", "list": [1, None, True]}
        self.platform.control(panel_script="""
            var api = window.__RAVLO_SHELL__;
            var got = [];
            var other = [];
            function wait(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
            function settle(p) { return p.then(function (v) { return {ok: true, value: v === undefined ? null : v}; },
                                               function (e) { return {ok: false, error: e}; }); }
            var answers = {};
            api.event.listen("ravlo-test/other", function (e) { other.push(e.payload); })
            .then(function () {
              return api.event.listen("ravlo-test/ping", function (e) { got.push([e.event, e.payload]); });
            })
            .then(function (unlisten) {
              return api.event.emit("ravlo-test/ping", %(payload)s)
                .then(function () { return api.event.emitTo("main", "ravlo-test/ping", 2); })
                .then(function () { return api.event.emitTo("ravlo-nowhere", "ravlo-test/ping", 3); })
                .then(function () { return wait(300); })
                .then(function () { return unlisten(); })
                .then(function () { return api.event.emit("ravlo-test/ping", 4); })
                .then(function () { return settle(api.event.emit("bad\\"name", 5)); })
                .then(function (r) { answers.bad_name = r; return wait(300); });
            })
            .then(function () { __rvTest.report({kind: "events", got: got, other: other, answers: answers}); },
                  function (e) { __rvTest.report({kind: "events", error: String(e)}); });
        """ % {"payload": js(payload)})
        shell = self.start_shell()
        events = self.platform.wait_report(kind="events", shell=shell)
        self.assertNotIn("error", events)
        self.assertEqual(events["got"], [["ravlo-test/ping", payload], ["ravlo-test/ping", 2]])
        self.assertEqual(events["other"], [])
        self.assertEqual(events["answers"]["bad_name"], {"ok": False, "error": 'invalid event name: bad"name'})


if __name__ == "__main__":
    unittest.main()
