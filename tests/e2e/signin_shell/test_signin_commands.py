"""The page's sign-in commands in the real shell: publishing a sign-in from the own page, the
refusal of every other caller, and the two forgets across two running shells."""
import http.client
import json
import os
import ssl
import time
import unittest

import e2e
from signin_support import (ACCESS, ELSEWHERE_LINE, SigninTest, lines, read_marker, record_json, store_record,
                            stored_record, wait_for, wait_lines)

WATCH_PERIOD = 1.5
# How late a busy machine may wake the watcher beyond its period.
SLACK = 1.0


def platform_ticket():
    """A one-time ticket for the default user, as the page would get one."""
    conn = http.client.HTTPSConnection("app.ravlo.io", 443, context=ssl.create_default_context(), timeout=10)
    try:
        conn.request("POST", "/api/sso/ticket", body=json.dumps({"panel": "test"}),
                     headers={"Content-Type": "application/json", "Authorization": "Bearer " + ACCESS})
        return json.loads(conn.getresponse().read())["ticket"]
    finally:
        conn.close()


def values(results):
    return [r["value"] if r["ok"] else ("error", r.get("error")) for r in results]


def tagged(tag):
    return e2e.PANEL_ADDRESS + "&shell=" + tag


class OwnPage(SigninTest):
    def test_mint_and_share_publish_the_pages_sign_in(self):
        shell = self.start_shell()
        load = self.boot(shell)["load"]
        results = self.do(shell, load, [["ravlo_signin_state", {}], ["ravlo_signin_mint", {"access": ACCESS}],
                                        ["ravlo_signin_state", {}]])
        self.assertEqual(values(results), [{"signed_in": False}, True, {"signed_in": True}])
        self.assertEqual(json.loads(stored_record())["user_id"], "u_test")

        ticket = platform_ticket()
        self.assertEqual(values(self.do(shell, load, [["ravlo_signin_share", {"ticket": ticket}]])), [True])
        record = json.loads(stored_record())
        self.assertEqual(record["user_id"], "u_test")
        self.assertEqual(lines(shell.stderr(), "[ravlo-signin] mint: ") + lines(shell.stderr(), "[ravlo-signin] adopt: "),
                         ["[ravlo-signin] mint: shared record written", "[ravlo-signin] adopt: shared record written"])
        self.assertEqual(read_marker(self.dir), 0)

    def test_failures_answer_their_code_and_leave_the_record(self):
        store_record()
        shell = self.start_shell(env={"RAVLO_SHARED_SIGNIN": "1"})
        load = self.boot(shell)["load"]
        before = stored_record()
        tickets_before = len(self.platform.requests(path="/api/sso/ticket"))
        results = self.do(shell, load, [
            ["ravlo_signin_mint", {"access": " \t "}],
            ["ravlo_signin_share", {"ticket": ""}],
            ["ravlo_signin_mint", {"access": "sekrit-access-unknown-00001"}],
            ["ravlo_signin_share", {"ticket": "ticket-unknown-000000000000"}],
        ])
        self.assertEqual(values(results), [("error", "bad-token"), ("error", "bad-ticket"), ("error", "refused"),
                                           ("error", "refused")])
        # The blank token went nowhere; the unknown one went out once.
        self.assertEqual(len(self.platform.requests(path="/api/sso/ticket")), tickets_before + 1)
        self.assertEqual(stored_record(), before)
        self.assertEqual(lines(shell.stderr(), "[ravlo-signin] mint: ") + lines(shell.stderr(), "[ravlo-signin] adopt: "),
                         ["[ravlo-signin] mint: bad-token", "[ravlo-signin] mint: refused",
                          "[ravlo-signin] adopt: bad-ticket", "[ravlo-signin] adopt: refused"])

    def test_arguments_are_checked_before_anything_else(self):
        shell = self.start_shell()
        load = self.boot(shell)["load"]
        results = self.do(shell, load, [["ravlo_signin_mint", {}], ["ravlo_signin_mint", {"access": 5}],
                                        ["ravlo_signin_share", {"ticket": None}]])
        for r, key in zip(results, ["access", "access", "ticket"]):
            self.assertFalse(r["ok"], r)
            self.assertIn(key, r["error"])
            self.assertNotIn(r["error"], ["no", "bad-token", "bad-ticket"])
        self.assertEqual(self.platform.requests(path="/api/sso/ticket"), [])
        self.assertEqual(lines(shell.stderr(), "[ravlo-signin] mint"), [])

    def test_switched_off_the_commands_do_nothing(self):
        store_record()
        shell = self.start_shell(env={"RAVLO_SHARED_SIGNIN": " 0\n"})
        load = self.boot(shell)["load"]
        results = self.do(shell, load, [["ravlo_signin_state", {}], ["ravlo_signin_mint", {"access": ACCESS}],
                                        ["ravlo_signin_share", {"ticket": platform_ticket()}],
                                        ["ravlo_signin_forget", {}]])
        self.assertEqual(values(results), [{"signed_in": False}, False, False, False])
        self.assertEqual([r["path"] for r in self.platform.requests() if r["path"].startswith("/api/auth/")
                          or r["path"] in ("/api/sso/client-session",)], ["/api/auth/me"])
        self.assertEqual(stored_record(), record_json())
        self.assertEqual(read_marker(self.dir), 0)

        # Forget-here still drops this shell's own data and opens the panel address.
        self.send(load, [["ravlo_signin_forget_here", {}]])
        boots = self.platform.wait_reports(2, shell=shell, kind="boot", page="panel")
        self.assertEqual(boots[1]["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(lines(shell.stderr(), "[ravlo-signin] forget: "),
                         ["[ravlo-signin] forget: this app clears its cookies now"])
        self.assertEqual(stored_record(), record_json())


class OtherCallers(SigninTest):
    def test_a_further_window_and_another_host_are_refused(self):
        shell = self.start_shell()
        load = self.boot(shell)["load"]
        further = tagged("further")
        opened = self.do(shell, load, [["ravlo_open_window", {"url": further, "label": "ravlo-battle-1"}]])
        self.assertTrue(opened[0]["ok"], opened)
        further_load = self.platform.wait_report(shell=shell, kind="boot", page="panel", href=further)["load"]
        refused = [["ravlo_signin_state", {}], ["ravlo_signin_mint", {"access": ACCESS}],
                   ["ravlo_signin_share", {"ticket": "ticket-00000000000000000000"}],
                   ["ravlo_signin_forget_here", {}]]
        self.assertEqual(values(self.do(shell, further_load, refused)), [("error", "no")] * 4)

        other = "https://id.ravlo.net/app/velquin?shell=other"
        self.send(load, ["location.href = %s" % json.dumps(other)])
        other_load = self.platform.wait_report(shell=shell, kind="boot", page="panel", href=other)["load"]
        self.assertEqual(values(self.do(shell, other_load, refused)), [("error", "no")] * 4)
        self.assertIsNone(stored_record())
        self.assertEqual(self.platform.requests(path="/api/sso/ticket"), [])
        self.assertEqual(read_marker(self.dir), 0)

        # The plain forget has no caller check: it runs, and with no record there was nothing to remove.
        # It still moves the marker, which this shell's own watcher then acts on.
        self.assertEqual(values(self.do(shell, further_load, [["ravlo_signin_forget", {}]])), [False])
        self.assertEqual(lines(shell.stderr(), "[ravlo-signin] forget: "), ["[ravlo-signin] forget: no record"])
        self.assertGreater(read_marker(self.dir), 0)
        wait_lines(shell, ELSEWHERE_LINE, 1, 2 * WATCH_PERIOD + SLACK)


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


class WatcherLifetime(SigninTest):
    def test_the_watcher_ends_once_the_main_window_is_gone(self):
        shell = self.start_shell()
        load = self.boot(shell)["load"]
        self.assertEqual(thread_names(shell.pid).count("signout-watch"), 1)
        further = tagged("further")
        self.do(shell, load, [["ravlo_open_window", {"url": further, "label": "ravlo-battle-1"}]])
        self.platform.wait_report(shell=shell, kind="boot", page="panel", href=further)
        self.send(load, [["ravlo_window_ctl", {"op": "close"}]])
        wait_for(lambda: len(shell.windows()) == 1, 10, "the main window to close", shell)
        closed = time.monotonic()
        wait_for(lambda: "signout-watch" not in thread_names(shell.pid), 2 * WATCH_PERIOD + SLACK, "the watcher to end",
                 shell)
        self.assertLess(time.monotonic() - closed, WATCH_PERIOD + SLACK)
        # The further window keeps the program running.
        self.assertFalse(shell.exited())


class TwoShells(SigninTest):
    def start_signed_in(self, tag):
        start = tagged(tag)
        shell = self.start_shell(start)
        boot = self.platform.wait_report(shell=shell, kind="boot", page="panel", href=start)
        self.assertEqual(self.me(shell, boot["load"]), 200)
        return shell, start, boot["load"]

    def requests_of(self, address):
        return [r for r in self.panel_requests()
                if "https://app.ravlo.io" + r["path"] + "?" + r["raw_query"] == address]

    def assert_reloaded_signed_out(self, shell, address, loads, since):
        noticed = wait_lines(shell, ELSEWHERE_LINE, 1, 2 * WATCH_PERIOD + SLACK)
        self.assertLess(noticed - since, WATCH_PERIOD + SLACK)
        boot = self.platform.wait_reports(loads, shell=shell, kind="boot", page="panel", href=address)[-1]
        request = self.requests_of(address)[-1]
        self.assertNotIn("ravlo_session", request["headers"].get("cookie", ""))
        self.assertEqual(self.me(shell, boot["load"]), 401)

    def test_forget_signs_out_the_other_shell_and_then_this_one(self):
        store_record()
        a, start_a, load_a = self.start_signed_in("a")
        b, start_b, _ = self.start_signed_in("b")
        results = self.do(a, load_a, [["ravlo_signin_forget", {}]])
        answered = time.monotonic()
        self.assertEqual(values(results), [True])
        self.assertIsNone(stored_record())
        self.assertEqual(lines(a.stderr(), "[ravlo-signin] forget: "), ["[ravlo-signin] forget: record removed"])
        # The other shell within a watch period; this one too, on its own next check.
        self.assert_reloaded_signed_out(b, start_b, 2, answered)
        self.assert_reloaded_signed_out(a, start_a, 2, answered)
        for shell in (a, b):
            self.assertEqual(lines(shell.stderr(), ELSEWHERE_LINE), [ELSEWHERE_LINE])

    def test_forget_here_is_not_taken_for_a_signout_elsewhere(self):
        store_record()
        a, start_a, load_a = self.start_signed_in("a")
        b, start_b, _ = self.start_signed_in("b")
        self.send(load_a, [["ravlo_signin_forget_here", {}]])
        asked = time.monotonic()
        # This shell clears its own data at once and opens the panel address (not its start address).
        boot = self.platform.wait_report(shell=a, kind="boot", page="panel", href=e2e.PANEL_ADDRESS)
        sent = self.requests_of(e2e.PANEL_ADDRESS)[-1]
        self.assertNotIn("ravlo_session", sent["headers"].get("cookie", ""))
        self.assertEqual(self.me(a, boot["load"]), 401)
        self.assertEqual(lines(a.stderr(), "[ravlo-signin] forget: "),
                         ["[ravlo-signin] forget: record removed",
                          "[ravlo-signin] forget: this app clears its cookies now"])
        self.assertIsNone(stored_record())

        # The other shell within a watch period of the sign-out, which ended before this shell's reload.
        self.assert_reloaded_signed_out(b, start_b, 2, asked)
        self.assertEqual(lines(b.stderr(), ELSEWHERE_LINE), [ELSEWHERE_LINE])
        # Its own marker is old news to this shell: two more watch periods and no reload of any kind.
        time.sleep(2 * WATCH_PERIOD + 0.2)
        self.assertEqual(lines(a.stderr(), ELSEWHERE_LINE), [])
        self.assertEqual(len(self.platform.reports(kind="boot", page="panel", href=start_a)), 1)
        self.assertEqual(len(self.platform.reports(kind="boot", page="panel", href=e2e.PANEL_ADDRESS)), 1)


if __name__ == "__main__":
    unittest.main()
