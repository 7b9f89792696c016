"""Keyring faults on the real shell: no Secret Service on the session bus, or the collection locked.
Every sign-in path answers "no-vault", the shell keeps answering, and a locked record survives."""
import os
import subprocess
import tempfile
import threading
import time
import unittest

import e2e
from reliability_support import (ACCESS, ORDERS_SCRIPT, START_LINE, ReliabilityTest, alive_calls,
                                 lines, record_json, store_record, stored_items)


def refuse_prompts(shell):
    """Closes every window that is not the shell's (the keyring's unlock prompt) until the returned
    event is set; its attribute refused counts them."""
    stop = threading.Event()
    stop.refused = 0

    def loop():
        while not stop.is_set():
            for wid in e2e.client_windows():
                if e2e.XWindow(wid).pid() != shell.pid:
                    subprocess.run(["wmctrl", "-i", "-c", hex(wid)], stderr=subprocess.DEVNULL)
                    stop.refused += 1
            stop.wait(0.3)

    threading.Thread(target=loop, daemon=True).start()
    return stop


class KeyringFaults(ReliabilityTest):
    def private_bus_without_keyring(self):
        """A D-Bus session bus of our own on which no Secret Service is there or can be started."""
        folder = tempfile.mkdtemp(prefix="bus-", dir=self.home)
        config = os.path.join(folder, "session.conf")
        with open(config, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
""")
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (bus.terminate(), bus.wait(5)))
        return bus.stdout.readline().strip()

    def test_no_secret_service_is_no_vault_and_the_shell_runs_on(self):
        address = self.private_bus_without_keyring()
        self.platform.control(panel_script=ORDERS_SCRIPT)
        env = {"DBUS_SESSION_BUS_ADDRESS": address}
        started = time.monotonic()
        shell = self.start_shell(env=env)
        boot = self.boot(shell)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (no-vault)"])
        results = self.order(shell, boot["load"], [
            ["ravlo_signin_state", {}], ["ravlo_signin_mint", {"access": ACCESS}], ["ravlo_signin_forget", {}],
        ] + alive_calls())
        self.assertEqual([(r["ok"], r.get("value", r.get("error"))) for r in results], [
            (True, {"signed_in": False}), (False, "no-vault"), (False, "no-vault"),
            (True, results[3].get("value")), (False, "ravlo_window_ctl: unknown op"),
        ])
        # Nothing was signed out: without the record there was no token to send.
        self.assertEqual(self.platform.requests(path="/api/auth/logout"), [])
        state = self.run_switch("--ravlo-signin-state", env=env)
        self.assertEqual((state.returncode, state.stdout), (0, b"shared sign-in: signed out\n"))
        out = self.run_switch("--ravlo-signout", env=env)
        self.assertEqual((out.returncode, out.stderr.splitlines()[-1:]), (2, [b"shared sign-in: sign-out failed (no-vault)"]))

    def test_a_locked_collection_is_no_vault_and_the_record_survives(self):
        store_record(record_json())
        keyring_file = os.path.join(os.environ["XDG_DATA_HOME"], "keyrings", "login.keyring")
        with open(keyring_file, "rb") as f:
            before = f.read()
        # secret-tool's own lock waits for a prompt that never comes; the service's call does not.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                        "array:objpath:/org/freedesktop/secrets/collection/login"],
                       check=True, stdout=subprocess.DEVNULL)
        # Nothing here can unlock it again without a prompt: the keyring is left alone afterwards.
        self.keyring_usable = False
        self.platform.control(panel_script=ORDERS_SCRIPT)
        started = time.monotonic()
        shell = self.start_shell()
        # Each use of the locked keyring asks the desktop's unlock prompt; the user turns every one down.
        prompts = refuse_prompts(shell)
        self.addCleanup(prompts.set)
        boot = self.boot(shell)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(lines(shell.stderr(), START_LINE), ["[ravlo-signin] start: own sign-in (no-vault)"])
        self.assertEqual(self.platform.requests(path="/api/auth/refresh"), [])
        results = self.order(shell, boot["load"], [
            ["ravlo_signin_state", {}], ["ravlo_signin_mint", {"access": ACCESS}], ["ravlo_signin_forget", {}],
        ] + alive_calls())
        self.assertEqual([(r["ok"], r.get("error")) for r in results],
                         [(True, None), (False, "no-vault"), (False, "no-vault"), (True, None),
                          (False, "ravlo_window_ctl: unknown op")])
        self.assertEqual(results[0]["value"], {"signed_in": False})
        # The item is still there and the keyring file is byte for byte what it was.
        self.assertGreaterEqual(prompts.refused, 1)
        self.assertEqual(stored_items(), 1)
        with open(keyring_file, "rb") as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main()
