"""The signed-out watcher across shell processes of one user: a sign-out everywhere in another
process makes each running shell clear its web data and reload its start address within one
watch period, once per newer marker; focus on the main window checks at once."""
import subprocess
import time
import unittest

import e2e
from signin_support import (ELSEWHERE_LINE, SigninTest, lines, read_marker, store_record, wait_for, wait_lines,
                            write_marker)

WATCH_PERIOD = 1.5
# How late a busy machine may wake the watcher beyond its period.
SLACK = 1.0


def tagged(tag):
    return e2e.PANEL_ADDRESS + "&shell=" + tag


class SignedOutElsewhere(SigninTest):
    def start_signed_in(self, tag, **kw):
        start = tagged(tag)
        shell = self.start_shell(start, **kw)
        boot = self.platform.wait_report(shell=shell, kind="boot", page="panel", href=start)
        return shell, start, boot

    def loads(self, shell, start, count, timeout=e2e.DEFAULT_TIMEOUT):
        return self.platform.wait_reports(count, timeout, shell, kind="boot", page="panel", href=start)

    def requests_of(self, start):
        return [r for r in self.panel_requests() if "https://app.ravlo.io" + r["path"] + "?" + r["raw_query"] == start]

    def test_a_signout_in_another_process_signs_out_every_running_shell(self):
        store_record()
        a, start_a, boot_a = self.start_signed_in("a")
        b, start_b, boot_b = self.start_signed_in("b")
        self.assertEqual(self.me(a, boot_a["load"]), 200)
        self.assertEqual(self.me(b, boot_b["load"]), 200)
        for start in (start_a, start_b):
            self.assertIn("ravlo_session=", self.requests_of(start)[-1]["headers"].get("cookie", ""))

        r = self.switch("--ravlo-signout")
        done = time.monotonic()
        self.assertEqual((r.returncode, r.stdout), (0, b"shared sign-in: signed out (record removed)\n"))
        marker = read_marker(self.dir)
        self.assertGreater(marker, 0)

        for shell in (a, b):
            self.assertLess(wait_lines(shell, ELSEWHERE_LINE, 1, 2 * WATCH_PERIOD + SLACK) - done,
                            WATCH_PERIOD + SLACK)
        for shell, start in ((a, start_a), (b, start_b)):
            with self.subTest(start=start):
                reload = self.loads(shell, start, 2)[1]
                request = self.requests_of(start)[-1]
                self.assertNotIn("ravlo_session", request["headers"].get("cookie", ""))
                self.assertEqual(self.me(shell, reload["load"]), 401)
                self.assertEqual(lines(shell.stderr(), ELSEWHERE_LINE), [ELSEWHERE_LINE])

        # One marker, one reload: two more watch periods change nothing.
        time.sleep(2 * WATCH_PERIOD + 0.2)
        for shell, start in ((a, start_a), (b, start_b)):
            self.assertEqual(len(self.platform.reports(kind="boot", page="panel", href=start)), 2)
            self.assertEqual(len(lines(shell.stderr(), ELSEWHERE_LINE)), 1)

    def test_a_marker_from_before_the_start_is_not_acted_on(self):
        write_marker(self.dir)
        a, start_a, _ = self.start_signed_in("a")
        time.sleep(2 * WATCH_PERIOD + 0.2)
        self.assertEqual(len(self.platform.reports(kind="boot", page="panel", href=start_a)), 1)
        self.assertEqual(lines(a.stderr(), ELSEWHERE_LINE), [])

    def test_switched_off_there_is_no_watcher(self):
        a, start_a, _ = self.start_signed_in("a", env={"RAVLO_SHARED_SIGNIN": "0"})
        write_marker(self.dir)
        time.sleep(2 * WATCH_PERIOD + 0.2)
        self.assertEqual(len(self.platform.reports(kind="boot", page="panel", href=start_a)), 1)
        self.assertEqual(lines(a.stderr(), ELSEWHERE_LINE), [])

    def test_focus_on_the_main_window_checks_at_once(self):
        a, start_a, _ = self.start_signed_in("a")
        window_a = a.wait_window()
        # A second program's window to take the focus away; it has no watcher of its own.
        other = self.start_shell(env={"RAVLO_SHARED_SIGNIN": "0"})
        self.boot(other, href=e2e.PANEL_ADDRESS)
        window_other = other.wait_window()
        activate(window_other)

        # Where the watcher's period lies: its reaction to a marker while the window has no focus.
        # Right after one of its checks, a newer marker and the focus: the reaction must not wait for the
        # next check, a whole period away. A busy machine may blur the timing, so it gets three tries;
        # without the focus check no try can be quick, since the watcher sleeps a full period.
        seen = 0
        quickest = None
        for _ in range(3):
            activate(window_other)
            write_marker(self.dir)
            seen += 1
            watcher_tick = wait_lines(a, ELSEWHERE_LINE, seen, 2 * WATCH_PERIOD + SLACK)
            time.sleep(max(0.0, watcher_tick + 0.25 - time.monotonic()))
            write_marker(self.dir)
            activate(window_a)
            seen += 1
            reacted = wait_lines(a, ELSEWHERE_LINE, seen, 2 * WATCH_PERIOD + SLACK)
            quickest = min(quickest or reacted - watcher_tick, reacted - watcher_tick)
            if quickest < WATCH_PERIOD - 0.3:
                break
        self.assertLess(quickest, WATCH_PERIOD - 0.3)
        self.loads(a, start_a, seen + 1)

        # Focus again without a newer marker: nothing.
        activate(window_other)
        activate(window_a)
        time.sleep(0.5)
        self.assertEqual(len(lines(a.stderr(), ELSEWHERE_LINE)), seen)


def activate(window):
    subprocess.run(["wmctrl", "-i", "-a", hex(window.id)], check=True)
    # The window manager hands the focus over asynchronously.
    wait_for(lambda: active_window() == window.id, 5, f"focus on {window}")


def active_window():
    value = e2e._xprop("-root", "-notype", "_NET_ACTIVE_WINDOW")
    try:
        return int(value.rsplit(" ", 1)[-1], 16)
    except ValueError:
        return None


if __name__ == "__main__":
    unittest.main()
