#!/usr/bin/env python3
"""The HTTPS server every local simulator is built on.

A simulator is a `SimServer` subclass that adds routes. The base gives it:

  - a fresh leaf certificate signed at start by one of the private roots of
    pki.py (chosen by name, with the digest of a real peer: the League client's
    interfaces use a version 1 SHA-1 root and sometimes a SHA-1 leaf);
  - a listener on 127.0.0.1, on the given port or an ephemeral one;
  - a record of what arrived, readable from a test on either side of Wine:
    `events.log` (one line per event: "accept C" when a connection arrives,
    "tls C" once its handshake is done, "request C N", "close C")
    and `req-NNNN.http` (the request exactly as parsed: request line, headers,
    blank line, body bytes);
  - switches to misbehave, set per request through the path
    (/_sim/<anything>?status=..&body=..) or ahead of time through the rules
    file (JSON list of rules matched on method and path).

Behaviour keys, the same in a query and in a rule:

  status      reply status (default 200)
  body        reply body as text
  size        reply body of this many bytes instead ("x" repeated)
  type        Content-Type of the reply (default text/plain)
  location    Location header (with status 302 this makes a redirect)
  delay       seconds to wait before sending the status line and headers
  stall       seconds to wait after half of the body has been sent
  trickle     send the body in this many pieces ...
  interval    ... this many seconds apart
  drop        1: close the connection without answering
  cut         send the headers (with the full Content-Length) and only this
              many bytes of the body, then close the connection
  close       1: answer, then close the connection (no keep-alive)
  drop_reused 1: like drop, but only on a connection that already served a
              request (a kept connection the server gives up on)

A raw reply replaces the whole answer with bytes the test wrote, for answers
no well-behaved server would give (characters U+0000 to U+00FF stand for
single bytes):

  raw         the bytes to send after reading the request
  raw_repeat  bytes sent again and again after `raw`, as fast as the client
              takes them, until it goes away or `raw_for` seconds pass
  raw_for     bound of the repetition in seconds (default 30)
  raw_end     how the connection ends after the reply: "close" (the TLS
              close_notify, then the TCP close; the default), "cut" (the TCP
              close alone, as when the connection is lost) or "keep" (stay
              open for the next request)

A whole server can also stall before the TLS handshake of every connection
(option stall_tls=SECONDS), for limits and cancellation during the handshake
(or only some connections: a rule {"stall_tls": SECONDS, "skip": N,
"times": M} lets the next N new connections through, then stalls M of them),
keep every handshake busy and never finish it (option endless_tls=SECONDS:
the client's hello is answered with a ServerHello that never ends, sent one
byte per record as fast as the client takes them, for at most SECONDS, so a
client that looks at its limits only while it waits never sees them), speak
one TLS version only (option tls=1.0, 1.1, 1.2 or 1.3), or present a
certificate of another shape (options digest=sha256|sha1|md5, bits=2048,
eku=serverAuth|none|empty, chain=|ca|ca_no_certsign|pathlen and
validity=valid|expired|future, see pki.py); root=other-root gives a leaf
from a root the program does not trust.

A rule may also hold `method`, `path` (exact, without query; or `prefix`) and
`times` (how many requests it applies to; absent means all). Rules are read
again whenever the file changes; the first matching rule wins.
"""
import base64
import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import pki  # noqa: E402


def default_pki_dir():
    return os.environ.get("QV_PKI_DIR") or os.path.join(HERE, "..", "..", "build", "pki")


def reload_seed(path, stamp, who):
    """Re-reads a JSON seed object when its file changed since `stamp`.

    Returns (seed, stamp). seed is None when nothing changed or the file could
    not be read (the caller keeps what it had); a missing file gives {}.
    """
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return {}, None
    new_stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
    if new_stamp == stamp:
        return None, stamp
    try:
        with open(path, "rb") as f:
            seed = json.loads(f.read().decode("utf-8") or "{}")
    except (OSError, ValueError) as e:
        print("%s: ignoring unreadable seed file: %s" % (who, e), file=sys.stderr)
        return None, stamp
    return (seed if isinstance(seed, dict) else {}), new_stamp


