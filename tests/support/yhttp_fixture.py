#!/usr/bin/env python3
"""The tests' HTTP server: python3 yhttp_fixture.py CONFIG.json

Listens on 127.0.0.1 on a port the system picks and prints "yhttp_fixture on 127.0.0.1 port N".
Every raw request line is appended to the log before the reply. The JSON configuration, read
again for every request:

  "log":     file the request lines are appended to (one per line)
  "index":   file served for the query op=getindex
  "updates": {title: file} served for op=getupdate&updatename=title
  "folder":  plain files below it, for any other path
  "tls":     {"certificate": file, "key": file}: speak TLS (read once, at the start)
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
"""
import http.server
import json
import os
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
            name, source = self.route()
            fault = find_fault(config.get("faults", {}), name)
            if "location" in fault:
                self.send_response(302)
                self.send_header("Location", fault["location"])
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
            if fault.get("gate"):
                deadline = time.monotonic() + 60
                while not os.path.exists(fault["gate"]) and time.monotonic() < deadline:
                    time.sleep(0.005)
            if fault.get("stall"):
                time.sleep(fault["stall"])
            if fault.get("close"):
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
            self.send_response(status)
            self.send_header("Content-type", "application/octet-stream")
            if not fault.get("no_length"):
                self.send_header("Content-length", str(len(body) + fault.get("extra_length", 0)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(config_path, encoding="utf-8") as f:
        tls = json.load(f).get("tls")
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls["certificate"], tls["key"])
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
