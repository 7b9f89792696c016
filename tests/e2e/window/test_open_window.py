"""Further panel windows: only https addresses on the panel's host, the clamped size, the default
title, the panel address and the bridge in every load of the page, an open label only brought to the
front, labels cleaned, and the default label refused by the access tables."""
import time

import e2e
from page_driver import DriverTest, wait_until

PERSIAN_TITLE = "\u0631\u0627\u0648\u0644\u0648"
NULL = {"cmd": "ravlo_open_window", "ok": True, "value": None}


def open_window(**args):
    return ["ravlo_open_window", args]


def page(tag):
    return "https://app.ravlo.io/app/velquin?w=" + tag


class OpenWindow(DriverTest):
    def new_window(self, shell, known):
        """The one window of the shell that is not among `known`."""
        return wait_until(lambda: next((w for w in shell.windows() if w.id not in {k.id for k in known}), None),
                          what="a further window")

    def test_refuses_other_addresses_and_bad_arguments(self):
        refused = "ravlo_open_window: foreign host refused"
        self.plan({"main": [[
            open_window(url="http://app.ravlo.io/app/velquin"),
            open_window(url="https://sub.app.ravlo.io/app/velquin"),
            open_window(url="https://foreign.example/app/velquin"),
            open_window(url="https://app.ravlo.io@foreign.example/app/velquin"),
            open_window(url="about:blank"),
            open_window(url="not an address"),
            open_window(),
            open_window(url=page("x"), width="wide"),
            open_window(url=page("x"), label=7),
        ]]})
        shell = self.start_shell()
        main = shell.wait_window()
        results = self.step(self.ready("main", shell=shell), 0, shell)
        self.assertEqual([r.get("error") for r in results[:6]], [refused] * 5 + ["ravlo_open_window: bad address"])
        for r, key in zip(results[6:], ["url", "width", "label"]):
            self.assertFalse(r["ok"], r)
            self.assertIn(f"`{key}`", r["error"])
            self.assertIn("ravlo_open_window", r["error"])
        time.sleep(1)
        self.assertEqual([w.id for w in shell.windows()], [main.id])
        self.assertEqual(self.platform.requests(path="/app/velquin", host="foreign.example"), [])

    def test_further_window_gets_the_panel_address_and_the_bridge_and_an_open_label_only_comes_to_front(self):
        self.plan({
            "main": [
                [open_window(url="https://APP.Ravlo.IO/app/velquin?w=battle", width=100, height=100,
                             label="ravlo-battle-1")],
                [open_window(url=page("other"), label="ravlo-battle-1", title="another"),
                 open_window(url=page("again"), label="main")],
            ],
            "battle": [[
                ["ravlo_gate_show", {}], ["ravlo_gate_open", {}], ["ravlo_app_ready", {}],
                "setTimeout(function () { location.href = '/app/velquin/next?w=battle2'; }, 0);",
            ]],
        })
        shell = self.start_shell()
        main = shell.wait_window(where=lambda w: w.maximized())
        first = self.ready("main", shell=shell)
        self.assertEqual(self.step(first, 0, shell), [NULL])

        further = self.new_window(shell, [main])
        battle = self.ready("battle", shell=shell)
        self.assertEqual(battle["href"], page("battle"))
        self.assertEqual(battle["panel_url"], e2e.PANEL_ADDRESS)
        self.assertFalse(battle["has_boot_lang"])
        self.assertEqual(battle["invoke"], "function")
        self.assertTrue(battle["bridge"], battle)
        wait_until(lambda: further.title() == PERSIAN_TITLE, what=f"the default title (now {further.title()!r})")
        wait_until(lambda: further.geometry()[2:] == (480, 360), what=f"480 x 360 (now {further.geometry()})")

        # The page of a further window is no own page, though the tables let it call.
        results = self.step(battle, 0, shell)
        self.assertEqual([r.get("error") for r in results[:3]],
                         ["gate: not the application's own page"] * 2 + ["ready: not the application's own page"])
        after = self.ready("battle2", shell=shell)
        self.assertEqual(after["href"], "https://app.ravlo.io/app/velquin/next?w=battle2")
        self.assertEqual(after["panel_url"], e2e.PANEL_ADDRESS)
        self.assertTrue(after["bridge"], after)

        # The same label again, and the main window's label: nothing opens, nothing navigates.
        self.assertEqual(self.step(first, 1, shell), [NULL, NULL])
        time.sleep(1.5)
        self.assertEqual(sorted(w.id for w in shell.windows()), sorted([main.id, further.id]))
        self.assertEqual(self.platform.reports(kind="ready", tag="other"), [])
        self.assertEqual(self.platform.reports(kind="ready", tag="again"), [])
        self.assertEqual(len(self.platform.reports(kind="ready", tag="main")), 1)
        self.assertEqual(further.title(), PERSIAN_TITLE)

    def test_labels_are_cleaned_and_the_default_label_is_refused_every_command(self):
        acl = "Command {} not allowed by ACL"
        self.plan({
            "main": [
                [open_window(url=page("game"))],
                [open_window(url=page("private"), label="private- x#1\u00e9", title="")],
                [open_window(url=page("zzz"), label="private-x1")],
            ],
            "game": [[["ravlo_app_ready", {}], ["ravlo_window_ctl", {"op": "close"}], ["tts_available", {}],
                      ["ravlo_open_window", {"url": page("from-game")}]]],
            "private": [[["ravlo_app_ready", {}]]],
        })
        shell = self.start_shell()
        main = shell.wait_window(where=lambda w: w.maximized())
        first = self.ready("main", shell=shell)

        self.assertEqual(self.step(first, 0, shell), [NULL])
        game_window = self.new_window(shell, [main])
        game = self.ready("game", shell=shell)
        results = self.step(game, 0, shell)
        self.assertEqual([r.get("error") for r in results],
                         [acl.format(c) for c in ["ravlo_app_ready", "ravlo_window_ctl", "tts_available",
                                                  "ravlo_open_window"]])
        wait_until(lambda: game_window.geometry()[2:] == (1280, 800), what=f"1280 x 800 ({game_window.geometry()})")
        self.assertTrue(game_window.pid() == shell.pid and game_window.title() == PERSIAN_TITLE)

        # "private- x#1é" becomes "private-x1": granted by the tables, and the label of an open window.
        self.assertEqual(self.step(first, 1, shell), [NULL])
        private_window = self.new_window(shell, [main, game_window])
        private = self.ready("private", shell=shell)
        self.assertEqual(self.step(private, 0, shell)[0]["error"], "ready: not the application's own page")
        wait_until(lambda: private_window.title() == "", what=f"an empty title ({private_window.title()!r})")
        self.assertEqual(self.step(first, 2, shell), [NULL])
        time.sleep(1.5)
        self.assertEqual(len(shell.windows()), 3)
        self.assertEqual(self.platform.reports(kind="ready", tag="zzz"), [])
