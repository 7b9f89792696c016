"""The sign-in directory on a read-only file system: the device lock cannot be made, so start-up
falls back with "busy" at once and every changing sign-in command answers "busy"; the record in
the keyring is not touched and the shell keeps answering."""
import os
import subprocess
import time
import unittest

from reliability_support import (ACCESS, ORDERS_SCRIPT, START_LINE, ReliabilityTest, alive_calls, lines,
                                 record_json, store_record, stored_record)


class ReadOnlySigninDirectory(ReliabilityTest):
    def test_no_lock_can_be_made_so_everything_is_busy(self):
        signin = os.path.join(self.home, "signin")
        os.makedirs(signin)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k,mode=0700", "tmpfs", signin], check=True)
        self.addCleanup(lambda: subprocess.run(["umount", "-l", signin]))
        env = {"RAVLO_SIGNIN_DIR": signin}
        store_record(record_json())
        self.platform.control(panel_script=ORDERS_SCRIPT)
        started = time.monotonic()
        shell = self.start_shell(env=env)
        boot = self.boot(shell)
        # Failing to make the lock is not waiting for it: no 3 s pass first.
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (busy)"])
        results = self.order(shell, boot["load"], [
            ["ravlo_signin_mint", {"access": ACCESS}], ["ravlo_signin_forget", {}], ["ravlo_signin_state", {}],
        ] + alive_calls())
        self.assertEqual([(r["ok"], r.get("value", r.get("error"))) for r in results[:3]],
                         [(False, "busy"), (False, "busy"), (True, {"signed_in": True})])
        self.assertEqual([r["ok"] for r in results[3:]], [True, False])
        self.assertEqual([r["path"] for r in self.platform.requests() if r["path"].startswith("/api/")], [])
        self.assertEqual(stored_record(), record_json())
        out = self.run_switch("--ravlo-signout", env=env)
        self.assertEqual((out.returncode, out.stderr.splitlines()[-1:]), (2, [b"shared sign-in: sign-out failed (busy)"]))
        self.assertEqual(stored_record(), record_json())


if __name__ == "__main__":
    unittest.main()
