"""The page changes its own window: size with clamping and centring, frame, maximise, full screen,
front, close; the process ends with status 0 when the closed window was the last."""
import e2e
from page_driver import DriverTest, post_report, wait_until

OK = {"cmd": "ravlo_window_ctl", "ok": True, "value": None}


def ctl(**args):
    return ["ravlo_window_ctl", args]


def frame_extents(window):
    v = window.prop("_NET_FRAME_EXTENTS")
    return tuple(int(x) for x in v.split(",")) if v else None


class WindowCtl(DriverTest):
    def test_size_frame_maximise_full_screen_front_and_close(self):
        self.plan({"main": [
            [ctl(op="size", width=900, height=600), ctl(op="Size"), ctl(op="size ", width=1),
             ["ravlo_window_ctl", {}], ctl(op="size", width="900"), ctl(op="close", height=True)],
            [ctl(op="frameless")],
            [ctl(op="framed")],
            [ctl(op="fullscreen")],
            [ctl(op="size")],
            [ctl(op="maximize")],
            [ctl(op="size", width=10000, height=700), ctl(op="front")],
            [ctl(op="close")],
        ]})
        shell = self.start_shell()
        window = shell.wait_window(where=lambda w: w.maximized())
        page = self.ready("main", shell=shell)

        results = self.step(page, 0, shell)
        self.assertEqual(results[0], OK)
        self.assertEqual(results[1]["error"], "ravlo_window_ctl: unknown op")
        self.assertEqual(results[2]["error"], "ravlo_window_ctl: unknown op")
        # Argument errors name the key and the command; nothing happens to the window.
        for r, key in [(results[3], "op"), (results[4], "width"), (results[5], "height")]:
            self.assertFalse(r["ok"], r)
            self.assertIn(key, r["error"])
            self.assertIn("ravlo_window_ctl", r["error"])
        self.assertFalse(shell.exited())
        wait_until(lambda: window.geometry()[2:] == (900, 600) and not window.maximized(),
                   what=f"a 900 x 600 unmaximised window (now {window.geometry()}, {window.state()})")
        # Centred on the work area (the frame's title bar moves it down a little).
        screen_w, screen_h = e2e.screen_size()
        x, y, _, _ = window.geometry()
        self.assertLessEqual(abs(x - (screen_w - 900) // 2), 10, window.geometry())
        self.assertLessEqual(abs(y - (screen_h - 600) // 2), 40, window.geometry())

        self.assertEqual(self.step(page, 1, shell), [OK])
        wait_until(lambda: frame_extents(window) == (0, 0, 0, 0), what="no frame")
        self.assertEqual(self.step(page, 2, shell), [OK])
        wait_until(lambda: frame_extents(window) not in (None, (0, 0, 0, 0)), what="a frame again")

        self.assertEqual(self.step(page, 3, shell), [OK])
        wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in window.state(), what="full screen")
        # "size" without numbers leaves full screen and takes the default 1280 x 800.
        self.assertEqual(self.step(page, 4, shell), [OK])
        wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" not in window.state() and
                   window.geometry()[2:] == (1280, 800), what=f"1280 x 800 (now {window.geometry()})")

        self.assertEqual(self.step(page, 5, shell), [OK])
        wait_until(window.maximized, what="maximised")
        # Out of maximised again; the width is cut to what the screen allows at most.
        self.assertEqual(self.step(page, 6, shell), [OK, OK])
        wait_until(lambda: not window.maximized() and window.geometry()[3] == 700,
                   what=f"700 high (now {window.geometry()})")

        # The window closes under the call, so the page may never report its answer.
        post_report({"kind": "go", "load": page["load"], "step": 7})
        self.assertEqual(shell.wait_exit(), 0)
