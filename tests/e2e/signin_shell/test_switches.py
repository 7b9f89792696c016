"""The command-line switches of the real shell, from a terminal of a running desktop: their
lines and statuses, the logout they send, and look-alike arguments that start the shell instead."""
import json
import os
import unittest

import e2e
from signin_support import REFRESH, SigninTest, clear_record, hold_lock, read_marker, store_record, stored_record


class Switches(SigninTest):
    def test_signout_with_a_record_logs_out_everywhere(self):
        store_record()
        r = self.switch("--ravlo-signout")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"shared sign-in: signed out (record removed)\n", b""))
        logouts = self.platform.requests(path="/api/auth/logout")
        self.assertEqual([l["body"] for l in logouts], [json.dumps({"everywhere": True, "refreshToken": REFRESH},
                                                                   separators=(",", ":"))])
        self.assertIsNone(stored_record())
        self.assertGreater(read_marker(self.dir), 0)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))

    def test_lines_and_statuses(self):
        cases = [
            # (arguments, record stored, lock held elsewhere) -> (stdout, stderr, status, record after)
            (["--ravlo-signin-state"], True, False, b"shared sign-in: signed in\n", b"", 0, True),
            (["--ravlo-signin-state"], False, False, b"shared sign-in: signed out\n", b"", 0, False),
            (["--ravlo-signin-state", "--ravlo-signout"], True, False, b"shared sign-in: signed in\n", b"", 0, True),
            (["--ravlo-signout", "--ravlo-signin-state"], True, True, b"shared sign-in: signed in\n", b"", 0, True),
            (["--ravlo-signout"], False, False, b"shared sign-in: signed out (no record)\n", b"", 0, False),
            (["--ravlo-signout"], True, True, b"", b"shared sign-in: sign-out failed (busy)\n", 2, True),
        ]
        for args, record, locked, out, err, status, after in cases:
            with self.subTest(args=args, record=record, locked=locked):
                if record:
                    store_record()
                else:
                    clear_record()
                lock = hold_lock(self.dir) if locked else None
                r = self.switch(*args)
                if lock:
                    os.remove(lock)
                self.assertEqual((r.stdout, r.stderr, r.returncode), (out, err, status))
                self.assertEqual(stored_record() is not None, after)
        # None of them opened a window or asked the platform for a session.
        self.assertEqual(self.platform.requests(path="/api/auth/refresh"), [])
        self.assertEqual(self.platform.reports(kind="boot"), [])

    def test_look_alikes_start_the_shell(self):
        for arg in ["--ravlo-signout=1", "--RAVLO-SIGNIN-STATE"]:
            with self.subTest(arg=arg):
                self.platform.reset()
                store_record()
                shell = self.start_shell(arg)
                self.assertEqual(self.boot(shell)["href"], e2e.PANEL_ADDRESS)
                self.assertNotIn("shared sign-in:", shell.stdout())
                self.assertEqual(self.platform.requests(path="/api/auth/logout"), [])
                shell.stop()


if __name__ == "__main__":
    unittest.main()
