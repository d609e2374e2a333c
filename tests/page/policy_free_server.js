// A test-only server for dist/ that serves the page WITHOUT its content-security policy: the policy
// lives in index.html's meta tag, so this server rewrites the page it serves. It records every request,
// so a test can see exactly what reached the host. Never serve the real app like this.
"use strict";
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const TYPES = { ".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".svg": "image/svg+xml" };
const POLICY_META = /<meta http-equiv="Content-Security-Policy"[^>]*>\s*/i;

// Resolves to {url, close, requests}; each request is {method, url, headers, body}.
function servePolicyFree(root) {
  const base = path.resolve(root);
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body: Buffer.concat(chunks).toString() });
      const url = new URL(req.url, "http://127.0.0.1");
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith("/")) rel += "index.html";
      const file = path.resolve(base, "." + rel);
      if (!file.startsWith(base + path.sep) || !fs.existsSync(file)) {
        res.writeHead(404, { "content-type": "text/plain" }).end("not found");
        return;
      }
      let body = fs.readFileSync(file);
      if (path.extname(file) === ".html") {
        const text = body.toString("utf8");
        const stripped = text.replace(POLICY_META, "");
        if (rel === "/index.html" && stripped === text) throw new Error("index.html no longer carries its policy in a meta tag");
        body = Buffer.from(stripped);
      }
      res.writeHead(200, { "content-type": TYPES[path.extname(file)] || "application/octet-stream", "cache-control": "no-store" });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

module.exports = { servePolicyFree };
