#!/usr/bin/python3
"""The fake Ravlo platform: one HTTPS server (optionally also plain HTTP) answering
for every platform host, since the test's /etc/hosts points them all at 127.0.0.1.

Routes live in the modules routes_*.py beside this file. Each defines

    ROUTES = {("GET", "/app/velquin"): handler, ...}

A path ending in "*" matches by prefix (the longest prefix wins); an exact path
always wins over a prefix. handler(req) returns (status, headers, body) where
body is bytes (str is encoded as UTF-8). req has

    .method .path .query (dict of str; the first value of a repeated key)
    .raw_query .headers (dict, lower-case keys) .host (Host without port)
    .port (the port it came in on) .scheme ("https" or "http") .body (bytes) .json() .state

.state is one dict shared by all requests; POST /__control merges into it.
The state lock is req.lock, for handlers that read-modify-write the state.

A handler asks for a fault by raising:

    Stall(seconds, response=None)  sleep, then answer with response (a handler
                                   result tuple) or, without one, close the
                                   connection with no answer
    Reset()                        abort the connection with a TCP reset

The same faults can be set from outside, per route, without touching a handler:
state["faults"] = {"POST /api/auth/refresh": {"stall": 5}} (or {"reset": true},
or {"status": 503, "body": "..."}, or {"stall": 2, "status": 200, ...}); a fault
with "times": N applies to the next N requests only.

Built-in endpoints (never recorded as requests):
    POST /__control   JSON object merged into the state; answers the new state
    POST /__reset     forget the state, the requests and the reports (a new scenario)
    GET  /__requests  JSON list of every recorded request
    POST /__report    a page's report: its JSON body is appended to the reports
    GET  /__reports   JSON list of the reports
POST /__report is recorded as a request too, so a test can see its Origin.

Start: fake_platform.py --host 127.0.0.1 --port P --cert C --key K
       [--http-port P2] [--also-https-port P3 ...] [--state-dir D]
Prints "http PORT" (with --http-port) and then "listening PORT" when ready;
port 0 picks a free port. With --state-dir, D/state.json (if present) is the
initial state, and requests and reports are also appended to D/requests.jsonl
and D/reports.jsonl as they arrive (one JSON object a line).
"""

import argparse
import base64
import glob
import http.server
import importlib.util
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse


class Stall(Exception):
    """Sleep `seconds`, then send `response` or, without one, hang up unanswered."""

    def __init__(self, seconds, response=None):
        super().__init__(f"stall {seconds}s")
        self.seconds = float(seconds)
        self.response = response


class Reset(Exception):
    """Abort the connection with a TCP reset instead of answering."""


class Request:
    def __init__(self, handler, platform, body):
        parts = urllib.parse.urlsplit(handler.path)
        self.method = handler.command
        self.path = parts.path
        self.raw_query = parts.query
        self.query = {}
        for key, value in urllib.parse.parse_qsl(parts.query, keep_blank_values=True):
            self.query.setdefault(key, value)
        self.headers = {}
        for key, value in handler.headers.items():
            key = key.lower()
            self.headers[key] = self.headers[key] + ", " + value if key in self.headers else value
        host = self.headers.get("host", "")
        self.host = host.rsplit(":", 1)[0] if host and not host.endswith("]") else host
        self.scheme = handler.server.scheme
        self.port = handler.server.server_address[1]
        self.body = body
        self.state = platform.state
        self.lock = platform.lock

    def json(self):
        """The body decoded as JSON; ValueError on a body that is not JSON."""
        return json.loads(self.body.decode("utf-8"))

    def record(self):
        try:
            text = self.body.decode("utf-8")
            body = {"body": text}
        except UnicodeDecodeError:
            body = {"body_b64": base64.b64encode(self.body).decode("ascii")}
        return {
            "time": time.time(),
            "scheme": self.scheme,
            "method": self.method,
            "host": self.host,
            "port": self.port,
            "path": self.path,
            "query": self.query,
            "raw_query": self.raw_query,
            "headers": self.headers,
            **body,
        }


