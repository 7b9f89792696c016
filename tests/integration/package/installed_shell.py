"""The installed shell opens the panel, with the page-global API from its installed extension."""
import e2e


class InstalledShell(e2e.ShellTest):
    def test_opens_the_panel_with_the_global_api(self):
        self.platform.control(panel_calls=[["plugin:app|identifier", {}]])
        self.start_shell()
        boot = self.platform.wait_report(kind="boot", page="panel")
        self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
        self.assertEqual(boot["invoke"], "function")
        calls = self.platform.wait_report(kind="calls", page="panel")
        self.assertEqual(calls["results"], [{"cmd": "plugin:app|identifier", "ok": True,
                                              "value": "io.ravlo.desktop.velquin"}])
