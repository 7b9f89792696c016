"""The main window: maximized on the panel address, the initialization script
before the page's own scripts on every top-frame load and in no sub-frame, and
copies of the shell started one after the other."""
import subprocess
import time
import unittest

import e2e


class MainWindow(e2e.ShellTest):
    def test_opens_maximized_on_the_panel_with_the_globals_before_the_first_script(self):
        shell = self.start_shell()
        boot = self.boot(shell)
        self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(boot["panel_url"], e2e.PANEL_ADDRESS)
        self.assertTrue(boot["has_boot_lang"])
        self.assertEqual(boot["boot_lang"], "")
        self.assertEqual((boot["shell"], boot["invoke"]), ("object", "function"))
        self.assertEqual(boot["scripts_before"], 0)

        request = self.platform.requests(path="/app/velquin")[0]
        self.assertEqual((request["scheme"], request["host"], request["raw_query"]),
                         ("https", "app.ravlo.io", "standalone=1&sv=1.0.0.14"))

        window = shell.wait_window(where=lambda w: w.maximized())
        self.assertEqual(window.title(), "Velquin")
        screen_w, screen_h = e2e.screen_size()
        _, _, width, height = window.geometry()
        self.assertEqual(width, screen_w)
        self.assertGreater(height, screen_h - 60)  # all but the window manager's title bar
        self.assertEqual(len(shell.windows()), 1)
        loaded = self.platform.wait_report(kind="loaded", load=boot["load"], shell=shell)
        self.assertEqual(loaded["inner_width"], screen_w)
        self.assertFalse(shell.exited(), shell.describe())

    def test_script_runs_on_every_top_frame_load(self):
        # A reload, then a navigation to another page of the own host: each load sees the globals,
        # and __RV_PANEL_URL stays the start address.
        self.platform.control(panel_script="""
            if (!sessionStorage.getItem("step")) { sessionStorage.setItem("step", "1"); location.reload(); }
            else if (sessionStorage.getItem("step") === "1") {
              sessionStorage.setItem("step", "2"); location.href = "/app/velquin/next?n=2"; }
        """)
        shell = self.start_shell()
        boots = self.platform.wait_reports(3, shell=shell, kind="boot", page="panel")
        self.assertEqual([b["href"] for b in boots],
                         [e2e.PANEL_ADDRESS, e2e.PANEL_ADDRESS, "https://app.ravlo.io/app/velquin/next?n=2"])
        for b in boots:
            self.assertEqual((b["panel_url"], b["boot_lang"], b["shell"]), (e2e.PANEL_ADDRESS, "", "object"))
        self.assertEqual(len({b["load"] for b in boots}), 3)

    def test_no_sub_frame_gets_the_script(self):
        # One frame of the own origin and one of a foreign origin: neither sees the globals.
        self.platform.control(panel_iframe="https://app.ravlo.io/app/frame", panel_script="""
            document.addEventListener("DOMContentLoaded", function () {
              var f = document.createElement("iframe");
              f.src = "https://foreign.example/app/frame";
              document.body.appendChild(f);
            });
        """)
        shell = self.start_shell()
        self.assertTrue(self.boot(shell)["has_panel_url"])
        frames = self.platform.wait_reports(2, shell=shell, kind="boot", page="frame")
        self.assertEqual(sorted(f["href"] for f in frames),
                         ["https://app.ravlo.io/app/frame", "https://foreign.example/app/frame"])
        for f in frames:
            self.assertFalse(f["has_panel_url"], f)
            self.assertFalse(f["has_boot_lang"], f)

    def test_two_copies_started_one_after_the_other_each_show_their_own_window(self):
        first = self.start_shell()
        first_window = first.wait_window(where=lambda w: w.maximized())
        self.boot(first)
        second = self.start_shell()
        second_window = second.wait_window(where=lambda w: w.maximized())
        boots = self.platform.wait_reports(2, shell=second, kind="boot", page="panel")
        self.assertNotEqual(first_window.id, second_window.id)
        self.assertNotEqual(boots[0]["load"], boots[1]["load"])
        self.assertTrue(all(b["href"] == e2e.PANEL_ADDRESS for b in boots))
        time.sleep(1)  # a copy that hands over to the first and ends would be gone by now
        self.assertFalse(first.exited(), first.describe())
        self.assertFalse(second.exited(), second.describe())
        self.assertEqual(len(first.windows()), 1)
        self.assertEqual(len(second.windows()), 1)


class Lifecycle(e2e.ShellTest):
    def test_closing_the_last_window_ends_the_process_with_status_0(self):
        shell = self.start_shell()
        window = shell.wait_window(where=lambda w: w.maximized())
        self.boot(shell)
        subprocess.run(["wmctrl", "-i", "-c", hex(window.id)], check=True)
        self.assertEqual(shell.wait_exit(), 0, shell.describe())
        self.assertEqual(shell.stderr_lines(), [])

    def test_without_a_display_the_run_fails_with_its_message(self):
        shell = self.start_shell(unset=["DISPLAY"])
        self.assertNotEqual(shell.wait_exit(), 0)
        lines = shell.stderr_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("error while running ravlo desktop shell"), lines)
        self.assertEqual(self.platform.requests(), [])


if __name__ == "__main__":
    unittest.main()
