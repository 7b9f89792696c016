"""What an end-to-end test needs inside e2e-run: the fake platform's control
endpoints, the real shell binary as a child process, its X windows, the web
process's environment, recorded calls of the fake programs and screenshots.

    import e2e

    class Start(e2e.ShellTest):
        def test_opens_the_panel(self):
            shell = self.start_shell()
            boot = self.platform.wait_report(kind="boot", page="panel")
            self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)

Every ShellTest method starts with a clean fake platform (state, requests and
reports forgotten) and a HOME of its own; the shells it started are stopped
afterwards. The shell binary is $RAVLO_SHELL_BIN.
"""

import http.client
import json
import os
import re
import signal
import ssl
import subprocess
import time
import unittest
import warnings

PLATFORM_HOST = "app.ravlo.io"
PANEL_ADDRESS = "https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14"
LANGUAGE_VARIABLES = ["LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"]
DEFAULT_TIMEOUT = 30.0
# The fake platform's access and refresh tokens and its one-time tickets. None may reach a shell's
# output or any file under a test's HOME (the web view's data and cache included); its session
# cookies ("sekrit-session-...") belong in the web view's cookie store.
SECRET = re.compile(rb"sekrit-access|sekrit-refresh|ticket-[0-9a-f]{32}")


def harness_dir():
    d = os.environ.get("RV_E2E_DIR")
    if not d:
        raise RuntimeError("not inside tests/harness/e2e-run (RV_E2E_DIR is not set)")
    return d


# ---------------------------------------------------------------- fake platform

class Platform:
    """The fake platform's control side, reached over real HTTPS through the test CA."""

    def __init__(self, host=PLATFORM_HOST):
        self.host = host
        self.tls = ssl.create_default_context()

    def _call(self, method, path, value=None):
        conn = http.client.HTTPSConnection(self.host, 443, context=self.tls, timeout=10)
        try:
            body = None if value is None else json.dumps(value).encode()
            headers = {"Content-Type": "application/json"} if body is not None else {}
            conn.request(method, path, body=body, headers=headers)
            resp = conn.getresponse()
            data = resp.read()
            if resp.status >= 300:
                raise AssertionError(f"fake platform {method} {path}: {resp.status} {data[:200]!r}")
            return json.loads(data) if data else None
        finally:
            conn.close()

    def control(self, **state):
        """Merge keys into the platform's state (panel_script, panel_calls, faults, ...)."""
        return self._call("POST", "/__control", state)

    def reset(self):
        self._call("POST", "/__reset", {})

    def requests(self, **match):
        return [r for r in self._call("GET", "/__requests") if matches(r, match)]

    def reports(self, **match):
        return [r for r in self._call("GET", "/__reports") if matches(r, match)]

    def wait_reports(self, count, timeout=DEFAULT_TIMEOUT, shell=None, **match):
        """At least `count` reports with these fields; fails with what was seen instead."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.reports(**match)
            if len(found) >= count:
                return found
            if shell is not None and shell.exited():
                raise AssertionError(f"the shell ended (status {shell.returncode}) before "
                                     f"{count} report(s) {match}\n{shell.describe()}")
            if time.monotonic() > deadline:
                msg = (f"no {count} report(s) matching {match} within {timeout} s; reports: "
                       f"{json.dumps(self.reports())[:2000]}")
                if shell is not None:
                    msg += "\n" + shell.describe()
                raise AssertionError(msg)
            time.sleep(0.1)

    def wait_report(self, timeout=DEFAULT_TIMEOUT, shell=None, **match):
        return self.wait_reports(1, timeout, shell, **match)[0]


def matches(entry, match):
    return all(entry.get(k) == v for k, v in match.items())


# ---------------------------------------------------------------- X windows

def _xprop(*args):
    r = subprocess.run(["xprop", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       env={**os.environ, "LC_ALL": "C"})
    return r.stdout if r.returncode == 0 else ""


def client_windows():
    """The managed top-level windows (the window manager's _NET_CLIENT_LIST)."""
    out = _xprop("-root", "-notype", "_NET_CLIENT_LIST")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.partition(":")[2])]


