"""The embedded start page over ravlo-app in the real engine, read from outside
through the window's accessibility tree. The main window opens it when the
start address does not begin with the bytes "http": an https address of the own
host with the scheme in capitals is such a start address."""
import json
import unittest

import e2e

START_PAGE = "ravlo-app://localhost/index.html"


class StartPage(e2e.ShellTest):
    def test_capital_scheme_opens_the_blank_embedded_start_page(self):
        shell = self.start_shell("HTTPS://app.ravlo.io/app/velquin?case=capitals")
        doc = shell.wait_document(URI=START_PAGE)
        self.assertEqual(doc["attributes"].get("MimeType"), "text/html")
        self.assertEqual(doc["attributes"].get("DocType"), "html")
        self.assertNotIn("Title", doc["attributes"])
        self.assertEqual(doc["children"], [], "the start page has an empty body")
        window = shell.wait_window(where=lambda w: w.maximized())
        self.assertEqual(window.title(), "Velquin")
        shot = e2e.screenshot(f"{e2e.harness_dir()}/start-page.png", window)
        self.assertEqual(e2e.gray_range(shot), (1.0, 1.0), "a blank page paints nothing but white")
        self.assertEqual(self.platform.requests(), [], "nothing goes to the web")
        self.assertFalse(shell.exited(), shell.describe())
        self.assertEqual(shell.stderr_lines(), [])

    def test_only_the_exact_key_is_the_start_page(self):
        # Navigating the panel to app paths: the start page's key is matched byte for byte.
        for path, is_start_page in [("/index.html", True), ("/INDEX.HTML", False), ("/missing.html", False)]:
            with self.subTest(path=path):
                self.platform.reset()
                target = "ravlo-app://localhost" + path
                self.platform.control(panel_script="setTimeout(function () { location.href = %s; }, 300);"
                                      % json.dumps(target))
                shell = self.start_shell()
                self.boot(shell)
                if is_start_page:
                    doc = shell.wait_document(URI=target)
                    self.assertEqual(doc["children"], [])
                    self.assertEqual(doc["attributes"].get("MimeType"), "text/html")
                else:
                    # The engine shows its error page for a key the table lacks (as about:blank).
                    doc = shell.wait_document(where=lambda d: d["attributes"].get("URI") != e2e.PANEL_ADDRESS)
                    self.assertNotEqual((doc["attributes"].get("URI"), doc["children"]), (target, []),
                                        f"{path} must not be served as the start page")
                    self.assertNotEqual(doc["attributes"].get("URI"), START_PAGE)
                shell.stop()


if __name__ == "__main__":
    unittest.main()
