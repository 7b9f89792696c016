"""The speech bridge of the injected script in the real shell: pages post "ravlo.tts.*" messages to
themselves or to their parent frame, and what the fake spd-say records is what the shell spoke."""
import http.client
import json
import shutil
import ssl
import time
import unittest

import e2e


def post_report(value):
    """A report as a page would send it, read by the page that waits for it."""
    conn = http.client.HTTPSConnection(e2e.PLATFORM_HOST, 443, context=ssl.create_default_context(), timeout=10)
    try:
        conn.request("POST", "/__report", body=json.dumps(value), headers={"Content-Type": "application/json"})
        conn.getresponse().read()
    finally:
        conn.close()


class SpeechCase(e2e.ShellTest):
    def setUp(self):
        super().setUp()
        self.calls_before = len(e2e.recorded_calls("spd-say"))

    def spoken(self):
        return e2e.recorded_calls("spd-say")[self.calls_before:]

    def wait_spoken(self, count, timeout=15):
        deadline = time.monotonic() + timeout
        while len(self.spoken()) < count and time.monotonic() < deadline:
            time.sleep(0.1)
        return self.spoken()

    def speeches(self, calls):
        """The speak runs (everything but the cancels), in any order: speakers run unwatched."""
        return sorted((c for c in calls if c != ["-C"]), key=json.dumps)


# Each case speaks a text of its own, so the runs can be matched up whatever their order.
SPEAK_CASES = [
    # (message members besides the type, the arguments spd-say gets, or None when nothing is spoken)
    ({"text": "plain"}, ["-r", "0", "-l", "fa", "--", "plain"]),
    ({"text": "rate zero", "rate": 0}, ["-r", "0", "-l", "fa", "--", "rate zero"]),
    ({"text": "rate minus", "rate": -1}, ["-r", "0", "-l", "fa", "--", "rate minus"]),
    ({"text": "rate three", "rate": 3}, ["-r", "0", "-l", "fa", "--", "rate three"]),
    ({"text": "rate string", "rate": "1.5"}, ["-r", "0", "-l", "fa", "--", "rate string"]),
    ({"text": "rate two", "rate": 2}, ["-r", "100", "-l", "fa", "--", "rate two"]),
    ({"text": "rate half", "rate": 0.5, "lang": "en-GB"}, ["-r", "-50", "-l", "en", "--", "rate half"]),
    ({"text": "empty lang", "lang": ""}, ["-r", "0", "-l", "", "--", "empty lang"]),
    ({"text": "lang not text", "lang": 7}, ["-r", "0", "-l", "fa", "--", "lang not text"]),
    ({"text": "-C"}, ["-r", "0", "-l", "fa", "--", "-C"]),
    # 450 characters: cut to 400, then trimmed.
    ({"text": " " + "y" * 398 + "  " + "z" * 49}, ["-r", "0", "-l", "fa", "--", "y" * 398]),
    # An emoji across the cut: its first half alone would not be valid text, so it goes too.
    ({"text": "e" * 399 + "\U0001F600" + "tail"}, ["-r", "0", "-l", "fa", "--", "e" * 399]),
    ({"text": " \n\t "}, None),
    ({"text": 42}, None),
    ({}, None),
]

OWN_PAGE_SCRIPT = r"""
var cases = %(cases)s;
var pongs = 0;
addEventListener("message", function (e) {
  if (!e.data || e.data.type !== "ravlo.tts.pong") return;
  pongs++;
  __rvTest.report({kind: "pong", n: pongs, origin: e.origin});
  if (pongs > 1) return;
  cases.forEach(function (c) { postMessage(Object.assign({type: "ravlo.tts.speak"}, c), "*"); });
  postMessage({type: "ravlo.tts.whatever", text: "unknown type"}, "*");
  setTimeout(function () {
    postMessage({type: "ravlo.tts.stop"}, "*");
    setTimeout(function () { __rvTest.report({kind: "done"}); }, 500);
  }, 1500);
});
// Before anything is known a stop does nothing; a speak right after the first ping is dropped,
// since the answer to the availability question is still on its way.
postMessage({type: "ravlo.tts.stop"}, "*");
postMessage({type: "ravlo.tts.ping"}, "*");
postMessage({type: "ravlo.tts.speak", text: "dropped"}, "*");
__rvTest.report({kind: "globals", desktop: window.__RAVLO_DESKTOP__,
                 installed: window.__RAVLO_DESKTOP_BRIDGE_INSTALLED__});
"""