class XWindow:
    def __init__(self, wid):
        self.id = wid

    def __repr__(self):
        return f"XWindow({self.id:#x})"

    def prop(self, name, fmt=None):
        args = ["-id", hex(self.id), "-notype"]
        if fmt:
            args += ["-f", name, fmt]
        out = _xprop(*args, name)
        _, sep, value = out.partition("=")
        return value.strip() if sep else None

    def pid(self):
        v = self.prop("_NET_WM_PID")
        return int(v) if v and v.isdigit() else None

    def title(self):
        """_NET_WM_NAME as text, read as bytes so that any script survives."""
        v = self.prop("_NET_WM_NAME", "8x")
        if v is None:
            return None
        return bytes(int(b, 16) for b in re.findall(r"0x[0-9a-fA-F]+", v)).decode("utf-8")

    def state(self):
        v = self.prop("_NET_WM_STATE") or ""
        return {s.strip() for s in v.split(",") if s.strip()}

    def maximized(self):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= self.state()

    def geometry(self):
        """(x, y, width, height) of the client area, from xwininfo."""
        out = subprocess.run(["xwininfo", "-id", hex(self.id)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        def field(name):
            m = re.search(rf"{name}:\s+(-?\d+)", out)
            return int(m.group(1)) if m else None
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], stdout=subprocess.PIPE, text=True).stdout
    return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
            int(re.search(r"Height:\s+(\d+)", out).group(1)))


