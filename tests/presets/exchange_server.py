#!/usr/bin/env python3
"""The preset exchange tests' server: python3 exchange_server.py STATE.json

Listens on 127.0.0.1 on a port the system picks and prints "exchange_server on 127.0.0.1 port N".
It speaks the exchange's wire format over a store of indexed presets. Form posts only:

  id=<kind>&cmd=receive         the stored presets of that kind, each with its "ExchangeIndex",
                                as one presets document: the hexadecimal digits of its zlib data
  id=<kind>&cmd=send&data=<hex> the document the digits' zlib data hold; its presets join the
                                store with the next free index; the reply is "send_reply"

The state file (JSON) is read for every request and written back after a send:

  "store":      {kind: [{"index": n or null, "name": text, "folder": text or "",
                         "xml": the whole "preset" element (optional, else built)}]}
  "send_reply": the reply body to a send (default "OK\\n")
  "plain":      true: the receive reply encodes the document without zlib
  "log_dir":    folder of the log: "requests.txt" gets a line per request, the form's field
                names joined by "&", a space and its "cmd"; "sent<N>.xml" the document of the
                N-th request (from 0) when it was a send
"""
import os
import http.server
import json
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zlib


def preset_element(entry):
    if entry.get("xml"):
        element = ET.fromstring(entry["xml"])
    else:
        element = ET.Element("preset", {"name": entry["name"]})
    if entry.get("index") is not None:
        element.set("ExchangeIndex", str(entry["index"]))
    return element


def receive_document(presets):
    root = ET.Element("presets")
    folders = {}
    for entry in presets:
        parent = root
        if entry.get("folder"):
            parent = folders.get(entry["folder"])
            if parent is None:
                parent = ET.SubElement(root, "Directory", {"Name": entry["folder"]})
                folders[entry["folder"]] = parent
        parent.append(preset_element(entry))
    return (b'<?xml version="1.0" encoding="utf-8"?>' +
            ET.tostring(root, encoding="unicode").encode("utf-8"))


def sent_presets(document):
    """The presets of a sent document with the folder they lie in."""
    found = []

    def walk(element, folder):
        for child in element:
            if child.tag.lower() == "preset":
                found.append((folder, child))
            elif child.tag.lower() == "directory":
                walk(child, child.get("Name"))

    walk(document, None)
    return found


def main():
    state_path = sys.argv[1]

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def reply(self, status, body):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            with open(state_path, encoding="utf-8") as f:
                state = json.load(f)
            length = int(self.headers.get("Content-Length", "0"))
            form = self.rfile.read(length).decode("ascii")
            fields = urllib.parse.parse_qsl(form, keep_blank_values=True)
            values = dict(fields)
            names = [n for n, _ in fields]
            kind = values.get("id", "")
            log_dir = state["log_dir"]
            requests = os.path.join(log_dir, "requests.txt")
            number = 0
            if os.path.exists(requests):
                with open(requests, encoding="utf-8") as f:
                    number = len(f.readlines())
            with open(requests, "a", encoding="utf-8") as f:
                f.write("&".join(names) + " " + values.get("cmd", "") + "\n")
            store = state.setdefault("store", {}).setdefault(kind, [])
            if values.get("cmd") == "receive" and names == ["id", "cmd"]:
                document = receive_document(store)
                if not state.get("plain"):
                    document = zlib.compress(document)
                body = document.hex().upper().encode("ascii")
                status = 200
            elif values.get("cmd") == "send" and names == ["id", "cmd", "data"]:
                data = zlib.decompress(bytes.fromhex(values["data"]))
                with open(os.path.join(log_dir, "sent%d.xml" % number), "wb") as f:
                    f.write(data)
                document = ET.fromstring(data)
                next_index = max([p["index"] for p in store if p.get("index") is not None],
                                 default=-1) + 1
                for folder, preset in sent_presets(document):
                    store.append({"index": next_index, "name": preset.get("name"),
                                  "folder": folder, "xml": ET.tostring(preset, "unicode")})
                    next_index += 1
                body = state.get("send_reply", "OK\n").encode("utf-8")
                status = 200
            else:
                body = b"bad request"
                status = 400
            with open(state_path, "w", encoding="utf-8") as f:
                json.dump(state, f)
            self.reply(status, body)

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print("exchange_server on 127.0.0.1 port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
