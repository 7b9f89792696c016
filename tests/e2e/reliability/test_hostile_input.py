"""Hostile input on the real shell. A start address whose text hides another authority in its path
(a backslash or a tab between slashes, which a browser reads as "//"): the hand-off's next is cut
from the address as the URL parser reads it, so the platform sends the page to a path of its own
host. Bridge calls with odd names and arguments: each is answered with what its input means (a
name with a NUL or a lone surrogate is no other command's name), and the shell runs on."""
import json
import unittest

import e2e
from reliability_support import ReliabilityTest, alive_calls, record_json, store_record

PANEL_NEXT = "%2Fapp%2Fvelquin%3Fstandalone%3D1%26sv%3D1.0.0.14"


class HandoffNext(ReliabilityTest):
    def test_a_hidden_authority_in_the_start_address_stays_on_the_platform(self):
        for name, start in [("backslash", "https://app.ravlo.io/\\/app/velquin?standalone=1&sv=1.0.0.14"),
                            ("tab", "https://app.ravlo.io/\t/app/velquin?standalone=1&sv=1.0.0.14")]:
            with self.subTest(name):
                self.platform.reset()
                store_record(record_json())
                shell = self.start_shell(start)
                boot = self.boot(shell)
                [handoff] = self.platform.requests(path="/api/sso/session")
                self.assertEqual(handoff["raw_query"].partition("&")[2], "next=" + PANEL_NEXT)
                self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
                shell.stop()


# Each case runs one call and reports its result on its own (a report may not exceed 64 KiB).
BRIDGE_SCRIPT = r"""
(async function () {
  function deep(n) { var v = 0; for (var i = 0; i < n; i++) v = [v]; return v; }
  var cases = [
    ["nul in the name", "tts_stop\u0000x", {}],
    ["lone surrogate in the name", "tts_stop\ud800", {}],
    ["lone low surrogate in the name", "\udc00tts_stop", {}],
    ["a pair in the name", "tts_stop\ud83d\ude00", {}],
    ["empty name", "", {}],
    ["long name", "ravlo_" + "x".repeat(1 << 20), {}],
    ["deep arguments", "tts_available", deep(10000)],
    ["lone surrogate in an argument", "tts_speak", {text: "\ud800"}],
    ["an array for arguments", "ravlo_window_ctl", [1, 2]],
    ["a string for arguments", "ravlo_window_ctl", "op"],
    ["8 MiB of Base64", "ravlo_update_chunk", {data: "A".repeat(8 << 20)}],
  ];
  for (var c of cases) {
    var r = await __rvTest.call(c[1], c[2]);
    delete r.cmd;
    if (typeof r.error === "string" && r.error.length > 200) r.error = r.error.slice(0, 100) + "|" + r.error.length;
    await __rvTest.report({kind: "case", name: c[0], result: r});
  }
  var alive = [];
  for (var a of %(alive)s) alive.push(await __rvTest.call(a[0], a[1]));
  __rvTest.report({kind: "done", alive: alive});
})();
"""


class BridgeInput(ReliabilityTest):
    def test_odd_names_and_arguments_are_answered_for_what_they_are(self):
        self.platform.control(panel_script=BRIDGE_SCRIPT % {"alive": json.dumps(alive_calls())}, call_timeout_ms=15000)
        shell = self.start_shell()
        done = self.platform.wait_report(120, shell, kind="done")
        got = {r["name"]: r["result"] for r in self.platform.reports(kind="case")}
        invalid_op = "invalid args `op` for command `ravlo_window_ctl`: command ravlo_window_ctl missing required key op"
        refused = "Command {} not allowed by ACL".format
        self.assertEqual(got, {
            "nul in the name": {"ok": False, "error": refused("tts_stop\ufffdx"), "error_type": "string"},
            "lone surrogate in the name": {"ok": False, "error": refused("tts_stop\ufffd"), "error_type": "string"},
            "lone low surrogate in the name": {"ok": False, "error": refused("\ufffdtts_stop"), "error_type": "string"},
            "a pair in the name": {"ok": False, "error": refused("tts_stop\U0001F600"), "error_type": "string"},
            "empty name": {"ok": False, "error": refused(""), "error_type": "string"},
            "long name": {"ok": False, "error": "Command ravlo_" + "x" * 86 + "|" + str(len(refused("x" * 6 + "x" * (1 << 20)))),
                          "error_type": "string"},
            "deep arguments": {"ok": True, "value": got.get("deep arguments", {}).get("value")},
            "lone surrogate in an argument": {"ok": False, "error": "invalid args for command tts_speak: not JSON",
                                              "error_type": "string"},
            "an array for arguments": {"ok": False, "error": invalid_op, "error_type": "string"},
            "a string for arguments": {"ok": False, "error": invalid_op, "error_type": "string"},
            "8 MiB of Base64": {"ok": False, "error": "no download in progress", "error_type": "string"},
        })
        self.assertIsInstance(got["deep arguments"]["value"], bool)
        self.assertEqual([r["ok"] for r in done["alive"]], [True, False])
        self.assertFalse(shell.exited())


if __name__ == "__main__":
    unittest.main()