class Behaviour:
    """What to answer, with the switches that make the answer go wrong."""

    def __init__(self, status=200, body=b"", content_type="text/plain; charset=utf-8",
                 headers=None, delay=0.0, stall=0.0, trickle=0, interval=0.0,
                 drop=False, close=False, cut=None, drop_reused=False, raw=None,
                 raw_repeat=b"", raw_for=30.0, raw_end="close"):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = list(headers or [])
        self.delay = delay
        self.stall = stall
        self.trickle = trickle
        self.interval = interval
        self.drop = drop
        self.close = close
        self.cut = cut
        self.drop_reused = drop_reused
        self.raw = raw
        self.raw_repeat = raw_repeat
        self.raw_for = raw_for
        self.raw_end = raw_end

    @classmethod
    def from_switches(cls, sw, base=None):
        """Builds a behaviour from query or rule keys over an optional base answer."""
        b = base or cls()
        get = sw.get
        if get("status") is not None:
            b.status = int(get("status"))
        if get("body") is not None:
            body = get("body")
            b.body = body.encode("utf-8") if isinstance(body, str) else bytes(body)
        if get("size") is not None:
            b.body = b"x" * int(get("size"))
        if get("type") is not None:
            b.content_type = get("type")
        if get("location") is not None:
            b.headers.append(("Location", get("location")))
        b.delay = float(get("delay") or b.delay)
        b.stall = float(get("stall") or b.stall)
        b.trickle = int(get("trickle") or b.trickle)
        b.interval = float(get("interval") or b.interval)
        b.drop = _flag(get("drop")) or b.drop
        b.close = _flag(get("close")) or b.close
        if get("cut") is not None:
            b.cut = int(get("cut"))
        b.drop_reused = _flag(get("drop_reused")) or b.drop_reused
        if get("raw") is not None:
            b.raw = _bytes(get("raw"))
        if get("raw_repeat") is not None:
            b.raw_repeat = _bytes(get("raw_repeat"))
        b.raw_for = float(get("raw_for") or b.raw_for)
        if get("raw_end") is not None:
            if get("raw_end") not in ("close", "cut", "keep"):
                raise ValueError("raw_end must be close, cut or keep")
            b.raw_end = get("raw_end")
        return b


