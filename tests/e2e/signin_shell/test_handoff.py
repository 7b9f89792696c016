"""The start-up hand-off on the real shell: a stored record opens the panel signed in through
the platform's hand-off address; every failure opens the start address with its one log line."""
import json
import os
import time
import unittest

import e2e
from signin_support import (PANEL_NEXT, PAGE_SCRIPT, REFRESH, START_LINE, SigninTest, hold_lock, lines,
                            record_json, store_record, stored_record)


def reply(status, body):
    return {"status": status, "headers": {"Content-Type": "application/json"}, "body": body}


class Handoff(SigninTest):
    def test_a_stored_record_starts_the_panel_signed_in(self):
        store_record()
        shell = self.start_shell()
        boot = self.boot(shell)
        # The page ends on the start address and sees it as __RV_PANEL_URL, never the hand-off address.
        self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(boot["panel_url"], e2e.PANEL_ADDRESS)
        self.assertEqual(self.me(shell, boot["load"]), 200)

        handoffs = self.platform.requests(path="/api/sso/session")
        self.assertEqual(len(handoffs), 1)
        ticket, _, rest = handoffs[0]["raw_query"].partition("&")
        self.assertTrue(ticket.startswith("ticket=ticket-"), handoffs[0]["raw_query"])
        self.assertEqual(rest, "next=" + PANEL_NEXT)
        self.assertEqual((handoffs[0]["host"], handoffs[0]["scheme"]), ("app.ravlo.io", "https"))
        # Refresh, then the ticket, before the window's first load.
        order = [r["path"] for r in self.platform.requests() if r["path"] != "/__report"]
        self.assertEqual(order[:3], ["/api/auth/refresh", "/api/sso/ticket", "/api/sso/session"])

        self.assertEqual(lines(shell.stderr(), START_LINE),
                         ["[ravlo-signin] start: shared session \u2192 ticket hand-off"])
        rotated = json.loads(stored_record())
        self.assertEqual(rotated["user_id"], "u_test")
        self.assertNotEqual(rotated["refresh_token"], REFRESH)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))

    def test_a_start_address_of_the_own_host_is_the_next_path(self):
        store_record()
        start = "https://app.ravlo.io/app/velquin/room?id=7&sv=1.0.0.14"
        shell = self.start_shell(start)
        boot = self.boot(shell)
        self.assertEqual((boot["href"], boot["panel_url"]), (start, start))
        self.assertEqual(self.me(shell, boot["load"]), 200)
        query = self.platform.requests(path="/api/sso/session")[0]["raw_query"]
        self.assertTrue(query.endswith("&next=%2Fapp%2Fvelquin%2Froom%3Fid%3D7%26sv%3D1.0.0.14"), query)

    def test_every_failure_opens_the_start_address(self):
        cases = [
            # (name, prepare, faults, failure, record after: "same", "gone")
            ("no record", None, {}, "no-record", "gone"),
            ("refresh refused", record_json(), {"POST /api/auth/refresh": {"status": 401}}, "refused", "gone"),
            ("refresh fails", record_json(), {"POST /api/auth/refresh": {"status": 500}}, "offline", "same"),
            ("refresh not JSON", record_json(), {"POST /api/auth/refresh": reply(200, "not json")}, "offline", "same"),
            ("refresh without token", record_json(),
             {"POST /api/auth/refresh": reply(200, '{"refreshToken":"abcdefghijklmnopqrst"}')}, "offline", "same"),
            ("short rotated token", record_json(),
             {"POST /api/auth/refresh": reply(200, '{"token":"t","refreshToken":"0123456789"}')}, "no-vault", "same"),
            ("ticket refused", record_json(), {"POST /api/sso/ticket": {"status": 403}}, "refused", "gone"),
        ]
        for name, record, faults, failure, after in cases:
            with self.subTest(name):
                self.platform.reset()
                self.platform.control(panel_script=PAGE_SCRIPT, faults=faults)
                if record:
                    store_record(record)
                shell = self.start_shell()
                boot = self.boot(shell)
                self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
                self.assertEqual(self.me(shell, boot["load"]), 401)
                self.assertEqual(self.platform.requests(path="/api/sso/session"), [])
                self.assertEqual(lines(shell.stderr(), START_LINE), [f"[ravlo-signin] start: own sign-in ({failure})"])
                self.assertEqual(stored_record(), record if after == "same" else None)
                shell.stop()

    def test_a_fresh_lock_held_elsewhere_is_busy_after_three_seconds(self):
        store_record()
        lock = hold_lock(self.dir)
        started = time.monotonic()
        shell = self.start_shell()
        boot = self.boot(shell)
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (busy)"])
        self.assertEqual(self.platform.requests(path="/api/auth/refresh"), [])
        self.assertEqual(stored_record(), record_json())
        # The other holder's lock is not ours to remove.
        self.assertTrue(os.path.exists(lock))
        os.remove(lock)

    def test_switched_off_there_is_no_handoff(self):
        for value in ["0", " 0\n"]:
            with self.subTest(value=value):
                self.platform.reset()
                self.platform.control(panel_script=PAGE_SCRIPT)
                store_record()
                shell = self.start_shell(env={"RAVLO_SHARED_SIGNIN": value})
                boot = self.boot(shell)
                self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
                self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: off"])
                self.assertEqual([r["path"] for r in self.platform.requests() if r["path"].startswith("/api/")],
                                 ["/api/auth/me"])
                self.assertEqual(stored_record(), record_json())
                shell.stop()


if __name__ == "__main__":
    unittest.main()
