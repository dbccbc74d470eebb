#!/usr/bin/python3
"""scripts/serve-web as ./run --web starts it, against Python's http.client and raw sockets on
127.0.0.1: the precompressed copy chosen by the q values of Accept-Encoding (q=0 refuses a coding,
"*" stands for the others, a copy older than its file is not sent); a path with a NUL or another
control character answered 400 and the server going on; only regular files inside the served
folder served (a link out of it, to a folder or a file, is not found, nor is a FIFO); a connection
left half-sent closed within its time-out; connections beyond the bound answered 503 while the
bound is taken and served once it is free; a busy port, a port that is no port and a folder that
is none each one line on standard error and exit status 1; and no traceback at any point.

Usage: web_serve.py
"""
import gzip
import http.client
import importlib.machinery
import importlib.util
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-web")
_loader = importlib.machinery.SourceFileLoader("serve_web", SERVE)
serve_web = importlib.util.module_from_spec(importlib.util.spec_from_loader("serve_web", _loader))
_loader.exec_module(serve_web)

PAGE = b"<!doctype html><p>the page</p>\n"
BROTLI = b"stands for index.html in brotli"  # the server sends the copy as it is
SCRIPT = b"console.log('the script');\n"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def folder(tmp):
    """The served folder, and beside it what no request may reach."""
    outside = os.path.join(tmp, "outside")
    os.makedirs(outside)
    with open(os.path.join(outside, "secret.txt"), "wb") as f:
        f.write(b"not to be served\n")
    served = os.path.join(tmp, "page")
    os.makedirs(os.path.join(served, "sub"))
    files = {"index.html": PAGE, "index.html.gz": gzip.compress(PAGE), "index.html.br": BROTLI,
             "app.js": SCRIPT, "app.js.gz": gzip.compress(b"an earlier build's script"), "other.html": PAGE}
    for name, body in files.items():
        with open(os.path.join(served, name), "wb") as f:
            f.write(body)
    now = time.time()
    os.utime(os.path.join(served, "app.js.gz"), (now - 60, now - 60))  # older than app.js
    os.utime(os.path.join(served, "app.js"), (now, now))
    os.symlink("/etc", os.path.join(served, "etc"))
    os.symlink(os.path.join(outside, "secret.txt"), os.path.join(served, "secret.txt"))
    os.symlink(os.path.join(outside, "secret.txt"), os.path.join(served, "other.html.gz"))
    os.symlink("index.html", os.path.join(served, "same.html"))  # a link inside: served
    os.mkfifo(os.path.join(served, "pipe"))
    return served


