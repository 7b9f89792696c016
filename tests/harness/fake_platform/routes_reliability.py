"""What the reliability scenarios need of the platform beyond its sign-in API.

    POST /__test/access   -> 200 {"token": t}: a fresh access token of the test user, as the
                             platform's own sign-in page would give the panel one. Pages that
                             sign in again and again (the contention scenario) take theirs here,
                             since a sign-out everywhere ends every token the user had.
"""

import json


def access(req):
    import routes_signin  # loaded beside this module by the platform
    with req.lock:
        s = routes_signin._state(req)
        token = routes_signin._new("access")
        s["access_tokens"][token] = routes_signin.DEFAULT_USER
    return 200, {"Content-Type": "application/json"}, json.dumps({"token": token})


ROUTES = {
    ("POST", "/__test/access"): access,
}
