"""The page downloads an update into the shell piece by piece, hears the progress and starts the installer;
the shell then ends by itself with status 0. A refused start leaves it running."""
import json
import os
import stat
import time

import e2e

# The page's side: listens for progress, runs the calls one after the other, then reports what it saw. Events
# that are still on their way when the last answer arrives get a moment to land.
SCENARIO = r"""
(async function () {
  var shell = window.__RAVLO_SHELL__;
  var events = [];
  try {
    await shell.event.listen("ravlo://update-progress", function (e) { events.push(JSON.stringify(e.payload)); });
  } catch (e) {
    await __rvTest.report({kind: "update", listen_error: String(e)});
    return;
  }
  var calls = %(calls)s;
  var results = [];
  var installed_at = null;
  for (var i = 0; i < calls.length; i++) {
    var args = calls[i][1];
    if (args && args.text !== undefined) args = {data: btoa(args.text)};
    var r = await __rvTest.call(calls[i][0], args);
    if (calls[i][0] === "ravlo_update_install" && r.ok) installed_at = Date.now() / 1000;
    results.push(r);
  }
  var until = Date.now() + 3000;
  while (events.length < %(events)d && Date.now() < until) await new Promise(function (r) { setTimeout(r, 20); });
  await __rvTest.report({kind: "update", results: results, events: events, installed_at: installed_at});
})();
"""


class Update(e2e.ShellTest):
    def run_page(self, calls, events=0):
        self.tmpdir = os.path.join(self.home, "tmp")
        os.makedirs(self.tmpdir, exist_ok=True)
        self.platform.control(panel_script=SCENARIO % {"calls": json.dumps(calls), "events": events})
        shell = self.start_shell(env={"TMPDIR": self.tmpdir})
        report = self.platform.wait_report(kind="update", shell=shell, timeout=60)
        self.assertNotIn("listen_error", report)
        return shell, report

    def update_dir(self):
        return os.path.join(self.tmpdir, "ravlo-update")

    def test_deb_download_with_progress_then_xdg_open_and_exit(self):
        calls = [
            ["ravlo_update_begin", {"filename": "downloads/ravlo_2.0.deb", "total": 1000, "slot": "ignored"}],
            ["ravlo_update_chunk", {"text": "a" * 500}],
            ["ravlo_update_chunk", {"text": "b" * 500}],
            ["ravlo_update_install", {}],
        ]
        shell, report = self.run_page(calls, events=2)
        path = os.path.join(self.update_dir(), "ravlo_2.0.deb")
        self.assertEqual([r.get("value", r.get("error")) for r in report["results"]], [path, 500, 1000, path])
        # The payload's members in their order, exactly as the page receives them.
        self.assertEqual(report["events"], ['{"received":500,"total":1000,"percent":50}',
                                            '{"received":1000,"total":1000,"percent":100}'])
        self.assertEqual(shell.wait_exit(timeout=20), 0)
        ended_at = time.time()
        self.assertGreaterEqual(ended_at - report["installed_at"], 0.8, "the shell waits before it ends")
        self.assertEqual(e2e.recorded_calls("xdg-open"), [[path]])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"a" * 500 + b"b" * 500)
        self.assertEqual(stat.S_IMODE(os.stat(self.update_dir()).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

    def test_appimage_is_made_executable_and_run(self):
        marker = os.path.join(self.home, "appimage-ran")
        script = "#!/bin/sh\necho \"$#\" > '%s.part'\nmv '%s.part' '%s'\n" % (marker, marker, marker)
        calls = [
            ["ravlo_update_begin", {"filename": "a/b/My Tool.AppImage"}],
            ["ravlo_update_chunk", {"text": script}],
            ["ravlo_update_install", {}],
        ]
        shell, report = self.run_page(calls, events=1)
        path = os.path.join(self.update_dir(), "MyTool.AppImage")
        self.assertEqual(report["results"][2], {"cmd": "ravlo_update_install", "ok": True, "value": path})
        self.assertEqual(report["events"], ['{"received":%d,"total":0,"percent":-1}' % len(script)])
        self.assertEqual(shell.wait_exit(timeout=20), 0)
        deadline = time.monotonic() + 10
        while not os.path.exists(marker) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(marker) as f:
            self.assertEqual(f.read(), "0\n")
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o700)

    def test_refusals_as_the_page_sees_them_and_a_failed_start_keeps_the_shell(self):
        calls = [
            ["ravlo_update_chunk", {"data": "QUJD*"}],
            ["ravlo_update_chunk", {"data": "QUJD"}],
            ["ravlo_update_install", {}],
            ["ravlo_update_begin", {"filename": "////"}],
            ["ravlo_update_begin", {"filename": "..exe.."}],
            ["ravlo_update_begin", {"filename": "x.exe", "total": -1}],
            ["ravlo_update_begin", {"filename": "x.exe", "total": 1.5}],
            ["ravlo_update_begin", {}],
            ["ravlo_update_begin", {"filename": "setup.exe", "total": None}],
            ["ravlo_update_chunk", {"text": "MZ not really"}],
            ["ravlo_update_install", {}],
        ]
        shell, report = self.run_page(calls, events=1)
        r = report["results"]
        self.assertEqual([x.get("error") for x in r[:5]],
                         ["bad base64", "no download in progress", "no download in progress", "bad installer name",
                          "unsupported installer kind"])
        for x, key in [(r[5], "total"), (r[6], "total"), (r[7], "filename")]:
            self.assertFalse(x["ok"], x)
            self.assertEqual(x["error_type"], "string")
            self.assertIn(key, x["error"])
            self.assertIn("ravlo_update_begin", x["error"])
        self.assertEqual(r[8]["value"], os.path.join(self.update_dir(), "setup.exe"))
        self.assertEqual(r[9]["value"], len("MZ not really"))
        self.assertEqual(r[10], {"cmd": "ravlo_update_install", "ok": False, "error_type": "string",
                                 "error": "Failed to start installer: Permission denied"})
        time.sleep(2)
        self.assertFalse(shell.exited(), "a failed start must not end the shell")

    def test_foreign_update_directory_is_refused_and_left_alone(self):
        self.tmpdir = os.path.join(self.home, "tmp")
        os.makedirs(os.path.join(self.tmpdir, "ravlo-update"))
        os.chown(os.path.join(self.tmpdir, "ravlo-update"), 65534, 65534)
        calls = [["ravlo_update_begin", {"filename": "x.deb"}]]
        self.platform.control(panel_script=SCENARIO % {"calls": json.dumps(calls), "events": 0})
        shell = self.start_shell(env={"TMPDIR": self.tmpdir})
        report = self.platform.wait_report(kind="update", shell=shell, timeout=60)
        self.assertEqual(report["results"][0]["error"],
                         "ravlo_update_begin: update directory %s belongs to another user" % self.update_dir())
        self.assertEqual(os.listdir(self.update_dir()), [])


if __name__ == "__main__":
    import unittest
    unittest.main()