class Server:
    def __init__(self, directory):
        self.process = subprocess.Popen([SERVE, directory, "0"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        check(found, "serve-web printed %r" % line)
        self.port = int(found.group(1))

    def get(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.request(method, path, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.getheader("Content-Encoding"), reply.read()
        finally:
            connection.close()

    def raw(self, data, wait=10):
        """What the server answers to `data` sent as it is, up to its closing the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=wait) as s:
            s.sendall(data)
            answer = b""
            while True:
                part = s.recv(65536)
                if not part:
                    return answer
                answer += part

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            _, errors = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, errors = self.process.communicate()
        return errors.decode(errors="replace")


def encodings(server):
    cases = [  # Accept-Encoding, path, the Content-Encoding sent, the body sent
        ("gzip, deflate, br", "/index.html", "br", BROTLI),
        ("gzip", "/index.html", "gzip", gzip.compress(PAGE)),
        ("gzip;q=0", "/index.html", None, PAGE),
        ("br;q=0, gzip;q=0", "/index.html", None, PAGE),
        ("br;q=0, gzip", "/index.html", "gzip", gzip.compress(PAGE)),
        ("br;q=0.5, gzip;q=0.8", "/index.html", "gzip", gzip.compress(PAGE)),
        ("br;q=0.001", "/index.html", "br", BROTLI),
        ("GZIP;Q=1", "/index.html", "gzip", gzip.compress(PAGE)),
        ("*", "/index.html", "br", BROTLI),
        ("br;q=0, *", "/index.html", "gzip", gzip.compress(PAGE)),
        ("*;q=0", "/index.html", None, PAGE),
        ("gzip;q=abc", "/index.html", None, PAGE),
        ("identity", "/index.html", None, PAGE),
        ("gzip, br", "/app.js", None, SCRIPT),  # its copies are older than it
        ("gzip", "/other.html", None, PAGE),  # its copy is a link out of the folder
    ]
    for accepted, path, encoding, body in cases:
        status, got_encoding, got = server.get(path, {"Accept-Encoding": accepted})
        check(status == 200 and got_encoding == encoding,
              "%s to %r: %d with Content-Encoding %s, expected %s" % (path, accepted, status, got_encoding, encoding))
        if encoding == "gzip":
            got, body = gzip.decompress(got), gzip.decompress(body)
        check(got == body, "%s to %r: the body is %r" % (path, accepted, got[:60]))


def paths(server):
    cases = [  # path, status
        ("/", 200), ("/index.html", 200), ("/same.html", 200),
        ("/index.html%00", 400), ("/%00", 400), ("/a%0Ab", 400), ("/%1b[31m", 400), ("/%ff", 400),
        ("/etc/passwd", 404), ("/etc/", 404), ("/secret.txt", 404), ("/pipe", 404),
        ("/../outside/secret.txt", 404), ("/sub", 301), ("/sub/", 404), ("/index.html/", 404), ("/none", 404),
    ]
    for path, status in cases:
        got, _, body = server.get(path)
        check(got == status, "%s: %d, expected %d" % (path, got, status))
        check(b"not to be served" not in body, "%s gave the file outside the folder" % path)
    # Bytes no client library sends: a NUL in the request line, and a line that is no request.
    for request in (b"GET /index.html\x00 HTTP/1.0\r\n\r\n", b"GET /\x00/\x01 HTTP/1.1\r\nHost: x\r\n\r\n",
                    b"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n"):
        answer = server.raw(request)
        check(answer.startswith(b"HTTP/1.") and b" 400 " in answer.split(b"\r\n", 1)[0],
              "%r was answered %r" % (request, answer[:80]))
    check(server.get("/index.html")[0] == 200, "the server does not serve after the bad requests")


def idle(server):
    """A request sent by halves, and a connection that sends nothing: closed within the time-out."""
    limit = serve_web.IDLE_SECONDS
    for sent in (b"GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n", b""):
        start = time.monotonic()
        answer = server.raw(sent, wait=limit + 5)
        elapsed = time.monotonic() - start
        check(answer == b"" and limit - 0.5 <= elapsed <= limit + 3,
              "a connection idle after %r was closed after %.1f s with %r (the time-out is %d s)" %
              (sent, elapsed, answer[:40], limit))


def bound(server):
    """Connections beyond the bound are told 503 at once; once the bound is free, served again."""
    held = []
    try:
        for _ in range(serve_web.MAX_CONNECTIONS):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
            s.sendall(b"GET /index.html HTTP/1.1\r\n")  # and no more
            held.append(s)
        time.sleep(0.5)
        start = time.monotonic()
        status, _, _ = server.get("/index.html")
        check(status == 503 and time.monotonic() - start < 2,
              "with %d connections held a request was answered %d" % (len(held), status))
    finally:
        for s in held:
            s.close()
    end = time.monotonic() + 5
    while server.get("/index.html")[0] != 200:
        check(time.monotonic() < end, "the server does not serve after the held connections closed")
        time.sleep(0.1)


def ports(directory):
    busy = socket.socket()
    busy.bind(("127.0.0.1", 0))
    busy.listen(1)
    try:
        cases = [  # arguments, what the one line says
            ([directory, str(busy.getsockname()[1])], "Address already in use"),
            ([directory, "abc"], "'abc' is not a number from 0 to 65535"),
            ([directory, "70000"], "'70000' is not a number from 0 to 65535"),
            ([directory, "-1"], "'-1' is not a number from 0 to 65535"),
            ([os.path.join(directory, "none"), "0"], "is not a folder"),
        ]
        for arguments, said in cases:
            done = subprocess.run([SERVE] + arguments, capture_output=True, timeout=10)
            lines = done.stderr.decode().splitlines()
            check(done.returncode == 1 and len(lines) == 1 and lines[0].startswith("serve-web: ") and
                  said in lines[0] and not done.stdout,
                  "serve-web %s: status %d, standard error %r" % (" ".join(arguments), done.returncode, done.stderr))
    finally:
        busy.close()


def main():
    tmp = tempfile.mkdtemp(prefix="pelorantis-serve-")
    server = None
    try:
        directory = folder(tmp)
        server = Server(directory)
        encodings(server)
        paths(server)
        idle(server)
        bound(server)
        ports(directory)
        errors = server.stop()
        server = None
        check("Traceback" not in errors, "serve-web wrote a traceback:\n" + errors)
    except (Failure, OSError, subprocess.SubprocessError) as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        if server:
            print(server.stop())
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS: serve-web: Accept-Encoding by its q values, 400 for a bad path, only regular files inside the "
          "folder, idle connections closed, connections bounded, a busy or wrong port in one line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
