// A static file server for the page, on 127.0.0.1 only: see web/serve. Every request,
// however malformed, is answered with a status, and the server keeps serving: only
// GET and HEAD of a path inside the page's folder that names a regular file there (a
// folder gives its index.html) are answered 200; every answer carries the headers that
// keep the page to its own files.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = fs.realpathSync(path.resolve(process.argv[2]));
const port = Number(process.argv[3] || 0);
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
};
// The page runs its own scripts and WebAssembly modules only, fetches its own files,
// and draws into canvases; it has no inline script, no frame and no form.
const SECURITY = {
  'content-security-policy': [
    "default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'",
    "img-src 'self' data: blob:", "connect-src 'self'", "worker-src 'self'", "object-src 'none'",
    "base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'",
  ].join('; '),
  'x-content-type-options': 'nosniff',
  'referrer-policy': 'no-referrer',
};
if (!fs.existsSync(path.join(root, 'index.html'))) {
  process.stderr.write(`serve: no page in ${root} (build it: web/build)\n`);
  process.exit(1);
}

function answer(response, status, headers = {}, body = '') {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(status, { ...SECURITY, 'content-type': 'text/plain; charset=utf-8', ...headers });
  response.end(body);
}

const REASONS = { 400: 'bad request\n', 404: 'not found\n', 405: 'method not allowed\n', 500: 'server error\n' };
function refuse(response, status) {
  answer(response, status, status === 405 ? { allow: 'GET, HEAD' } : {}, REASONS[status]);
}

// The page file a request's target names, or the status that answers it: the target
// must be a path from '/', percent-decodable, with no NUL and no '..' segment.
function targetFile(target) {
  if (typeof target !== 'string' || !target.startsWith('/'))
    return 400;
  let decoded;
  try {
    decoded = decodeURIComponent(target.split(/[?#]/, 1)[0]);
  } catch {
    return 400;
  }
  if (decoded.includes('\0') || decoded.includes('\\'))
    return 400;
  const segments = decoded.split('/').filter((segment) => segment !== '' && segment !== '.');
  if (segments.includes('..'))
    return 404;
  return path.join(root, ...segments);
}

// The file's real path, if it is a regular file inside the folder (a folder gives its
// index.html); else null.
function regularFile(file) {
  try {
    let real = fs.realpathSync(file);
    if (fs.statSync(real).isDirectory())
      real = fs.realpathSync(path.join(real, 'index.html'));
    if (real !== root && !real.startsWith(root + path.sep))
      return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}

const server = http.createServer((request, response) => {
  try {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      refuse(response, 405);
      return;
    }
    const file = targetFile(request.url);
    if (typeof file === 'number') {
      refuse(response, file);
      return;
    }
    const real = regularFile(file);
    if (!real) {
      refuse(response, 404);
      return;
    }
    fs.readFile(real, (error, bytes) => {
      if (error) {
        refuse(response, 404);
        return;
      }
      answer(response, 200, { 'content-type': TYPES[path.extname(real)] || 'application/octet-stream',
        'cache-control': 'no-cache' }, request.method === 'HEAD' ? '' : bytes);
    });
  } catch {
    refuse(response, 500);
  }
});
// A request that is not HTTP at all gets its 400 and the connection closes.
server.on('clientError', (error, socket) => {
  if (socket.writable)
    socket.end('HTTP/1.1 400 Bad Request\r\nconnection: close\r\ncontent-length: 0\r\n\r\n');
  else
    socket.destroy();
});
server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
});
for (const signal of ['SIGINT', 'SIGTERM'])
  process.on(signal, () => process.exit(0));
