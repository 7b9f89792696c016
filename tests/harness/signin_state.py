"""The shared sign-in state as another client of this user sees it: the keyring record (through
secret-tool), the sign-in directory, and the waits and log lines the sign-in scenarios read."""
import json
import os
import subprocess
import time

SERVICE = "io.ravlo.desktop.signin"
ATTRS = ["service", SERVICE, "username", "shared", "target", "default"]
USER = "u_test"
ACCESS = "sekrit-access-0000000000000001"
REFRESH = "sekrit-refresh-000000000000001"
START_LINE = "[ravlo-signin] start: "


def record_json(user=USER, refresh=REFRESH, updated_at=1700000000000):
    return json.dumps({"v": 1, "user_id": user, "refresh_token": refresh, "updated_at": updated_at},
                      separators=(",", ":"))


def store_record(text=None):
    text = record_json() if text is None else text
    subprocess.run(["secret-tool", "store", "--label=test record", *ATTRS], input=text.encode(), check=True)


def stored_record():
    """The stored secret as text, or None."""
    r = subprocess.run(["secret-tool", "lookup", *ATTRS], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if r.returncode != 0 or not r.stdout:
        return None
    return r.stdout.decode()


def clear_record():
    subprocess.run(["secret-tool", "clear", *ATTRS], check=False)


def home_hash(home):
    h = 0x84222325
    for b in home.encode():
        h = ((h ^ b) * 0x1B3) & 0xFFFFFFFF
    return h


def signin_dir(env):
    """Where the shell keeps device.lock and signed-out-at for this environment."""
    if env.get("RAVLO_SIGNIN_DIR"):
        return env["RAVLO_SIGNIN_DIR"]
    base = env.get("XDG_RUNTIME_DIR") or env.get("TMPDIR") or "/tmp"
    return os.path.join(base, "ravlo-signin-%08x" % home_hash(env["HOME"]))


def lines(text, prefix):
    return [line for line in text.splitlines() if line.startswith(prefix)]


def wait_for(check, timeout, what, shell=None):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {timeout} s" + ("\n" + shell.describe() if shell else ""))
        time.sleep(0.02)
