"""The update directory on a full file system: the piece that does not fit is an error, the
installer is not started, and the shell keeps answering."""
import base64
import os
import subprocess
import unittest

import e2e
from reliability_support import ORDERS_SCRIPT, ReliabilityTest, alive_calls


class UpdateDirectoryFull(ReliabilityTest):
    def test_a_full_file_system_is_an_error_and_the_shell_runs_on(self):
        # A 64 KiB tmpfs over the update directory, in this test's own mount namespace.
        update_dir = os.path.join(self.tmp, "ravlo-update")
        os.makedirs(update_dir, mode=0o700)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", update_dir], check=True)
        self.addCleanup(lambda: subprocess.run(["umount", "-l", update_dir]))
        piece = base64.b64encode(os.urandom(48 * 1024)).decode()
        self.platform.control(panel_script=ORDERS_SCRIPT)
        shell = self.start_shell()
        boot = self.boot(shell)
        results = self.order(shell, boot["load"], [
            ["ravlo_update_begin", {"filename": "ravlo-setup.deb", "total": 3 * 48 * 1024}],
            ["ravlo_update_chunk", {"data": piece}],
            ["ravlo_update_chunk", {"data": piece}],
            ["ravlo_update_install", {}],
        ] + alive_calls())
        begin, first, second, install, alive, task = results
        self.assertEqual(begin, {"cmd": "ravlo_update_begin", "ok": True, "value": os.path.join(update_dir, "ravlo-setup.deb")})
        self.assertEqual(first["value"], 48 * 1024, first)
        self.assertEqual((second["ok"], second["error"]), (False, "No space left on device"), second)
        # The piece that did not fit is not counted, and the installer is not started.
        self.assertEqual((install["ok"], install["error"]), (False, "incomplete download"))
        self.assertEqual(e2e.recorded_calls("xdg-open"), [])
        self.assertTrue(alive["ok"])
        self.assertEqual(task["error"], "ravlo_window_ctl: unknown op")
        self.assertFalse(shell.exited())


if __name__ == "__main__":
    unittest.main()
