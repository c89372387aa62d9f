#!/usr/bin/env python3
"""Serves the page's folder (build/web/site) on 127.0.0.1 as a good static web server would:
HTTP/1.1 (a browser keeps an HTTP/1.0 answer's validators to itself), gzip for every file that
shrinks (the module, the script, the pictures and sounds), an ETag and a Last-Modified on each,
and "no-cache" so that every load asks whether a file changed and an unchanged one costs a 304
with no body.
    python3 scripts/serve_web.py [--port N] [--directory DIR]
"""
import argparse
import email.utils
import functools
import gzip
import hashlib
import http.server
import os
import sys

COMPRESSED = {".html", ".js", ".wasm", ".bmp", ".bin", ".png", ".wav", ".txt", ".json", ".css", ".svg", ".webmanifest"}
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".webmanifest": "application/manifest+json"}


class Handler(http.server.SimpleHTTPRequestHandler):
    """Files with ETag, no-cache and gzip; anything else (a folder, a missing file) as usual."""

    protocol_version = "HTTP/1.1"  # every answer has its length, so the connection is kept
    cache = {}  # path -> (mtime, size, etag, body, gzipped body)

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1]) or super().guess_type(path)

    def entry(self, path):
        st = os.stat(path)
        cached = self.cache.get(path)
        if cached and cached[0] == st.st_mtime_ns and cached[1] == st.st_size:
            return cached
        with open(path, "rb") as f:
            body = f.read()
        etag = '"' + hashlib.sha1(body).hexdigest()[:20] + '"'
        packed = None
        if os.path.splitext(path)[1] in COMPRESSED:
            packed = gzip.compress(body, 9, mtime=0)
            if len(packed) >= len(body):
                packed = None
        cached = (st.st_mtime_ns, st.st_size, etag, body, packed)
        self.cache[path] = cached
        return cached

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        mtime, _, etag, body, packed = self.entry(path)
        modified = email.utils.formatdate(mtime / 1e9, usegmt=True)
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", modified)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return None
        zipped = packed is not None and "gzip" in self.headers.get("Accept-Encoding", "")
        data = packed if zipped else body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        self.body = data
        return self

    # send_head returns self for a file: copyfile writes the prepared body.
    def read(self, *_):
        data, self.body = getattr(self, "body", b""), b""
        return data

    def close(self):
        pass

    def copyfile(self, source, outputfile):
        if source is self:
            outputfile.write(self.read())
        else:
            super().copyfile(source, outputfile)


def server(directory, port):
    handler = functools.partial(Handler, directory=directory)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--directory", default="build/web/site")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.directory, "index.html")):
        sys.exit(f"serve_web.py: no page in {a.directory} (build it with ./play --web)")
    httpd = server(a.directory, a.port)
    print(f"Skirmish is at http://127.0.0.1:{httpd.server_address[1]}/ (Ctrl+C stops the server)", flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
