#!/usr/bin/env python3
"""The tests' HTTP server: python3 yhttp_fixture.py CONFIG.json

Listens on 127.0.0.1 on a port the system picks and prints "yhttp_fixture on 127.0.0.1 port N".
Every raw request line is appended to the log before the reply. The JSON configuration, read
again for every request:

  "log":     file the request lines are appended to (one per line)
  "wire_log": file each request's head is appended to as received, one line per request with
             CR and LF written as \\r and \\n (a POST's body follows its head)
  "index":   file served for the query op=getindex
  "updates": {title: file} served for op=getupdate&updatename=title
  "folder":  plain files below it, for any other path; a POST to any path is read and
             answered with an empty "200" reply
  "tls":     {"certificate": file, "key": file}: speak TLS (read once, at the start);
             with "client_authority": file, require a client certificate that it signed;
             with "maximum_version": "1.2", speak TLS 1.2 at most
  "faults":  {route: fault}; a route is "getindex", "getupdate:title" or a path
             (without its query); a route ending in "*" stands for every route that
             starts with the text before it (an exact route wins, then the longest).
             A fault holds any of:
               "status": n         reply n with a short text body instead
               "redirects": n      a chain of n "302" hops before the reply
               "location": text    a "302" reply to that location instead
               "extra_length": n   a "Content-length" n bytes above the body
               "no_length": true   no "Content-length": the body ends with the connection
               "close": true       close the connection without any reply
               "stall": seconds    wait that long before replying
               "gate": path        wait until that file exists before replying
                                   (60 seconds at most)
               "gate_at": n        with "gate": send the reply's first n bytes (its head
                                   included) before that wait, then the rest
               "trickle": seconds  send the whole reply one byte at a time, that long
                                   between bytes
               "redirect_loop": true  answer every request with a "302" to itself
               "in_clear": text    send text (its code points as bytes) on the connection
                                   as it is, outside TLS on a TLS connection, then close
"""
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse


def find_fault(faults, name):
    if name in faults:
        return faults[name]
    prefixes = [route for route in faults
                if route.endswith("*") and name.startswith(route[:-1])]
    return faults[max(prefixes, key=len)] if prefixes else {}


class RecordingReader:
    """The request's input, keeping every line read (the head as it came over the wire)."""

    def __init__(self, stream):
        self.stream = stream
        self.lines = []

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.lines.append(line)
        return line

    def __getattr__(self, name):
        return getattr(self.stream, name)


def escape_wire(data):
    return data.decode("latin-1").replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def main():
    config_path = sys.argv[1]
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def setup(self):
            # The handshake runs on the request's own thread: a stalled client holds no other.
            if isinstance(self.request, ssl.SSLSocket):
                self.request.do_handshake()
            super().setup()
            self.rfile = RecordingReader(self.rfile)

        def record_wire(self, body=b""):
            if "wire_log" not in self.config:
                return
            with log_lock, open(self.config["wire_log"], "a", encoding="utf-8") as log:
                log.write(escape_wire(b"".join(self.rfile.lines) + body) + "\n")

        def do_POST(self):
            with open(config_path, encoding="utf-8") as f:
                self.config = json.load(f)
            self.record()
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            self.record_wire(body)
            self.send_response(self.config.get("faults", {}).get(self.path, {}).get("status", 200))
            self.send_header("Content-length", "0")
            self.end_headers()

        def record(self):
            if "log" not in self.config:
                return
            with log_lock, open(self.config["log"], "a", encoding="utf-8", errors="replace") as log:
                log.write(self.requestline + "\n")

        def route(self):
            """The route's name and the file it serves (None when there is none)."""
            path, _, query = self.path.partition("?")
            fields = urllib.parse.parse_qs(query, keep_blank_values=True)
            op = fields.get("op", [""])[0]
            if op == "getindex":
                return "getindex", self.config.get("index")
            if op == "getupdate":
                title = fields.get("updatename", [""])[0]
                return "getupdate:" + title, self.config.get("updates", {}).get(title)
            folder = self.config.get("folder")
            name = urllib.parse.unquote(path)
            if folder is None or ".." in name.split("/"):
                return name, None
            return name, os.path.join(folder, name.lstrip("/"))

        def do_GET(self):
            # Read for every request: the tests change it while the server runs.
            with open(config_path, encoding="utf-8") as f:
                config = json.load(f)
            self.config = config
            self.record()
            self.record_wire()
            name, source = self.route()
            fault = find_fault(config.get("faults", {}), name)
            if "location" in fault or fault.get("redirect_loop"):
                self.send_response(302)
                self.send_header("Location", fault.get("location", self.path))
                self.send_header("Content-length", "0")
                self.end_headers()
                return
            hops = fault.get("redirects", 0)
            if hops:
                path, mark, query = self.path.partition("?")
                fields = urllib.parse.parse_qsl(query, keep_blank_values=True)
                hop = int(dict(fields).get("yhop", "0"))
                if hop < hops:
                    rest = [(k, v) for k, v in fields if k != "yhop"] + [("yhop", str(hop + 1))]
                    self.send_response(302)
                    self.send_header("Location", path + "?" + urllib.parse.urlencode(rest))
                    self.send_header("Content-length", "0")
                    self.end_headers()
                    return
            def wait_for_gate():
                deadline = time.monotonic() + 60
                while not os.path.exists(fault["gate"]) and time.monotonic() < deadline:
                    time.sleep(0.005)

            if fault.get("gate") and "gate_at" not in fault:
                wait_for_gate()
            if fault.get("stall"):
                time.sleep(fault["stall"])
            if fault.get("close"):
                self.close_connection = True
                return
            if "in_clear" in fault:
                # The socket's own send: past the TLS layer, straight onto the connection.
                socket.socket.sendall(self.connection, fault["in_clear"].encode("latin-1"))
                self.close_connection = True
                return
            status = fault.get("status", 200)
            body = b"no such file\n"
            if status == 200:
                if source is None or not os.path.isfile(source):
                    status = 404
                else:
                    with open(source, "rb") as f:
                        body = f.read()
            else:
                body = b"fault\n"
            head = "HTTP/1.0 %d %s\r\nContent-type: application/octet-stream\r\n" % (
                status, self.responses.get(status, ("",))[0])
            if not fault.get("no_length"):
                head += "Content-length: %d\r\n" % (len(body) + fault.get("extra_length", 0))
            reply = head.encode("ascii") + b"\r\n" + body
            if fault.get("trickle"):
                try:
                    for i in range(len(reply)):
                        self.wfile.write(reply[i:i + 1])
                        self.wfile.flush()
                        time.sleep(fault["trickle"])
                except OSError:
                    pass  # the client gave up
                return
            if fault.get("gate") and "gate_at" in fault:
                try:
                    self.wfile.write(reply[:fault["gate_at"]])
                    self.wfile.flush()
                    wait_for_gate()
                    self.wfile.write(reply[fault["gate_at"]:])
                except OSError:
                    pass  # the client gave up
                return
            self.wfile.write(reply)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(config_path, encoding="utf-8") as f:
        tls = json.load(f).get("tls")
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls["certificate"], tls["key"])
        if tls.get("client_authority"):
            context.verify_mode = ssl.CERT_REQUIRED
            context.load_verify_locations(tls["client_authority"])
        if tls.get("maximum_version") == "1.2":
            context.maximum_version = ssl.TLSVersion.TLSv1_2
        accept = server.get_request

        def get_request():
            connection, address = accept()
            return context.wrap_socket(connection, server_side=True,
                                       do_handshake_on_connect=False), address

        server.get_request = get_request
    print("yhttp_fixture on 127.0.0.1 port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
