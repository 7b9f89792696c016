"""The harness itself: name resolution, trust, the fake platform's endpoints and
faults, the network kept on loopback, X with a window manager, the keyring,
the fake programs, and the test panel page in a plain WebKitGTK window."""
import http.client
import json
import os
import socket
import ssl
import subprocess
import sys
import time
import unittest

import e2e

HERE = os.path.dirname(os.path.abspath(__file__))


def https(host, method, path, body=None, timeout=10):
    conn = http.client.HTTPSConnection(host, 443, context=ssl.create_default_context(), timeout=timeout)
    try:
        conn.request(method, path, body=body)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


class Network(unittest.TestCase):
    def test_platform_hosts_are_the_fake_platform_over_trusted_tls(self):
        for host in ["app.ravlo.io", "ravlo.io", "id.ravlo.net", "foreign.example"]:
            with self.subTest(host=host):
                self.assertEqual(socket.gethostbyname(host), "127.0.0.1")
                status, body = https(host, "GET", "/app/velquin?standalone=1")
                self.assertEqual(status, 200)
                self.assertIn(b"Ravlo test panel", body)

    def test_a_second_https_port_shares_the_state(self):
        conn = http.client.HTTPSConnection("app.ravlo.io", 8443, context=ssl.create_default_context(), timeout=10)
        conn.request("POST", "/__report", body=json.dumps({"kind": "via-8443"}))
        self.assertEqual(conn.getresponse().status, 204)
        conn.close()
        self.assertEqual(e2e.Platform().reports(kind="via-8443"), [{"kind": "via-8443"}])
        self.assertEqual(e2e.Platform().requests(path="/__report", port=8443)[0]["host"], "app.ravlo.io")

    def test_plain_http_is_served_too(self):
        conn = http.client.HTTPConnection("app.ravlo.io", 80, timeout=10)
        conn.request("GET", "/app/velquin")
        self.assertEqual(conn.getresponse().status, 200)
        conn.close()

    def test_a_name_outside_the_certificate_is_refused(self):
        # The test CA vouches for the platform's names only, so trust is not simply switched off.
        with socket.create_connection(("127.0.0.1", 443), timeout=10) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                ssl.create_default_context().wrap_socket(raw, server_hostname="unlisted.example")

    def test_nothing_leaves_the_machine(self):
        s = socket.socket()
        s.settimeout(3)
        with self.assertRaises(OSError):
            s.connect(("1.1.1.1", 443))
        s.close()


class FakePlatform(unittest.TestCase):
    def setUp(self):
        self.platform = e2e.Platform()
        self.platform.reset()

    def test_reports_requests_and_reset(self):
        status, _ = https("app.ravlo.io", "POST", "/__report", json.dumps({"kind": "x", "n": 1}))
        self.assertEqual(status, 204)
        self.assertEqual(self.platform.reports(), [{"kind": "x", "n": 1}])
        https("app.ravlo.io", "GET", "/app/velquin?standalone=1&sv=9")
        got = self.platform.requests(path="/app/velquin")
        self.assertEqual(len(got), 1)
        self.assertEqual(got[0]["query"], {"standalone": "1", "sv": "9"})
        self.assertEqual(got[0]["host"], "app.ravlo.io")
        self.platform.reset()
        self.assertEqual(self.platform.reports(), [])
        self.assertEqual(self.platform.requests(), [])

    def test_faults_by_route(self):
        self.platform.control(faults={
            "GET /app/velquin": {"status": 503, "body": "down", "times": 1},
            "GET /app/frame": {"reset": True},
            "GET /stall": {"stall": 1.5, "status": 200, "body": "late"},
        })
        self.assertEqual(https("app.ravlo.io", "GET", "/app/velquin"), (503, b"down"))
        self.assertEqual(https("app.ravlo.io", "GET", "/app/velquin")[0], 200)
        with self.assertRaises((ConnectionError, ssl.SSLError, http.client.RemoteDisconnected)):
            https("app.ravlo.io", "GET", "/app/frame")
        started = time.monotonic()
        self.assertEqual(https("app.ravlo.io", "GET", "/stall"), (200, b"late"))
        self.assertGreaterEqual(time.monotonic() - started, 1.4)
        with self.assertRaises(TimeoutError):
            https("app.ravlo.io", "GET", "/stall", timeout=0.5)

    def test_page_carries_the_scenario(self):
        self.platform.control(panel_script="__rvTest.report({kind: 'mine'});</script><b>",
                              panel_iframe='https://foreign.example/app/frame?"x')
        _, body = https("app.ravlo.io", "GET", "/app/velquin")
        self.assertIn(b"__rvTest.report({kind: 'mine'});<\\/script><b>", body)
        self.assertIn(b'src="https://foreign.example/app/frame?&quot;x"', body)
        status, _ = https("app.ravlo.io", "GET", "/app/velquin?calls=%5Bnot%20json")
        self.assertEqual(status, 400)