def load_routes(directory):
    """Every routes_*.py module beside the core, merged; a route defined twice is an error."""
    routes = {}
    for path in sorted(glob.glob(os.path.join(directory, "routes_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        spec = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(spec)
        sys.modules[name] = module
        spec.loader.exec_module(module)
        for key, handler in getattr(module, "ROUTES", {}).items():
            if not (isinstance(key, tuple) and len(key) == 2 and callable(handler)):
                raise SystemExit(f"fake_platform: {name}: bad route {key!r}")
            if key in routes:
                raise SystemExit(f"fake_platform: {name}: route {key!r} defined twice")
            routes[key] = handler
    return routes


class Platform:
    def __init__(self, routes, state_dir=None):
        self.routes = routes
        self.state_dir = state_dir
        self.lock = threading.RLock()
        self.state = {}
        self.requests = []
        self.reports = []
        if state_dir:
            initial = os.path.join(state_dir, "state.json")
            if os.path.exists(initial):
                with open(initial, encoding="utf-8") as f:
                    self.state.update(json.load(f))

    def find_route(self, method, path):
        handler = self.routes.get((method, path))
        if handler:
            return handler
        best = None
        for (m, pattern), candidate in self.routes.items():
            if m == method and pattern.endswith("*") and path.startswith(pattern[:-1]):
                if best is None or len(pattern) > len(best[0]):
                    best = (pattern, candidate)
        return best[1] if best else None

    def append(self, kind, entry):
        with self.lock:
            getattr(self, kind).append(entry)
            if self.state_dir:
                with open(os.path.join(self.state_dir, kind + ".jsonl"), "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")

    def take_fault(self, method, path):
        with self.lock:
            faults = self.state.get("faults") or {}
            fault = faults.get(f"{method} {path}")
            if not isinstance(fault, dict):
                return None
            if "times" in fault:
                if fault["times"] <= 0:
                    return None
                fault["times"] -= 1
            return dict(fault)


def json_answer(status, value):
    return status, {"Content-Type": "application/json"}, json.dumps(value).encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RavloFake/1"

    def log_message(self, fmt, *args):
        sys.stderr.write("fake_platform: %s %s\n" % (self.address_string(), fmt % args))

    def do_GET(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def do_PUT(self):
        self.serve()

    def do_DELETE(self):
        self.serve()

    def do_PATCH(self):
        self.serve()

    def do_OPTIONS(self):
        self.serve()

    def do_HEAD(self):
        self.serve()

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(chunks)
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def serve(self):
        platform = self.server.platform
        try:
            req = Request(self, platform, self.read_body())
        except (ValueError, OSError) as e:
            self.answer((400, {"Content-Type": "text/plain"}, f"bad request: {e}".encode()))
            return
        builtin = self.builtin(req)
        if builtin is not None:
            self.answer(builtin)
            return
        platform.append("requests", req.record())
        try:
            fault = platform.take_fault(req.method, req.path)
            if fault:
                self.apply_fault(fault)
                if "status" not in fault:
                    return
                body = fault.get("body", "")
                self.answer((int(fault["status"]), fault.get("headers", {}), body))
                return
            handler = platform.find_route(req.method, req.path)
            if handler is None:
                self.answer((404, {"Content-Type": "text/plain"}, b"no route\n"))
                return
            self.answer(handler(req))
        except Stall as stall:
            time.sleep(stall.seconds)
            if stall.response is None:
                self.close_connection = True
                return
            self.answer(stall.response)
        except Reset:
            self.reset()
        except (ConnectionError, ssl.SSLError, TimeoutError):
            # The client went away (often on purpose, after a stall); nobody is left to answer.
            self.close_connection = True
        except Exception as e:  # a broken handler answers 500, the server lives on
            sys.stderr.write(f"fake_platform: handler for {req.method} {req.path} failed: {e!r}\n")
            self.answer((500, {"Content-Type": "text/plain"}, f"handler failed: {e!r}\n".encode()))

    def apply_fault(self, fault):
        if fault.get("stall"):
            time.sleep(float(fault["stall"]))
        if fault.get("reset"):
            raise Reset()
        if "status" not in fault:
            self.close_connection = True

    def builtin(self, req):
        platform = self.server.platform
        key = (req.method, req.path)
        if key == ("POST", "/__control"):
            try:
                change = req.json()
            except ValueError as e:
                return json_answer(400, {"error": f"control body is not JSON: {e}"})
            if not isinstance(change, dict):
                return json_answer(400, {"error": "control body must be a JSON object"})
            with platform.lock:
                platform.state.update(change)
                return json_answer(200, platform.state)
        if key == ("POST", "/__reset"):
            with platform.lock:
                platform.state.clear()
                platform.requests.clear()
                platform.reports.clear()
            return json_answer(200, {})
        if key == ("GET", "/__requests"):
            with platform.lock:
                return json_answer(200, platform.requests)
        if key == ("GET", "/__reports"):
            with platform.lock:
                return json_answer(200, platform.reports)
        if key == ("POST", "/__report"):
            platform.append("requests", req.record())
            try:
                report = req.json()
            except ValueError:
                report = {"unparsed": req.body.decode("utf-8", "replace")}
            platform.append("reports", report)
            return 204, {}, b""
        return None

    def answer(self, result):
        status, headers, body = result
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        names = {k.lower() for k in headers}
        for name, value in headers.items():
            self.send_header(name, value)
        if "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        if "cache-control" not in names:
            self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def reset(self):
        self.close_connection = True
        try:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            # Closing the raw socket (not a TLS shutdown) is what makes the peer see a reset.
            socket.socket.close(self.connection)
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, platform, scheme, tls=None):
        self.platform = platform
        self.scheme = scheme
        self.tls = tls
        super().__init__(address, Handler)

    def get_request(self):
        sock, addr = super().get_request()
        if self.tls is None:
            return sock, addr
        # The handshake happens in the request thread, so one silent client cannot stall the rest.
        return self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr

    def finish_request(self, request, client_address):
        if self.tls is not None:
            request.settimeout(30)
            try:
                request.do_handshake()
            except (ssl.SSLError, OSError) as e:
                sys.stderr.write(f"fake_platform: TLS handshake from {client_address[0]} failed: {e}\n")
                return
            request.settimeout(None)
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        err = sys.exc_info()[1]
        if isinstance(err, (ConnectionError, ssl.SSLError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="fake Ravlo platform for tests")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--http-port", type=int)
    parser.add_argument("--also-https-port", type=int, action="append", default=[],
                        help="one more https port with the same routes and state (repeatable)")
    parser.add_argument("--state-dir")
    args = parser.parse_args()

    # Route modules import this file as "fake_platform" for Stall and Reset; let them get this copy.
    sys.modules.setdefault("fake_platform", sys.modules[__name__])
    routes = load_routes(os.path.dirname(os.path.abspath(__file__)))
    platform = Platform(routes, args.state_dir)

    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(args.cert, args.key)
    tls.set_alpn_protocols(["http/1.1"])

    servers = []
    if args.http_port is not None:
        plain = Server((args.host, args.http_port), platform, "http")
        servers.append(plain)
        print(f"http {plain.server_address[1]}", flush=True)
    for port in args.also_https_port:
        servers.append(Server((args.host, port), platform, "https", tls))
    secure = Server((args.host, args.port), platform, "https", tls)
    servers.append(secure)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"listening {secure.server_address[1]}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
