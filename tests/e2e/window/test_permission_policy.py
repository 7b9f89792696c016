"""The main window's permission policy: location while it shows a page of the own host, nothing after
it navigates elsewhere, other kinds never, and no prompt; further windows get no policy at all."""
from page_driver import DriverTest

# The code of the geolocation error, or "position" when one came: 1 means permission denied; with
# permission granted this machine has no location service, so the request fails in another way.
LOCATE = """
  return await new Promise(function (resolve) {
    navigator.geolocation.getCurrentPosition(function () { resolve("position"); },
                                             function (e) { resolve(e.code); }, {timeout: 8000});
  });
"""
NOTIFY = "return await Notification.requestPermission();"
GO = "setTimeout(function () {{ location.href = '{}'; }}, 0);"
OTHER_PORT = "https://app.ravlo.io:8443/app/velquin?w=port"
FOREIGN = "https://foreign.example/app/velquin"
PERMISSION_DENIED = 1


class PermissionPolicy(DriverTest):
    def test_location_is_granted_on_the_own_host_and_denied_after_leaving_it(self):
        self.plan({
            "main": [[LOCATE, NOTIFY, GO.format(OTHER_PORT)]],
            "port": [[LOCATE, GO.format(FOREIGN)]],
            "foreign.example:main": [[LOCATE]],
        })
        shell = self.start_shell()
        shell.wait_window()
        own = self.ready("main", shell=shell)
        located, notify, _ = [r["value"] for r in self.step(own, 0, shell)]
        self.assertNotEqual(located, PERMISSION_DENIED)
        self.assertIn(located, ["position", 2, 3])
        self.assertEqual(notify, "denied")
        # Another port of the own host is still the own host.
        port = self.ready("port", shell=shell)
        self.assertEqual(port["href"], OTHER_PORT)
        self.assertIn(self.step(port, 0, shell)[0]["value"], ["position", 2, 3])
        elsewhere = self.ready("foreign.example:main", shell=shell)
        self.assertEqual(elsewhere["href"], FOREIGN)
        self.assertEqual(self.step(elsewhere, 0, shell), [{"ok": True, "value": PERMISSION_DENIED}])

    def test_further_window_is_given_no_location(self):
        self.plan({"main": [[["ravlo_open_window", {"url": "https://app.ravlo.io/app/velquin?w=more",
                                                    "label": "private-more"}]]],
                   "more": [[LOCATE]]})
        shell = self.start_shell()
        shell.wait_window()
        self.step(self.ready("main", shell=shell), 0, shell)
        more = self.ready("more", shell=shell)
        self.assertEqual(self.step(more, 0, shell), [{"ok": True, "value": PERMISSION_DENIED}])