def _bytes(text):
    """A raw reply's text as bytes: one byte per character up to U+00FF."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:
        return text.encode("utf-8")


def _flag(v):
    return v is not None and str(v).lower() not in ("", "0", "false", "no")


class Recorder:
    """Appends what the server sees to files a test can read while it runs."""

    def __init__(self, directory):
        self.directory = directory
        os.makedirs(directory, exist_ok=True)
        self._lock = threading.Lock()
        self._count = 0
        self._conns = 0
        self._events = os.path.join(directory, "events.log")
        open(self._events, "w").close()

    def _event(self, line):
        with open(self._events, "a") as f:
            f.write(line + "\n")
            f.flush()

    def accepted(self):
        with self._lock:
            self._conns += 1
            self._event("accept %d" % self._conns)
            return self._conns

    def secured(self, conn):
        with self._lock:
            self._event("tls %d" % conn)

    def closed(self, conn):
        with self._lock:
            self._event("close %d" % conn)

    def request(self, conn, request_line, headers, body):
        with self._lock:
            self._count += 1
            n = self._count
            name = os.path.join(self.directory, "req-%04d.http" % n)
            with open(name + ".tmp", "wb") as f:
                f.write(request_line.encode("latin-1") + b"\r\n")
                for k, v in headers:
                    f.write(("%s: %s\r\n" % (k, v)).encode("latin-1"))
                f.write(b"\r\n")
                f.write(body)
            os.replace(name + ".tmp", name)
            self._event("request %d %d" % (conn, n))
            return n


class Rules:
    """Misbehaviour set ahead of time by a test, through a JSON file."""

    def __init__(self, path):
        self.path = path
        self._lock = threading.Lock()
        self._stamp = None
        self._rules = []
        self._used = {}

    def match(self, method, path):
        with self._lock:
            self._reload()
            for i, rule in enumerate(self._rules):
                if "stall_tls" in rule:  # a rule for handshakes, not requests
                    continue
                if rule.get("method") and rule["method"].upper() != method:
                    continue
                if "path" in rule and rule["path"] != path:
                    continue
                if "prefix" in rule and not path.startswith(rule["prefix"]):
                    continue
                times = rule.get("times")
                if times is not None and self._used.get(i, 0) >= int(times):
                    continue
                self._used[i] = self._used.get(i, 0) + 1
                return rule
        return None

    def handshake_stall(self):
        """Seconds to sit on a new connection before its TLS handshake (0: none)."""
        with self._lock:
            self._reload()
            for i, rule in enumerate(self._rules):
                if "stall_tls" not in rule:
                    continue
                seen = self._used.get(i, 0)
                skip = int(rule.get("skip", 0))
                times = rule.get("times")
                if times is not None and seen >= skip + int(times):
                    continue
                self._used[i] = seen + 1
                return float(rule["stall_tls"]) if seen >= skip else 0.0
        return 0.0

    def _reload(self):
        try:
            st = os.stat(self.path)
        except FileNotFoundError:
            self._stamp, self._rules, self._used = None, [], {}
            return
        stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
        if stamp == self._stamp:
            return
        self._stamp = stamp
        self._used = {}
        try:
            with open(self.path, "rb") as f:
                rules = json.loads(f.read().decode("utf-8") or "[]")
            self._rules = rules if isinstance(rules, list) else [rules]
        except (OSError, ValueError) as e:
            print("sim: ignoring unreadable rules file %s: %s" % (self.path, e), file=sys.stderr)
            self._rules = []


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuarvelinSim/1"

    def log_message(self, fmt, *args):  # keep test output quiet
        if os.environ.get("QV_SIM_VERBOSE"):
            sys.stderr.write("sim %s: %s\n" % (self.server.sim.name, fmt % args))

    def setup(self):
        super().setup()
        self.conn_id = _current.conn
        self.served = 0  # requests read on this connection so far

    def _any(self):
        sim = self.server.sim
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        sim.recorder.request(self.conn_id, self.requestline, self.headers.items(), body)
        self.served += 1
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        req = Request(self.command, url.path, query, self.headers, body)
        rule = sim.rules.match(self.command, url.path)
        if url.path.startswith("/_sim/"):
            answer = Behaviour.from_switches(query)
        elif rule is not None and any(k in rule for k in ("status", "body", "size", "drop", "raw")):
            answer = Behaviour.from_switches(rule)
            rule = None
        else:
            answer = sim.handle(req)
        if rule is not None:  # delays or a drop layered over the simulator's own answer
            answer = Behaviour.from_switches(rule, answer)
        self._send(answer)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = _any

    def _send(self, b):
        if b.delay:
            time.sleep(b.delay)
        if b.drop or (b.drop_reused and self.served > 1):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if b.raw is not None:
            self._send_raw(b)
            return
        self.send_response(b.status)
        self.send_header("Content-Type", b.content_type)
        for k, v in b.headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(b.body)))
        if b.close or b.cut is not None:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD" or not b.body:
            self.wfile.flush()
            return
        try:
            if b.cut is not None:
                self.wfile.write(b.body[:b.cut])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            elif b.trickle > 1:
                step = max(1, -(-len(b.body) // b.trickle))
                for i in range(0, len(b.body), step):
                    if i:
                        time.sleep(b.interval)
                    self.wfile.write(b.body[i:i + step])
                    self.wfile.flush()
            elif b.stall:
                half = len(b.body) // 2
                self.wfile.write(b.body[:half])
                self.wfile.flush()
                time.sleep(b.stall)
                self.wfile.write(b.body[half:])
            else:
                self.wfile.write(b.body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


    def _send_raw(self, b):
        try:
            self.wfile.write(b.raw)
            self.wfile.flush()
            if b.raw_repeat:
                batch = b.raw_repeat * max(1, 4096 // len(b.raw_repeat))
                end = time.monotonic() + b.raw_for
                while time.monotonic() < end:
                    self.wfile.write(batch)
                    self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True
            return
        if b.raw_end == "keep":
            return
        self.close_connection = True
        if b.raw_end == "cut":
            # Dropping the TLS layer first: the peer sees the TCP close alone.
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        try:
            self.connection.settimeout(5)
            self.connection.unwrap()  # sends close_notify
        except (ssl.SSLError, OSError, ValueError):
            pass


class Request:
    """A parsed request as a simulator's route sees it."""

    def __init__(self, method, path, query, headers, body):
        self.method = method
        self.path = path
        self.query = query
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))


_current = threading.local()  # the connection a server thread is serving


class _TLSServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, sim, address, context):
        self.sim = sim
        self.context = context
        super().__init__(address, _Handler)

    def finish_request(self, request, client_address):
        # The handshake happens in the connection's own thread so that a
        # client that stalls or refuses the certificate never blocks accept().
        recorder = self.sim.recorder
        _current.conn = conn = recorder.accepted()
        request.settimeout(60)
        # The head and the body leave in separate writes; without this, Nagle's
        # rule holds the body until the client's delayed ACK, 40 ms a request.
        try:
            request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        try:
            if self.sim.endless_tls:
                _endless_handshake(request, self.sim.endless_tls)
                return
            stall = self.sim.stall_tls or self.sim.rules.handshake_stall()
            if stall:
                time.sleep(stall)
            try:
                tls = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
            recorder.secured(conn)
            try:
                self.RequestHandlerClass(tls, client_address, self)
            finally:
                try:
                    tls.close()
                except OSError:
                    pass
        finally:
            recorder.closed(conn)

    def handle_error(self, request, client_address):
        # A client that hangs up mid-answer is routine in these tests.
        exc = sys.exc_info()[1]
        if isinstance(exc, (ConnectionError, ssl.SSLError, socket.timeout, OSError)):
            return
        super().handle_error(request, client_address)


