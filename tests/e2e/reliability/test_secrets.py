"""Secrets: one shell's whole sign-in life with a second shell beside it (hand-off, mint, share,
state, sign-out here that the other shell notices, the command-line switches) and afterwards no
access token, refresh token or ticket of the tests on any output of the shell or in any file it
wrote: its HOME with the web view's data and cache, its temporary and runtime directories, the
sign-in directory. The record itself lives only in the keyring."""
import http.client
import json
import os
import ssl
import tempfile
import unittest

import e2e
from reliability_support import (ACCESS, ORDERS_SCRIPT, ReliabilityTest, leaks_in, lines, record_json, store_record,
                                 stored_record, wait_for)

ELSEWHERE = "[ravlo-signin] signed out elsewhere"


def platform_ticket(access):
    """A ticket from the platform, as the platform's own sign-in page would hand one to the panel."""
    conn = http.client.HTTPSConnection(e2e.PLATFORM_HOST, 443, context=ssl.create_default_context(), timeout=10)
    try:
        conn.request("POST", "/api/sso/ticket", body=json.dumps({"panel": "zefa-desktop"}),
                     headers={"Content-Type": "application/json", "Authorization": "Bearer " + access})
        return json.loads(conn.getresponse().read())["ticket"]
    finally:
        conn.close()


class Secrets(ReliabilityTest):
    def test_the_scans_find_what_they_look_for(self):
        # Both this folder's scan and the harness's after every scenario.
        with tempfile.TemporaryDirectory(dir=self.home) as d:
            with open(os.path.join(d, "cache"), "wb") as f:
                f.write(b"x ticket-0123456789abcdef0123456789abcdef y")
            with open(os.path.join(d, "cookies"), "wb") as f:
                f.write(b"ravlo_session=sekrit-session-0123")
            self.assertEqual(leaks_in([d]), [os.path.join(d, "cache")])
            self.assertEqual(e2e.files_with_secrets(d), [os.path.join(d, "cache")])

    def test_no_token_or_ticket_outside_the_keyring(self):
        store_record(record_json())
        self.platform.control(panel_script=ORDERS_SCRIPT)
        a = self.start_shell()
        boot_a = self.boot(a)
        self.assertEqual(len(self.platform.requests(path="/api/sso/session")), 1, "the hand-off did not happen")
        ticket = platform_ticket(ACCESS)
        results = self.order(a, boot_a["load"], [
            ["ravlo_signin_mint", {"access": ACCESS}],
            ["ravlo_signin_share", {"ticket": ticket}],
            ["ravlo_signin_state", {}],
        ])
        self.assertEqual([r.get("value") for r in results], [True, True, {"signed_in": True}], results)

        b = self.start_shell()
        wait_for(lambda: len(self.platform.requests(path="/api/sso/session")) == 2, 30, "the second hand-off", b)
        [gone] = self.order(a, boot_a["load"], [["ravlo_signin_forget_here", {}]])
        self.assertEqual(gone, {"cmd": "ravlo_signin_forget_here", "ok": True, "value": True})
        wait_for(lambda: lines(b.stderr(), ELSEWHERE), 10, "the other shell noticing the sign-out", b)
        self.assertIsNone(stored_record())

        # The switches, with a record to sign out.
        store_record(record_json())
        state = self.run_switch("--ravlo-signin-state")
        self.assertEqual(state.stdout, b"shared sign-in: signed in\n")
        out = self.run_switch("--ravlo-signout")
        self.assertEqual((out.returncode, out.stdout), (0, b"shared sign-in: signed out (record removed)\n"))
        logout = self.platform.requests(path="/api/auth/logout")
        self.assertIn("sekrit-refresh", logout[-1]["body"], "the shell never held a token, so nothing was tested")

        # Stopped, so that whatever they keep in memory has been written out.
        a.stop()
        b.stop()
        web_data = os.path.join(self.home, ".local", "share", "io.ravlo.desktop.velquin")
        self.assertTrue(os.path.exists(os.path.join(web_data, "cookies.sqlite")), "the web view's data is elsewhere")
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        self.assertEqual(leaks_in([runtime] if runtime else []), [])
        # tearDown scans every output, HOME (web data, cookies, cache, TMPDIR) and the sign-in directory.


if __name__ == "__main__":
    unittest.main()
