"""The WebKit environment defaults, as the shell's web processes inherit them
(the shell's own /proc environ shows only what it was started with)."""
import unittest

import e2e

DMABUF = "WEBKIT_DISABLE_DMABUF_RENDERER"
COMPOSITING = "WEBKIT_DISABLE_COMPOSITING_MODE"

CASES = [
    # (given: None = absent, seen by the web process)
    ({DMABUF: None, COMPOSITING: None}, {DMABUF: "1", COMPOSITING: "1"}),
    ({DMABUF: None, COMPOSITING: ""}, {DMABUF: "1", COMPOSITING: ""}),
    ({DMABUF: "", COMPOSITING: "0"}, {DMABUF: "", COMPOSITING: "0"}),
    ({DMABUF: "0", COMPOSITING: None}, {DMABUF: "0", COMPOSITING: "1"}),
]


class WebKitDefaults(e2e.ShellTest):
    def test_set_only_when_absent(self):
        for given, seen in CASES:
            with self.subTest(given=given):
                shell = self.start_shell(env=given)
                self.boot(shell)
                env = e2e.process_environ(shell.wait_web_process())
                self.assertEqual({k: env.get(k) for k in seen}, seen)
                self.assertNotIn("WEBKIT_DISABLE", shell.stderr())
                shell.stop()


if __name__ == "__main__":
    unittest.main()
