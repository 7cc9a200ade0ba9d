#!/usr/bin/env python3
"""A small HTTPS server for the network tests, on 127.0.0.1 with a certificate the test made.

usage: https_test_server.py CERT KEY ROUTES
Prints the port it listens on, then serves until killed. ROUTES is a JSON file, read again at every
request so a test can change it between requests:
  { "/path": { "status": 200, "file": "/abs/file" | "body": "text", "headers": {"Location": "..."},
               "stall_after": N,      # send N body bytes, then nothing (the connection stays open)
               "drip_ms": M,          # send the body one byte every M ms
               "no_length": true } }  # no Content-Length: the body ends when the connection closes
Every request is appended to ROUTES + ".log" as "<path> <Accept header>".
"""
import http.server
import json
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(self.server.routes_file + ".log", "a") as log:
            log.write(f"{self.path} {self.headers.get('Accept', '')}\n")
        with open(self.server.routes_file) as f:
            routes = json.load(f)
        route = routes.get(self.path, {"status": 404, "body": "not here"})
        if "file" in route:
            with open(route["file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode()
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if route.get("no_length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if "stall_after" in route:
                self.wfile.write(body[: route["stall_after"]])
                self.wfile.flush()
                time.sleep(3600)
            elif "drip_ms" in route:
                for i in range(len(body)):
                    self.wfile.write(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(route["drip_ms"] / 1000)
            else:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    cert, key, routes = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.routes_file = routes
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
