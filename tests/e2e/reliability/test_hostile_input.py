"""A start address whose text hides another authority in its path (a backslash or a tab between
slashes, which a browser reads as "//"): the hand-off's next is cut from the address as the URL
parser reads it, so the platform sends the page to a path of its own host and never elsewhere."""
import unittest

import e2e
from reliability_support import ReliabilityTest, record_json, store_record

PANEL_NEXT = "%2Fapp%2Fvelquin%3Fstandalone%3D1%26sv%3D1.0.0.14"


class HandoffNext(ReliabilityTest):
    def test_a_hidden_authority_in_the_start_address_stays_on_the_platform(self):
        for name, start in [("backslash", "https://app.ravlo.io/\\/app/velquin?standalone=1&sv=1.0.0.14"),
                            ("tab", "https://app.ravlo.io/\t/app/velquin?standalone=1&sv=1.0.0.14")]:
            with self.subTest(name):
                self.platform.reset()
                store_record(record_json())
                shell = self.start_shell(start)
                boot = self.boot(shell)
                [handoff] = self.platform.requests(path="/api/sso/session")
                self.assertEqual(handoff["raw_query"].partition("&")[2], "next=" + PANEL_NEXT)
                self.assertEqual(boot["href"], e2e.PANEL_ADDRESS)
                shell.stop()


if __name__ == "__main__":
    unittest.main()