class OwnPage(SpeechCase):
    def test_ping_speak_and_stop_from_the_panel_itself(self):
        cases = [c for c, _ in SPEAK_CASES]
        self.platform.control(panel_script=OWN_PAGE_SCRIPT % {"cases": json.dumps(cases)})
        shell = self.start_shell()
        globals_seen = self.platform.wait_report(kind="globals", shell=shell)
        self.assertEqual((globals_seen["desktop"], globals_seen["installed"]), (True, True))
        pong = self.platform.wait_report(kind="pong", shell=shell)
        self.assertEqual(pong["origin"], "https://app.ravlo.io")
        self.platform.wait_report(kind="done", shell=shell)

        expected = [args for _, args in SPEAK_CASES if args is not None]
        calls = self.wait_spoken(2 * len(expected) + 1)
        self.assertEqual(self.speeches(calls), sorted(expected, key=json.dumps))
        # One cancel before each speech and one for the page's stop; none for the stop sent first.
        self.assertEqual(calls.count(["-C"]), len(expected) + 1)
        self.assertEqual(calls[0], ["-C"])
        self.assertEqual(len(self.platform.reports(kind="pong")), 1)

    def test_commands_called_directly(self):
        self.platform.control(panel_calls=[
            ["tts_available", {}],
            ["tts_speak", {"text": "-x", "lang": "en_GB", "rate": 2}],
            ["tts_stop", {}],
            ["tts_speak", {"text": "hi", "rate": "1.5"}],
            ["tts_speak", {"text": "null rate", "rate": None}],
        ])
        shell = self.start_shell()
        results = self.platform.wait_report(kind="calls", shell=shell)["results"]
        self.assertEqual([(r["cmd"], r["ok"], r.get("value")) for r in results[:3]],
                         [("tts_available", True, True), ("tts_speak", True, None), ("tts_stop", True, None)])
        self.assertFalse(results[3]["ok"])
        self.assertIn("`rate`", results[3]["error"])
        self.assertTrue(results[4]["ok"], results[4])
        calls = self.wait_spoken(5)
        self.assertEqual(calls[0], ["-C"])
        self.assertEqual(calls.count(["-C"]), 3, "before each speech, and the stop")
        self.assertEqual(self.speeches(calls), [["-r", "0", "--", "null rate"], ["-r", "100", "-l", "en", "--", "-x"]])


FRAMES_SCRIPT = r"""
// Untrusted frames first; once they have posted, a stop shows whether they set off the availability
// question (it would act once the answer is in). Then a trusted frame of the platform domain.
var untrusted = ["https://foreign.example/app/frame", "https://id.ravlo.net/app/frame"];
var posted = 0;
function frame(src) {
  var f = document.createElement("iframe");
  f.src = src;
  document.body.appendChild(f);
}
addEventListener("message", function (e) {
  if (!e.data || e.data.type !== "test.posted") return;
  posted++;
  if (posted === untrusted.length) {
    setTimeout(function () {
      postMessage({type: "ravlo.tts.stop"}, "*");
      setTimeout(function () {
        __rvTest.report({kind: "untrusted-done"});
        waitForGo();
      }, 700);
    }, 1500);
  }
});
// The test looks at what was spoken so far before it lets the trusted frame in.
function waitForGo() {
  fetch("/__reports").then(function (r) { return r.json(); }).then(function (reports) {
    if (reports.some(function (r) { return r.kind === "go"; })) frame("https://ravlo.io/app/frame");
    else setTimeout(waitForGo, 100);
  }, function () { setTimeout(waitForGo, 100); });
}
document.addEventListener("DOMContentLoaded", function () { untrusted.forEach(frame); });
"""

