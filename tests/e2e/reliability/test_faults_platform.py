"""Platform faults on the real shell: a platform that hangs, resets connections, answers 5xx or a
body that is not JSON. The start-up falls back to the shell's own sign-in within its time-outs, the
sign-in commands answer the fault's code, the shell keeps answering and the stored record is kept."""
import os
import threading
import time
import unittest

import e2e
from reliability_support import (ACCESS, ORDERS_SCRIPT, START_LINE, ReliabilityTest, alive_calls,
                                 lines, record_json, store_record, stored_record)

JSON = {"Content-Type": "application/json"}
# The start-up hand-off's worst case: 3 s for the lock, then two whole requests of 8 s each.
WORST_START = 3 + 8 + 8
# What the window itself takes to show the page once the address is known, on a loaded machine.
WINDOW_SLACK = 10


class PlatformFaults(ReliabilityTest):
    def start_with_record(self, faults, **env):
        store_record(record_json())
        self.platform.control(faults=faults, panel_script=ORDERS_SCRIPT, call_timeout_ms=30000)
        started = time.monotonic()
        shell = self.start_shell(env=env)
        boot = self.boot(shell, timeout=WORST_START + WINDOW_SLACK + 10)
        return shell, boot, time.monotonic() - started

    def assert_keeps_answering(self, shell, boot):
        results = self.order(shell, boot["load"], alive_calls())
        self.assertEqual([r["ok"] for r in results], [True, False], results)
        self.assertEqual(results[1]["error"], "ravlo_window_ctl: unknown op")

    def test_a_hanging_platform_costs_at_most_the_lock_and_two_whole_requests(self):
        # Another shell holds the lock for 2.5 s; the refresh then answers only after 7 s, and the
        # ticket request never: the window still opens on the start address within 3 + 8 + 8 s.
        os.makedirs(self.dir, mode=0o700, exist_ok=True)
        lock = os.path.join(self.dir, "device.lock")
        with open(lock, "w") as f:
            f.write("1\n")
        release = threading.Timer(2.5, lambda: os.remove(lock))
        release.start()
        self.addCleanup(release.cancel)
        slow = '{"token":"sekrit-access-slow-0001","refreshToken":"sekrit-refresh-slow-000001"}'
        shell, boot, took = self.start_with_record({
            "POST /api/auth/refresh": {"stall": 7, "status": 200, "headers": JSON, "body": slow},
            "POST /api/sso/ticket": {"stall": 60},
        })
        self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (offline)"])
        # 2.5 s + 7 s + the 8 s the ticket request may take, and no more than the worst case allows.
        self.assertGreater(took, 2.5 + 7 + 8 - 0.5)
        self.assertLess(took, WORST_START + WINDOW_SLACK)
        # The rotated record was stored before the ticket request hung, and it stays.
        self.assertEqual(stored_record().split('"refresh_token":')[1].split(",")[0], '"sekrit-refresh-slow-000001"')
        self.assert_keeps_answering(shell, boot)

    def test_resets_and_bad_answers_fall_back_and_keep_the_record(self):
        cases = [
            ("refresh reset", {"POST /api/auth/refresh": {"reset": True}}),
            ("refresh 503", {"POST /api/auth/refresh": {"status": 503, "body": "busy"}}),
            ("refresh HTML", {"POST /api/auth/refresh": {"status": 200, "headers": {"Content-Type": "text/html"},
                                                         "body": "<html>maintenance</html>"}}),
            ("refresh hangs up", {"POST /api/auth/refresh": {"stall": 0.2}}),
        ]
        for name, faults in cases:
            with self.subTest(name):
                self.platform.reset()
                shell, boot, took = self.start_with_record(faults)
                self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
                self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (offline)"])
                self.assertLess(took, 3 + WINDOW_SLACK)
                self.assertEqual(stored_record(), record_json())
                self.assert_keeps_answering(shell, boot)
                shell.stop()

    def test_sign_in_commands_report_the_fault_and_change_nothing(self):
        # Start-up falls back once (the refresh fails); then each publishing call meets its fault.
        bad_json = {"status": 200, "headers": JSON, "body": "{\"ticket\": "}
        cases = [
            ("ticket 502", {"POST /api/sso/ticket": {"status": 502}}, "ravlo_signin_mint", "unavailable"),
            ("ticket reset", {"POST /api/sso/ticket": {"reset": True}}, "ravlo_signin_mint", "unavailable"),
            ("ticket torn JSON", {"POST /api/sso/ticket": bad_json}, "ravlo_signin_mint", "bad-reply"),
            ("ticket hangs", {"POST /api/sso/ticket": {"stall": 60}}, "ravlo_signin_mint", "unavailable"),
            ("session 500", {"POST /api/sso/client-session": {"status": 500}}, "ravlo_signin_share", "unavailable"),
            ("session not JSON", {"POST /api/sso/client-session": {"status": 200, "body": "ok"}},
             "ravlo_signin_share", "bad-reply"),
        ]
        store_record(record_json())
        self.platform.control(panel_script=ORDERS_SCRIPT, call_timeout_ms=30000,
                              faults={"POST /api/auth/refresh": {"status": 500, "times": 1}})
        shell = self.start_shell()
        boot = self.boot(shell)
        for name, faults, command, code in cases:
            with self.subTest(name):
                self.platform.control(faults=faults)
                args = {"access": ACCESS} if command == "ravlo_signin_mint" else {"ticket": "ticket-" + "0" * 32}
                started = time.monotonic()
                [result, alive, _] = self.order(shell, boot["load"], [[command, args]] + alive_calls(), timeout=40)
                self.assertEqual((result["ok"], result.get("error")), (False, code), result)
                self.assertLess(time.monotonic() - started, 8 + 5)
                self.assertTrue(alive["ok"], alive)
                self.assertEqual(stored_record(), record_json())
                self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))


if __name__ == "__main__":
    unittest.main()