class Desktop(unittest.TestCase):
    def test_window_manager_and_dbus_session(self):
        self.assertIn("window id", subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                  stdout=subprocess.PIPE, text=True).stdout)
        bus = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self.assertTrue(bus.startswith("unix:"), bus)
        names = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                               stdout=subprocess.PIPE, text=True, check=True).stdout
        self.assertIn("org.freedesktop.DBus", names)

    def test_keyring_stores_and_finds_a_secret(self):
        attrs = ["service", "rv-e2e-harness", "username", "probe"]
        subprocess.run(["secret-tool", "store", "--label=probe", *attrs], input=b"s3cret", check=True)
        found = subprocess.run(["secret-tool", "lookup", *attrs], stdout=subprocess.PIPE, check=True)
        self.assertEqual(found.stdout, b"s3cret")

    def test_fake_programs_record_their_arguments(self):
        subprocess.run(["spd-say", "-l", "fa", "سلام دنیا"], check=True)
        subprocess.run(["xdg-open", "https://app.ravlo.io/x y"], check=True)
        self.assertEqual(e2e.recorded_calls("spd-say")[-1], ["-l", "fa", "سلام دنیا"])
        self.assertEqual(e2e.recorded_calls("xdg-open")[-1], ["https://app.ravlo.io/x y"])


class PanelPageInWebKit(unittest.TestCase):
    """The test panel page in a real engine, with none of the shell's code."""

    def setUp(self):
        self.platform = e2e.Platform()
        self.platform.reset()
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            p.terminate()
            p.wait(10)

    def probe(self, url, *flags):
        p = subprocess.Popen([sys.executable, os.path.join(HERE, "webkit_probe.py"), url, *flags])
        self.procs.append(p)
        return p

    def window_of(self, proc, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in map(e2e.XWindow, e2e.client_windows()):
                if w.pid() == proc.pid:
                    return w
            time.sleep(0.1)
        self.fail("the probe showed no window")

    def test_boot_report_calls_and_scenario_script(self):
        self.platform.control(panel_script="__rvTest.report({kind: 'script', seen: __rvTest.seen.kind});")
        calls = json.dumps([["tts_available", {}]])
        self.probe("https://app.ravlo.io/app/velquin?standalone=1&calls=" + calls)
        boot = self.platform.wait_report(kind="boot")
        self.assertEqual(boot["shell"], "undefined")
        self.assertFalse(boot["has_panel_url"])
        self.assertEqual(boot["scripts_before"], 0)
        self.assertTrue(boot["href"].startswith("https://app.ravlo.io/app/velquin?standalone=1&calls="))
        self.assertEqual(self.platform.wait_report(kind="script")["seen"], "boot")
        result = self.platform.wait_report(kind="calls")["results"]
        self.assertEqual(result, [{"cmd": "tts_available", "ok": False,
                                   "error": "no __RAVLO_SHELL__.invoke", "error_type": "harness"}])
        # The page's report is a real same-origin request from the engine.
        report_req = self.platform.requests(path="/__report")[0]
        self.assertEqual(report_req["headers"].get("origin"), "https://app.ravlo.io")

    def test_window_checks_tell_maximized_from_normal(self):
        big = self.window_of(self.probe("https://app.ravlo.io/app/velquin", "--maximize", "--title", "Большой ولکین"))
        small = self.window_of(self.probe("https://app.ravlo.io/app/velquin"))
        deadline = time.monotonic() + 10
        while not big.maximized() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(big.maximized(), big.state())
        self.assertFalse(small.maximized(), small.state())
        self.assertEqual(big.title(), "Большой ولکین")
        screen_w, _ = e2e.screen_size()
        self.assertGreater(big.geometry()[2], screen_w - 20)
        self.assertLess(small.geometry()[2], screen_w - 20)

    def test_cross_origin_frame_reports_as_frame(self):
        self.platform.control(panel_iframe="https://foreign.example/app/frame")
        self.probe("https://app.ravlo.io/app/velquin")
        frame = self.platform.wait_report(kind="boot", page="frame")
        self.assertEqual(frame["href"], "https://foreign.example/app/frame")
        origin = self.platform.requests(path="/__report", host="foreign.example")[0]["headers"].get("origin")
        self.assertEqual(origin, "https://foreign.example")


if __name__ == "__main__":
    unittest.main()
