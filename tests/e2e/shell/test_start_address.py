"""The start address: only an https address of the own host as the first
argument opens, exactly as given; anything else opens the panel address."""
import unittest

import e2e

OWN = [
    # (first argument, the address the engine shows once it has parsed it). A capital scheme
    # qualifies too but opens the embedded start page (test_start_page).
    ("https://app.ravlo.io/app/velquin/deep?x=1#frag", "https://app.ravlo.io/app/velquin/deep?x=1#frag"),
    ("https://APP.Ravlo.IO:443/app/velquin?case=upper-host", "https://app.ravlo.io/app/velquin?case=upper-host"),
    ("https://app.ravlo.io:8443/app/velquin?case=port", "https://app.ravlo.io:8443/app/velquin?case=port"),
    ("https://someone:pw@app.ravlo.io/app/velquin?case=userinfo", "https://app.ravlo.io/app/velquin?case=userinfo"),
]

PANEL = [
    ["http://app.ravlo.io/app/velquin?case=http"],          # served on :80, so a wrong choice would load
    ["https://foreign.example/app/velquin?case=foreign"],
    ["https://ravlo.io/app/velquin?case=platform-domain"],  # the platform's domain is not the own host
    ["https://app.ravlo.io.foreign.example/app/velquin"],
    ["app.ravlo.io/app/velquin?case=no-scheme"],
    ["https:///app/velquin"],
    [""],
    ["not an address at all \u00e9\u0000x".replace("\u0000", "")],
    ["--ravlo-signout=1"],
    ["--RAVLO-SIGNIN-STATE"],
    ["--verbose", "https://app.ravlo.io/app/velquin?case=second-argument"],
]


class StartAddress(e2e.ShellTest):
    def test_own_host_https_address_opens_unchanged(self):
        for argument, shown in OWN:
            with self.subTest(argument=argument):
                self.platform.reset()
                shell = self.start_shell(argument)
                boot = self.boot(shell)
                # The page is given the argument exactly as passed, not the parser's form.
                self.assertEqual(boot["panel_url"], argument)
                self.assertEqual(boot["href"], shown)
                query = argument.split("?", 1)[1].split("#")[0]
                self.assertEqual(self.platform.requests(path=boot_path(argument))[0]["raw_query"], query)
                shell.stop()

    def test_anything_else_opens_the_panel_address(self):
        for args in PANEL:
            with self.subTest(args=args):
                self.platform.reset()
                shell = self.start_shell(*args)
                boot = self.boot(shell)
                self.assertEqual((boot["href"], boot["panel_url"]), (e2e.PANEL_ADDRESS, e2e.PANEL_ADDRESS))
                self.assertFalse(shell.exited(), shell.describe())
                self.assertEqual(shell.stderr_lines(), [], "a refused argument is ignored silently")
                self.assertEqual([r for r in self.platform.requests() if r["path"] != "/__report"
                                  and r["raw_query"] != "standalone=1&sv=1.0.0.14"], [])
                shell.stop()


def boot_path(address):
    rest = address.split("://", 1)[1]
    return "/" + rest.split("/", 1)[1].split("?")[0].split("#")[0]


if __name__ == "__main__":
    unittest.main()
