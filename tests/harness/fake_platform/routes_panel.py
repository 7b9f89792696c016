"""The test panel page and a page for frames.

GET /app/velquin (and /app/velquin/..., any query) is the panel. Its first script,
the first script of the document, reports what the page finds before any script
of its own has run:

    {"kind": "boot", "page": "panel", "shell": typeof window.__RAVLO_SHELL__,
     "invoke": typeof window.__RAVLO_SHELL__.invoke, "has_panel_url", "panel_url",
     "has_boot_lang", "boot_lang", "href", "title", "ua", "scripts_before", "load"}

("panel_url"/"boot_lang" are null when the global is absent; "scripts_before" is
the number of document scripts parsed before this one, so 0; "load" tells loads
apart.) On the window's load event it reports {"kind": "loaded", "page", "load",
"href", "title", "inner_width", "inner_height", "outer_width", "outer_height",
"screen_width", "screen_height", "avail_width", "avail_height"}.

What the page does next is chosen by the scenario, through the state (POST
/__control, or the session's initial state) or per load through the query:

    state["panel_calls"] / query "calls" (JSON): a list of calls, each
        {"cmd": name, "args": {...}} or [name, args]; run one after the other,
        then one report {"kind": "calls", "page": "panel", "load", "results": [
        {"cmd", "ok": true, "value"} | {"cmd", "ok": false, "error", "error_type"}
        | {"cmd", "ok": false, "timeout": true}]}
    state["call_timeout_ms"]: how long one call may take (default 10000)
    state["panel_script"]: JavaScript run as the page's second script; it has
        __rvTest.report(obj) and __rvTest.call(cmd, args) (a promise of a result
        entry as above) and __rvTest.run(list)
    state["panel_iframe"]: an address the panel embeds in an iframe, e.g.
        "https://foreign.example/app/frame" for a cross-origin frame

GET /app/frame is the same page for a frame ("page": "frame"), with
state["frame_calls"] and state["frame_script"]. Served over plain HTTP too when
the platform has --http-port.
"""

import html
import json
import uuid

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Ravlo test panel</title>
<script>
(function () {
  var load = %(load)s;
  var page = %(page)s;
  var shell = window.__RAVLO_SHELL__;
  var seen = {
    kind: "boot",
    page: page,
    load: load,
    shell: typeof shell,
    invoke: shell ? typeof shell.invoke : "undefined",
    has_panel_url: "__RV_PANEL_URL" in window,
    panel_url: window.__RV_PANEL_URL === undefined ? null : window.__RV_PANEL_URL,
    has_boot_lang: "__RV_BOOT_LANG" in window,
    boot_lang: window.__RV_BOOT_LANG === undefined ? null : window.__RV_BOOT_LANG,
    href: location.href,
    title: document.title,
    ua: navigator.userAgent,
    scripts_before: document.scripts.length - 1
  };
  function report(obj) {
    // By origin: a relative address would keep any user information of the page's
    // address, and fetch refuses such addresses.
    return fetch(location.origin + "/__report", {
      method: "POST",
      headers: {"Content-Type": "application/json"},
      body: JSON.stringify(obj),
      keepalive: true
    }).catch(function () {});
  }
  function describe(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    try { return JSON.stringify(e); } catch (x) { return String(e); }
  }
  function call(cmd, args) {
    var api = window.__RAVLO_SHELL__;
    if (!api || typeof api.invoke !== "function")
      return Promise.resolve({cmd: cmd, ok: false, error: "no __RAVLO_SHELL__.invoke", error_type: "harness"});
    var limit = %(timeout)s;
    var timer;
    var timeout = new Promise(function (resolve) {
      timer = setTimeout(function () { resolve({cmd: cmd, ok: false, timeout: true}); }, limit);
    });
    var answer;
    try {
      answer = Promise.resolve(api.invoke(cmd, args === undefined ? {} : args)).then(
        function (v) { return {cmd: cmd, ok: true, value: v === undefined ? null : v}; },
        function (e) { return {cmd: cmd, ok: false, error: describe(e), error_type: typeof e}; });
    } catch (e) {
      answer = Promise.resolve({cmd: cmd, ok: false, error: describe(e), error_type: "thrown"});
    }
    return Promise.race([answer, timeout]).then(function (r) { clearTimeout(timer); return r; });
  }
  function run(list) {
    var results = [];
    return list.reduce(function (done, c) {
      return done.then(function () {
        var cmd = Array.isArray(c) ? c[0] : c.cmd;
        var args = Array.isArray(c) ? c[1] : c.args;
        return call(cmd, args).then(function (r) { results.push(r); });
      });
    }, Promise.resolve()).then(function () {
      return report({kind: "calls", page: page, load: load, results: results});
    });
  }
  window.__rvTest = {report: report, call: call, run: run, load: load, seen: seen};
  report(seen);
  window.addEventListener("load", function () {
    report({kind: "loaded", page: page, load: load, href: location.href, title: document.title,
            inner_width: innerWidth, inner_height: innerHeight,
            outer_width: outerWidth, outer_height: outerHeight,
            screen_width: screen.width, screen_height: screen.height,
            avail_width: screen.availWidth, avail_height: screen.availHeight});
  });
  var calls = %(calls)s;
  if (calls) run(calls);
})();
</script>
%(script)s
</head><body>
<h1>Ravlo test panel</h1>
<p id="where"></p>
<pre id="seen"></pre>
%(iframe)s
<script>
document.getElementById("where").textContent = location.href;
(function (s) {
  document.getElementById("seen").textContent =
    "__RV_PANEL_URL: " + JSON.stringify(s.panel_url) + "\\n__RV_BOOT_LANG: " + JSON.stringify(s.boot_lang) +
    "\\n__RAVLO_SHELL__: " + s.shell + " (invoke: " + s.invoke + ")";
})(window.__rvTest.seen);
</script>
</body></html>
"""


def script_literal(value):
    # JSON inside a script element: "</" must not end the element early.
    return json.dumps(value).replace("</", "<\\/")


def page(req, name, calls_key, script_key, iframe_key=None):
    with req.lock:
        calls = req.state.get(calls_key)
        script = req.state.get(script_key)
        timeout = req.state.get("call_timeout_ms", 10000)
        iframe = req.state.get(iframe_key) if iframe_key else None
    if "calls" in req.query:
        try:
            calls = json.loads(req.query["calls"])
        except ValueError:
            return 400, {"Content-Type": "text/plain"}, b"query calls is not JSON\n"
    body = PAGE % {
        "load": script_literal(uuid.uuid4().hex[:12]),
        "page": script_literal(name),
        "timeout": int(timeout),
        "calls": script_literal(calls or None),
        "script": "<script>\n%s\n</script>" % script.replace("</script", "<\\/script") if script else "",
        "iframe": '<iframe id="frame" src="%s" width="400" height="200"></iframe>' % html.escape(iframe, quote=True)
        if iframe else "",
    }
    return 200, {"Content-Type": "text/html; charset=utf-8"}, body.encode("utf-8")


def panel(req):
    return page(req, "panel", "panel_calls", "panel_script", "panel_iframe")


def frame(req):
    return page(req, "frame", "frame_calls", "frame_script")


ROUTES = {
    ("GET", "/app/velquin"): panel,
    ("GET", "/app/velquin/*"): panel,
    ("GET", "/app/frame"): frame,
}
