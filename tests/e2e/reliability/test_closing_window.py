"""Calls in flight when their window goes: a further window fires a burst of commands, most of them
tasks on the worker pool, and closes itself in the middle of it. The answers that come back for
the gone window are dropped without harm, the main window keeps answering, and the shell runs on."""
import time
import unittest

import e2e
from reliability_support import ORDERS_SCRIPT, ReliabilityTest, alive_calls

FURTHER = e2e.PANEL_ADDRESS + "&role=further"

# The main window takes orders; a further window (role=further, a label the tables let call) fires its
# burst as soon as it loads.
PAGE = r"""
(function () {
  if (location.search.indexOf("role=further") < 0) return;
  var api = window.__RAVLO_SHELL__;
  __rvTest.report({kind: "further-up", href: location.href}).then(function () {
    for (var i = 0; i < 300; i++) {
      api.invoke("ravlo_window_ctl", {op: i === 150 ? "close" : "spin"});
      api.invoke("tts_available", {});
      api.invoke("ravlo_window_ctl", {op: "size", width: 500 + i, height: 400});
    }
  });
})();
""" + ORDERS_SCRIPT.replace("(function () {", "(function () {\n  if (location.search.indexOf('role=further') >= 0) return;", 1)


class ClosingWindow(ReliabilityTest):
    def test_answers_for_a_window_that_closed_meanwhile_do_no_harm(self):
        self.platform.control(panel_script=PAGE)
        shell = self.start_shell()
        boot = self.boot(shell)
        for round in range(3):
            [opened] = self.order(shell, boot["load"], [["ravlo_open_window", {"url": FURTHER, "label": f"ravlo-battle-closing-{round}"}]])
            self.assertTrue(opened["ok"], opened)
            self.platform.wait_reports(round + 1, 30, shell, kind="further-up")
            deadline = time.monotonic() + 30
            while len(shell.windows()) > 1:
                self.assertLess(time.monotonic(), deadline, f"the further window did not close\n{shell.describe()}")
                time.sleep(0.2)
            results = self.order(shell, boot["load"], alive_calls())
            self.assertEqual([r["ok"] for r in results], [True, False], results)
        self.assertFalse(shell.exited(), shell.describe())


if __name__ == "__main__":
    unittest.main()
