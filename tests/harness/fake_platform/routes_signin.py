"""The platform's sign-in API, as the shells use it.

    POST /api/sso/ticket          Authorization "Bearer <access token>", body {"panel": ...}
                                  -> 200 {"ticket": t} (one-time) | 401 | 400
    POST /api/sso/client-session  body {"ticket": t}
                                  -> 200 {"user": {"id"}, "token", "refreshToken"} | 401 | 400
    POST /api/auth/refresh        body {"refreshToken": r}; r is used up (rotation)
                                  -> 200 {"token", "refreshToken"} | 401 | 400
    POST /api/auth/logout         body {"everywhere": bool, "refreshToken": r}; with everywhere
                                  every token and session of r's user ends -> 200 {"ok": true}
    GET  /api/sso/session?ticket=T&next=P   the hand-off: a valid T sets the session cookie
                                  "ravlo_session"; always 302 to P (a same-origin path, else "/")
    GET  /api/auth/me             -> 200 {"user": {"id"}} for a valid session cookie | 401

State, under state["signin"] (POST /__control {"signin": {...}} replaces it whole):

    "access_tokens": {token: user id}, "refresh_tokens": {token: user id},
    "tickets": {ticket: user id}, "sessions": {cookie: user id}

Without one, the defaults below hold: user DEFAULT_USER with DEFAULT_ACCESS and DEFAULT_REFRESH.
Every token and session cookie this module hands out contains "sekrit", so a test can search its
own output for leaks. Tickets do not: the hand-off address carries them by design. Faults (401, 500, stalls, resets, odd bodies) come from fake_platform's
per-route "faults" state.
"""

import json
import urllib.parse
import uuid

DEFAULT_USER = "u_test"
DEFAULT_ACCESS = "sekrit-access-0000000000000001"
DEFAULT_REFRESH = "sekrit-refresh-000000000000001"
COOKIE = "ravlo_session"


def _state(req):
    s = req.state.get("signin")
    if not isinstance(s, dict):
        s = {
            "access_tokens": {DEFAULT_ACCESS: DEFAULT_USER},
            "refresh_tokens": {DEFAULT_REFRESH: DEFAULT_USER},
        }
        req.state["signin"] = s
    for key in ("access_tokens", "refresh_tokens", "tickets", "sessions"):
        s.setdefault(key, {})
    return s


def _answer(status, value, headers=None):
    h = {"Content-Type": "application/json"}
    h.update(headers or {})
    return status, h, json.dumps(value, separators=(",", ":"))


def _body(req):
    try:
        value = req.json()
    except (ValueError, UnicodeDecodeError):
        return None
    return value if isinstance(value, dict) else None


def _new(kind):
    return f"sekrit-{kind}-{uuid.uuid4().hex}"


def _grant(s, user):
    access, refresh = _new("access"), _new("refresh")
    s["access_tokens"][access] = user
    s["refresh_tokens"][refresh] = user
    return access, refresh


def ticket(req):
    body = _body(req)
    if body is None or not isinstance(body.get("panel"), str):
        return _answer(400, {"error": "bad request"})
    auth = req.headers.get("authorization", "")
    if not auth.startswith("Bearer "):
        return _answer(401, {"error": "unauthorized"})
    with req.lock:
        s = _state(req)
        user = s["access_tokens"].get(auth[len("Bearer "):])
        if user is None:
            return _answer(401, {"error": "unauthorized"})
        t = "ticket-" + uuid.uuid4().hex
        s["tickets"][t] = user
    return _answer(200, {"ticket": t})


def client_session(req):
    body = _body(req)
    if body is None or not isinstance(body.get("ticket"), str):
        return _answer(400, {"error": "bad request"})
    with req.lock:
        s = _state(req)
        user = s["tickets"].pop(body["ticket"], None)
        if user is None:
            return _answer(401, {"error": "unknown ticket"})
        access, refresh = _grant(s, user)
    return _answer(200, {"user": {"id": user}, "token": access, "refreshToken": refresh})


def refresh(req):
    body = _body(req)
    if body is None or not isinstance(body.get("refreshToken"), str):
        return _answer(400, {"error": "bad request"})
    with req.lock:
        s = _state(req)
        user = s["refresh_tokens"].pop(body["refreshToken"], None)
        if user is None:
            return _answer(401, {"error": "unknown refresh token"})
        access, rotated = _grant(s, user)
    return _answer(200, {"token": access, "refreshToken": rotated})


def logout(req):
    body = _body(req)
    if body is None:
        return _answer(400, {"error": "bad request"})
    with req.lock:
        s = _state(req)
        token = body.get("refreshToken")
        user = s["refresh_tokens"].get(token) if isinstance(token, str) else None
        if user is not None:
            if body.get("everywhere") is True:
                for key in ("access_tokens", "refresh_tokens", "tickets", "sessions"):
                    s[key] = {k: v for k, v in s[key].items() if v != user}
            else:
                s["refresh_tokens"].pop(token, None)
    return _answer(200, {"ok": True})


def _same_origin_next(value):
    if not value.startswith("/") or value.startswith("//") or value.startswith("/\\"):
        return "/"
    return value


def session(req):
    target = _same_origin_next(req.query.get("next", "/"))
    headers = {"Location": target, "Content-Type": "text/plain"}
    with req.lock:
        s = _state(req)
        user = s["tickets"].pop(req.query.get("ticket", ""), None)
        if user is not None:
            cookie = _new("session")
            s["sessions"][cookie] = user
            headers["Set-Cookie"] = f"{COOKIE}={cookie}; Path=/; Secure; HttpOnly; SameSite=Lax"
    return 302, headers, "see " + urllib.parse.quote(target, safe="/?&=") + "\n"


def _cookie(req):
    for part in req.headers.get("cookie", "").split(";"):
        name, _, value = part.strip().partition("=")
        if name == COOKIE:
            return value
    return None


def me(req):
    with req.lock:
        user = _state(req)["sessions"].get(_cookie(req) or "")
    if user is None:
        return _answer(401, {"error": "signed out"})
    return _answer(200, {"user": {"id": user}})


ROUTES = {
    ("POST", "/api/sso/ticket"): ticket,
    ("POST", "/api/sso/client-session"): client_session,
    ("POST", "/api/auth/refresh"): refresh,
    ("POST", "/api/auth/logout"): logout,
    ("GET", "/api/sso/session"): session,
    ("GET", "/api/auth/me"): me,
}
