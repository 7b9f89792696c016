"""Pages of the platform's launcher and of panels other than the shell's own, for scenarios in which
the window leaves its panel.

GET /, /index.html, /index.htm, /home: the launcher ("page": "launcher"), with
    state["launcher_script"] as its second script and state["launcher_calls"] as its calls
GET /app/other, /app/other2, /app/velquinx: another panel ("page": "other"), with
    state["other_script"] and state["other_calls"]

Both are the test panel page of routes_panel.py under those names: the same boot and load
reports, __rvTest, and calls from the query.
"""

import routes_panel


def launcher(req):
    return routes_panel.page(req, "launcher", "launcher_calls", "launcher_script")


def other(req):
    return routes_panel.page(req, "other", "other_calls", "other_script")


ROUTES = {
    ("GET", "/"): launcher,
    ("GET", "/index.html"): launcher,
    ("GET", "/index.htm"): launcher,
    ("GET", "/home"): launcher,
    ("GET", "/app/other"): other,
    ("GET", "/app/other2"): other,
    ("GET", "/app/velquinx"): other,
}