FRAME_SCRIPT = r"""
var pongs = 0;
addEventListener("message", function (e) {
  if (!e.data || e.data.type !== "ravlo.tts.pong") return;
  __rvTest.report({kind: "frame-pong", host: location.hostname, origin: e.origin});
  if (++pongs === 1)
    parent.postMessage({type: "ravlo.tts.speak", text: "from " + location.hostname, lang: "de-AT"}, "*");
});
parent.postMessage({type: "ravlo.tts.ping"}, "*");
parent.postMessage({type: "ravlo.tts.speak", text: "early from " + location.hostname}, "*");
setTimeout(function () {
  parent.postMessage({type: "ravlo.tts.ping"}, "*");
  parent.postMessage({type: "ravlo.tts.speak", text: "late from " + location.hostname}, "*");
  parent.postMessage({type: "test.posted"}, "*");
}, 1000);
"""


class Frames(SpeechCase):
    def test_only_frames_of_the_platform_domain_are_answered(self):
        self.platform.control(panel_script=FRAMES_SCRIPT, frame_script=FRAME_SCRIPT)
        shell = self.start_shell()
        self.platform.wait_report(kind="untrusted-done", shell=shell)
        self.assertEqual(self.spoken(), [], "untrusted frames must not reach speech, nor its question")
        post_report({"kind": "go"})
        pong = self.platform.wait_report(kind="frame-pong", shell=shell)
        self.assertEqual((pong["host"], pong["origin"]), ("ravlo.io", "https://app.ravlo.io"))
        calls = self.wait_spoken(2)
        time.sleep(1.5)  # the trusted frame's late speak, and anything an untrusted frame might still cause
        calls = self.spoken()
        # The trusted frame's first speak came before the answer and was dropped; its late one came
        # after the pong and was spoken, like the speak sent on the pong.
        self.assertEqual(self.speeches(calls), sorted([["-r", "0", "-l", "de", "--", "from ravlo.io"],
                                                       ["-r", "0", "-l", "fa", "--", "late from ravlo.io"]],
                                                      key=json.dumps))
        self.assertEqual([p["host"] for p in self.platform.reports(kind="frame-pong")], ["ravlo.io", "ravlo.io"])


NO_BACKEND_SCRIPT = r"""
addEventListener("message", function (e) {
  if (e.data && e.data.type === "ravlo.tts.pong") __rvTest.report({kind: "pong"});
});
postMessage({type: "ravlo.tts.ping"}, "*");
setTimeout(function () {
  postMessage({type: "ravlo.tts.speak", text: "nobody speaks"}, "*");
  postMessage({type: "ravlo.tts.ping"}, "*");
  __rvTest.run([["tts_available", {}], ["tts_speak", {"text": "x"}], ["tts_speak", {"text": ""}],
                ["tts_stop", {}]]);
}, 1000);
"""


class NoBackend(SpeechCase):
    def test_without_spd_say_nothing_is_spoken_and_no_ping_is_answered(self):
        # The harness's fake programs stay out of this shell's PATH; "which" itself is still found.
        path = "/usr/bin:/bin"
        if shutil.which("spd-say", path=path):
            self.skipTest("a real spd-say is installed in " + path)
        self.platform.control(panel_script=NO_BACKEND_SCRIPT)
        shell = self.start_shell(env={"PATH": path})
        results = self.platform.wait_report(kind="calls", shell=shell)["results"]
        self.assertEqual([(r["cmd"], r["ok"], r.get("value"), r.get("error")) for r in results], [
            ("tts_available", True, False, None),
            ("tts_speak", False, None, "no tts backend"),
            ("tts_speak", False, None, "no tts backend"),
            ("tts_stop", True, None, None),
        ])
        time.sleep(1)
        self.assertEqual(self.platform.reports(kind="pong"), [])
        self.assertEqual(self.spoken(), [])


if __name__ == "__main__":
    unittest.main()
