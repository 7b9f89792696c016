"""A shell killed while it holds the device lock in the middle of a sign-in change: the stored
record is untouched, another shell is "busy" while the left lock is fresh, and takes the lock once
it is stale (more than 20 s old) and completes its own change with a whole record."""
import os
import signal
import time
import unittest

import e2e
from reliability_support import (ACCESS, ORDERS_SCRIPT, ReliabilityTest, record_json, store_record, stored_record,
                                 valid_record, wait_for)


class KilledHolder(ReliabilityTest):
    def test_a_lock_left_by_a_killed_shell_holds_until_it_is_stale(self):
        store_record(record_json())
        # Both start-ups fall back (their refresh fails), so the record stays as stored.
        self.platform.control(panel_script=ORDERS_SCRIPT, call_timeout_ms=30000,
                              faults={"POST /api/auth/refresh": {"status": 500, "times": 2}})
        a = self.start_shell()
        boot_a = self.boot(a)
        b = self.start_shell()
        boot_b = self.platform.wait_reports(2, 30, b, kind="boot", page="panel")[-1]
        self.assertNotEqual(boot_a["load"], boot_b["load"])

        # A's mint holds the lock while its ticket request hangs; then A is killed outright.
        self.platform.control(faults={"POST /api/sso/ticket": {"stall": 60}})
        ReliabilityTest.seq += 1
        self.platform._call("POST", "/__report", {"kind": "do", "load": boot_a["load"], "seq": ReliabilityTest.seq,
                                                  "calls": [["ravlo_signin_mint", {"access": ACCESS}]]})
        wait_for(lambda: self.platform.requests(path="/api/sso/ticket"), 20, "A's ticket request", a)
        lock = os.path.join(self.dir, "device.lock")
        self.assertTrue(os.path.exists(lock))
        for pid, _ in e2e.children(a.pid):
            os.kill(pid, signal.SIGKILL)
        a.proc.send_signal(signal.SIGKILL)
        a.proc.wait(10)
        self.platform.control(faults={})
        self.assertTrue(os.path.exists(lock), "the killed shell's lock is left behind")
        self.assertEqual(stored_record(), record_json())

        # Fresh: the other shell waits its 3 s and is busy; nothing changes.
        started = time.monotonic()
        [busy] = self.order(b, boot_b["load"], [["ravlo_signin_mint", {"access": ACCESS}]])
        self.assertEqual((busy["ok"], busy.get("error")), (False, "busy"))
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        self.assertEqual(stored_record(), record_json())

        # Stale (its time set 21 s back, as if that long had passed): taken, and the change completes.
        old = time.time() - 21
        os.utime(lock, (old, old))
        [minted] = self.order(b, boot_b["load"], [["ravlo_signin_mint", {"access": ACCESS}]])
        self.assertEqual(minted, {"cmd": "ravlo_signin_mint", "ok": True, "value": True})
        record = stored_record()
        self.assertTrue(valid_record(record), record)
        self.assertNotEqual(record, record_json())
        self.assertFalse(os.path.exists(lock))
        self.assertFalse(b.exited())


if __name__ == "__main__":
    unittest.main()