def screenshot(path, window=None):
    """A PNG of the whole screen, or of one window's client area."""
    target = hex(window.id) if window is not None else "root"
    subprocess.run(["import", "-window", target, path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def gray_range(png):
    """(darkest, lightest) pixel of a PNG in grey, each from 0 to 1: (1, 1) is all white."""
    out = subprocess.run(["convert", png, "-colorspace", "gray", "-format", "%[fx:minima] %[fx:maxima]",
                          "info:"], stdout=subprocess.PIPE, check=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


# ---------------------------------------------------------------- accessibility

def documents(pid):
    """The web documents that the process `pid` shows, read from outside through its
    accessibility tree (AT-SPI on the session bus): for each, its document attributes
    (URI, MimeType, Title, DocType, Encoding), its accessible name and its top-level
    children as (role, name)."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ImportWarning)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

    found = []

    def walk(node, depth):
        try:
            role = node.get_role_name()
            if role == "document web":
                with warnings.catch_warnings():
                    # The only document calls in this AT-SPI version are marked deprecated.
                    warnings.simplefilter("ignore", DeprecationWarning)
                    doc = node.get_document_iface()
                    attributes = dict(doc.get_document_attributes()) if doc else {}
                kids = [node.get_child_at_index(i) for i in range(node.get_child_count())]
                found.append({"attributes": attributes, "name": node.get_name(),
                              "children": [(k.get_role_name(), k.get_name()) for k in kids if k]})
                return
            if depth < 16:
                for i in range(node.get_child_count()):
                    child = node.get_child_at_index(i)
                    if child is not None:
                        walk(child, depth + 1)
        except gi.repository.GLib.Error:
            pass  # a node that went away while we looked

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            app.clear_cache()
        except gi.repository.GLib.Error:
            continue
        walk(app, 0)
    return found


# ---------------------------------------------------------------- processes

def children(pid):
    """Every live descendant of pid, as (pid, command name)."""
    parents = {}
    names = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # comm may hold blanks and parentheses; the fields after it are plain.
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        parents[int(entry)] = ppid
        names[int(entry)] = comm
    out = []
    frontier = [pid]
    while frontier:
        p = frontier.pop()
        for c, pp in parents.items():
            if pp == p:
                out.append((c, names[c]))
                frontier.append(c)
    return out


def process_environ(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        raw = f.read()
    env = {}
    for item in raw.split(b"\0"):
        if b"=" in item:
            k, _, v = item.partition(b"=")
            env[k.decode(errors="replace")] = v.decode(errors="replace")
    return env


def recorded_calls(program):
    """The argument lists that the fake `program` (spd-say, xdg-open) was started with."""
    path = os.path.join(os.environ["RV_E2E_CALLS"], program + ".jsonl")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class Shell:
    """One run of the real shell binary."""

    serial = 0

    def __init__(self, args=(), env=None, binary=None):
        self.binary = binary or os.environ.get("RAVLO_SHELL_BIN")
        if not self.binary or not os.access(self.binary, os.X_OK):
            raise unittest.SkipTest(f"no shell binary (RAVLO_SHELL_BIN={self.binary!r})")
        Shell.serial += 1
        folder = os.path.join(harness_dir(), "shells")
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, f"{os.getpid()}-{Shell.serial}")
        self.stdout_path = base + ".stdout"
        self.stderr_path = base + ".stderr"
        self.args = [self.binary, *args]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(self.args, env=env, stdout=out, stderr=err,
                                         stdin=subprocess.DEVNULL)
        self.pid = self.proc.pid

    @property
    def returncode(self):
        return self.proc.returncode

    def exited(self):
        return self.proc.poll() is not None

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr_lines(self, signin=False):
        """The lines of standard error; without the sign-in's own "[ravlo-signin] " lines
        unless signin is true, so that a test of something else is not tied to them."""
        return [line for line in self.stderr().splitlines()
                if signin or not line.startswith("[ravlo-signin] ")]

    def describe(self):
        state = "running" if not self.exited() else f"ended with {self.returncode}"
        return (f"shell {self.args} ({state})\n--- its stderr ---\n{self.stderr()[-4000:]}"
                f"\n--- end of stderr ---")

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the shell did not end within {timeout} s\n{self.describe()}")

    def windows(self):
        return [w for w in map(XWindow, client_windows()) if w.pid() == self.pid]

    def wait_window(self, timeout=DEFAULT_TIMEOUT, where=None):
        """The shell's first managed top-level window (for which `where` holds, if given)."""
        deadline = time.monotonic() + timeout
        while True:
            for w in self.windows():
                if where is None or where(w):
                    return w
            if self.exited():
                raise AssertionError(f"the shell ended before showing a window\n{self.describe()}")
            if time.monotonic() > deadline:
                seen = [(w, w.title(), sorted(w.state())) for w in self.windows()]
                raise AssertionError(f"no window{' as expected' if where else ''} within {timeout} s; "
                                     f"its windows: {seen}\n{self.describe()}")
            time.sleep(0.1)

    def wait_document(self, timeout=DEFAULT_TIMEOUT, where=None, **attributes):
        """The first document the shell shows whose attributes include these (URI="...")
        and for which `where` holds, if given."""
        deadline = time.monotonic() + timeout
        while True:
            docs = documents(self.pid)
            for d in docs:
                if all(d["attributes"].get(k) == v for k, v in attributes.items()) and (where is None or where(d)):
                    return d
            if self.exited() or time.monotonic() > deadline:
                raise AssertionError(f"no document with {attributes}{' as expected' if where else ''}; "
                                     f"seen: {docs}\n{self.describe()}")
            time.sleep(0.2)

    def web_processes(self):
        return [pid for pid, name in children(self.pid) if name.startswith("WebKitWebProces")]

    def wait_web_process(self, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            found = self.web_processes()
            if found:
                return found[0]
            if self.exited() or time.monotonic() > deadline:
                raise AssertionError(f"no WebKit web process under the shell\n{self.describe()}")
            time.sleep(0.1)

    def stop(self):
        if self.exited():
            return self.returncode
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return self.proc.wait()


def file_has_secret(path):
    try:
        with open(path, "rb") as f:
            return SECRET.search(f.read()) is not None
    except OSError:
        return False


def files_with_secrets(root):
    """The regular files under root that hold a token or a ticket of the tests."""
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path) and os.path.isfile(path) and file_has_secret(path):
                found.append(path)
    return found


# ---------------------------------------------------------------- test case

class ShellTest(unittest.TestCase):
    """A scenario against the real shell: clean platform, own HOME, shells stopped after."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        harness_dir()
        cls.platform = Platform()

    def setUp(self):
        self.platform.reset()
        self.shells = []
        home = os.path.join(harness_dir(), "homes", f"{os.getpid()}-{id(self)}")
        os.makedirs(home, exist_ok=True)
        self.home = home

    def tearDown(self):
        for shell in self.shells:
            shell.stop()
        leaks = [f"{shell.args} {name}" for shell in self.shells
                 for name, path in (("stdout", shell.stdout_path), ("stderr", shell.stderr_path))
                 if file_has_secret(path)]
        leaks += files_with_secrets(self.home)
        if leaks:
            raise AssertionError(f"a token or ticket of the tests leaked into: {leaks}")

    def shell_env(self, env=None, unset=()):
        """The harness environment with a HOME of this test's own, no language variable but
        LANG=C.UTF-8, then `env` applied (a value None removes the variable) and `unset` removed."""
        out = dict(os.environ)
        out.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
        })
        for name in LANGUAGE_VARIABLES:
            out.pop(name, None)
        out["LANG"] = "C.UTF-8"
        for name, value in (env or {}).items():
            if value is None:
                out.pop(name, None)
            else:
                out[name] = value
        for name in unset:
            out.pop(name, None)
        return out

    def start_shell(self, *args, env=None, unset=()):
        shell = Shell(args, self.shell_env(env, unset))
        self.shells.append(shell)
        return shell

    def call_results(self, shell, timeout=DEFAULT_TIMEOUT, **match):
        """The results of the panel's command calls (state panel_calls or query calls), in order."""
        return self.platform.wait_report(timeout, shell, kind="calls", page="panel", **match)["results"]

    def boot(self, shell, timeout=DEFAULT_TIMEOUT, **match):
        """The panel page's boot report for this load (kind "boot", page "panel")."""
        return self.platform.wait_report(timeout, shell, kind="boot", page="panel", **match)
