"""Gate and ready signals from the application's own page only, and further copies of the shell
started on an address of the panel's host."""
import os
import time

import e2e
from page_driver import DriverTest, command_line, shell_processes, wait_until

NOT_OWN_GATE = "gate: not the application's own page"
NOT_OWN_READY = "ready: not the application's own page"


def parent_and_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return int(fields[1]), fields[0]


class Gate(DriverTest):
    def test_own_page_is_answered_and_its_sub_frame_is_not(self):
        self.plan({"main": [[["ravlo_gate_show", {}], ["ravlo_gate_open", {}], ["ravlo_app_ready", {}]]]},
                  panel_iframe="https://app.ravlo.io/app/frame",
                  frame_calls=[["ravlo_app_ready", {}], ["ravlo_gate_show", {}]])
        shell = self.start_shell()
        window = shell.wait_window(where=lambda w: w.maximized())
        results = self.step(self.ready("main", shell=shell), 0, shell)
        self.assertEqual([(r["ok"], r["value"]) for r in results], [(True, None)] * 3)
        # A frame of the same origin inside the own page still does not speak for it.
        frame = self.platform.wait_report(shell=shell, kind="calls", page="frame")["results"]
        self.assertEqual([r.get("error") for r in frame], [NOT_OWN_READY, NOT_OWN_GATE])
        self.assertTrue(window.maximized())


class FurtherCopy(DriverTest):
    def copies(self, shell):
        return [p for p in shell_processes(self.binary) if p != shell.pid and p not in self.copies_before]

    def test_starts_this_program_with_the_normalised_address_and_leaves_no_child(self):
        self.plan({
            "main": [[["ravlo_open_app_window", {"url": "https://APP.RAVLO.IO/app/velquin/copy two?w=copy&x=1"}]]],
            "copy": [[["ravlo_app_ready", {}]]],
        })
        shell = self.start_shell()
        shell.wait_window()
        first = self.ready("main", shell=shell)
        self.assertEqual(self.step(first, 0, shell), [{"cmd": "ravlo_open_app_window", "ok": True, "value": None}])

        expected = "https://app.ravlo.io/app/velquin/copy%20two?w=copy&x=1"
        copy = self.ready("copy", shell=shell)
        self.assertEqual(copy["href"], expected)
        self.assertEqual(copy["panel_url"], expected)
        [pid] = wait_until(lambda: self.copies(shell), what="a second shell process")
        self.assertEqual(command_line(pid), [os.path.realpath(self.binary), expected])
        # Not a child of the first shell, and the first shell holds no zombie.
        self.assertNotEqual(parent_and_state(pid)[0], shell.pid)
        self.assertEqual([c for c, _ in e2e.children(shell.pid) if parent_and_state(c)[1] == "Z"], [])
        # The copy's window is its own, and its page is the own page of that copy.
        copy_windows = [w for w in map(e2e.XWindow, e2e.client_windows()) if w.pid() == pid]
        self.assertEqual(len(copy_windows), 1)
        self.assertEqual(self.step(copy, 0), [{"cmd": "ravlo_app_ready", "ok": True, "value": None}])
        self.assertFalse(shell.exited())

    def test_refuses_other_addresses_and_starts_one_copy_per_call(self):
        self.plan({"main": [
            [["ravlo_open_app_window", {"url": "https://foreign.example/app/velquin"}],
             ["ravlo_open_app_window", {"url": "http://app.ravlo.io/app/velquin"}],
             ["ravlo_open_app_window", {"url": "https://sub.app.ravlo.io/app/velquin"}],
             ["ravlo_open_app_window", {"url": "not an address"}],
             ["ravlo_open_app_window", {}],
             ["ravlo_open_app_window", {"url": 5}]],
            [["ravlo_open_app_window", {"url": "https://app.ravlo.io/app/velquin?w=a"}],
             ["ravlo_open_app_window", {"url": "https://app.ravlo.io/app/velquin?w=b"}]],
        ]})
        shell = self.start_shell()
        shell.wait_window()
        first = self.ready("main", shell=shell)
        results = self.step(first, 0, shell)
        self.assertEqual([r.get("error") for r in results[:4]],
                         ["foreign host refused"] * 3 + ["bad address"])
        for r in results[4:]:
            self.assertFalse(r["ok"], r)
            self.assertIn("`url`", r["error"])
        time.sleep(1.5)
        self.assertEqual(self.copies(shell), [])

        self.assertEqual([r["ok"] for r in self.step(first, 1, shell)], [True, True])
        pids = wait_until(lambda: len(self.copies(shell)) == 2 and self.copies(shell), what="two more shells")
        self.assertEqual(sorted(command_line(p)[1] for p in pids),
                         ["https://app.ravlo.io/app/velquin?w=a", "https://app.ravlo.io/app/velquin?w=b"])
        self.ready("a")
        self.ready("b")