# A ServerHello that declares the longest length a handshake message can
# have, then carried one byte per record, as TLS lets a message be split: a
# client's TLS takes every record and asks for the next, for minutes.
_ENDLESS_HEAD = b"\x16\x03\x03\x00\x04" + b"\x02\xff\xff\xff"
_ENDLESS_RECORD = b"\x16\x03\x03\x00\x01" + b"\x03"


def _endless_handshake(sock, bound):
    """Answers a client's hello with the ServerHello above, as fast as the
    client takes it, until the client goes away or `bound` seconds pass."""
    gone = threading.Event()

    def drain():  # whatever the client sends is read and dropped
        while not gone.is_set():
            try:
                if not sock.recv(65536):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        gone.set()

    try:
        first = sock.recv(65536)  # the hello
    except OSError:
        return
    if not first:
        return
    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    chunk = _ENDLESS_RECORD * (65536 // len(_ENDLESS_RECORD))
    end = time.monotonic() + bound
    sock.settimeout(5)
    try:
        sock.sendall(_ENDLESS_HEAD)
        while not gone.is_set() and time.monotonic() < end:
            sock.sendall(chunk)
    except OSError:
        pass
    gone.set()
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


class SimServer:
    """Base of every simulator. Subclasses override `handle`."""

    kind = "base"

    def __init__(self, name=None, root="site-root", cn="rclient",
                 names=("localhost", "127.0.0.1"), digest="sha256", port=0,
                 stall_tls=0, endless_tls=0, tls=None, bits=2048, eku="serverAuth", chain="",
                 validity="valid", pki_dir=None, work_dir=None, **unused):
        if unused:
            raise ValueError("unknown options for %s: %s" % (self.kind, ", ".join(sorted(unused))))
        self.name = name or self.kind
        self.pki_dir = os.path.abspath(pki_dir or default_pki_dir())
        self._own_dir = work_dir is None
        self.work_dir = work_dir or tempfile.mkdtemp(prefix="qv-sim-%s-" % self.name)
        cert, key = pki.issue_server(self.pki_dir, root, os.path.join(self.work_dir, "tls"),
                                     cn=cn, names=tuple(names), digest=digest,
                                     bits=int(bits), eku=eku, chain=chain, validity=validity)
        self.root_pem = os.path.join(self.pki_dir, root + ".pem")
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # Real peers present SHA-1 signed certificates; let OpenSSL load them.
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.load_cert_chain(cert, key)
        if tls is not None:
            versions = {"1.0": "TLSv1", "1.1": "TLSv1_1", "1.2": "TLSv1_2", "1.3": "TLSv1_3"}
            if tls not in versions:
                raise ValueError("tls must be one of %s" % ", ".join(versions))
            with warnings.catch_warnings():  # old versions are the point here
                warnings.simplefilter("ignore", DeprecationWarning)
                ctx.minimum_version = ctx.maximum_version = getattr(ssl.TLSVersion, versions[tls])
        self.recorder = Recorder(os.path.join(self.work_dir, "record"))
        self.rules = Rules(os.path.join(self.work_dir, "rules.json"))
        # Seconds to sit on every new connection before the TLS handshake.
        self.stall_tls = float(stall_tls)
        # Seconds to keep every new connection's handshake busy, never finished.
        self.endless_tls = float(endless_tls)
        self._server = _TLSServer(self, ("127.0.0.1", int(port)), ctx)
        self.port = self._server.server_address[1]
        self.url = "https://127.0.0.1:%d" % self.port
        self._thread = None

    def handle(self, req):
        """The simulator's own answer; the base knows no paths."""
        return Behaviour(status=404, body=b"not found")

    def start(self):
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        kwargs={"poll_interval": 0.1}, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
        if self._thread:
            self._thread.join(timeout=5)
        if self._own_dir:
            import shutil
            shutil.rmtree(self.work_dir, ignore_errors=True)

    def environment(self, label):
        """Variables that tell a test where this simulator is."""
        p = "QV_SIM_%s_" % label.upper().replace("-", "_")
        return {
            p + "URL": self.url,
            p + "PORT": str(self.port),
            p + "RECORD": self.recorder.directory,
            p + "RULES": self.rules.path,
            p + "ROOT": self.root_pem,
        }


def json_answer(value, status=200):
    return Behaviour(status=status, body=json.dumps(value).encode("utf-8"),
                     content_type="application/json; charset=utf-8")


if __name__ == "__main__":
    s = SimServer(port=int(sys.argv[1]) if len(sys.argv) > 1 else 0).start()
    print("READY base %d" % s.port, flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        s.stop()
