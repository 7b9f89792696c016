"""The window title and the page's boot language follow the language variables.
Each case opens its own address of the own host, so its report is its own."""
import unittest

import e2e

PERSIAN = "\u0648\u0644\u06a9\u06cc\u0646"
ENGLISH = "Velquin"
BAD_UTF8 = "fa_IR.\udcff"  # the byte 0xff: not valid UTF-8, so the variable counts as absent

CASES = [
    # (environment, title, boot language)
    ({"LANG": "fa_IR.UTF-8"}, PERSIAN, "fa"),
    ({"LANG": "fa_IR.UTF-8", "LANGUAGE": "en:fa"}, ENGLISH, "fa"),
    ({"LANGUAGE": "fa", "LANG": "C.UTF-8"}, ENGLISH, ""),
    ({"LANGUAGE": "fa", "LANG": None}, ENGLISH, ""),
    ({"LANGUAGE": "fa", "LANG": "en_US.UTF-8"}, PERSIAN, "en"),
    ({"LC_ALL": "   ", "LC_MESSAGES": "fa_IR"}, PERSIAN, "fa"),
    ({"LC_ALL": "en_US.UTF-8", "LANG": "fa_IR.UTF-8"}, ENGLISH, "en"),
    ({"LANGUAGE": ":fa", "LANG": "en_US.UTF-8"}, PERSIAN, "en"),
    ({"LANGUAGE": " : ", "LANG": "fa_IR.UTF-8"}, PERSIAN, "fa"),
    ({"LC_MESSAGES": "C.UTF-8", "LANG": "fa_IR.UTF-8"}, ENGLISH, "fa"),
    ({"LC_ALL": "fil_PH.UTF-8", "LANG": "en_US.UTF-8"}, ENGLISH, "en"),
    ({"LC_ALL": "EN"}, ENGLISH, "en"),
    ({"LC_ALL": "POSIX", "LANG": None}, ENGLISH, ""),
    ({"LANG": "Cx"}, ENGLISH, "cx"),
    ({"LANG": "pes_IR"}, PERSIAN, ""),
    ({"LANG": BAD_UTF8}, ENGLISH, ""),
    ({"LC_ALL": BAD_UTF8, "LANG": "fa_IR.UTF-8"}, PERSIAN, "fa"),
]


class TitleAndBootLanguage(e2e.ShellTest):
    def test_language_variables(self):
        for n, (env, title, boot_lang) in enumerate(CASES):
            with self.subTest(env=env):
                address = f"https://app.ravlo.io/app/velquin?case={n}"
                shell = self.start_shell(address, env=env)
                boot = self.boot(shell, href=address)
                self.assertEqual(boot["boot_lang"], boot_lang)
                window = shell.wait_window()
                self.assertEqual(window.title(), title)
                shell.stop()


if __name__ == "__main__":
    unittest.main()
