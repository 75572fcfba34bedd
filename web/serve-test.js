// web/serve.js under malformed and hostile requests: each is answered with a status
// (400, 404 or 405) and the headers that keep the page to its own files, nothing
// outside the page's folder is sent, and the server keeps serving.
//
//   node --test web/serve-test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
const page = path.join(scratch, 'page');
fs.mkdirSync(path.join(page, 'programs'), { recursive: true });
fs.writeFileSync(path.join(page, 'index.html'), '<!doctype html><title>page</title>\n');
fs.writeFileSync(path.join(page, 'programs', 'index.html'), 'programs\n');
fs.writeFileSync(path.join(page, 'app.js'), 'export {};\n');
fs.writeFileSync(path.join(scratch, 'secret.txt'), 'outside the page\n');
fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(page, 'link.txt'));
execFileSync('mkfifo', [path.join(page, 'fifo.js')]);

let server, port;
test.before(async () => {
  server = spawn(process.execPath, [path.join(__dirname, 'serve.js'), page, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', (status) => reject(new Error(`serve ended with ${status}`)));
  });
  port = Number(new URL(address).port);
});
test.after(() => {
  server.kill('SIGTERM');
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Sends `raw` as it stands and gives the status line's code, the headers and the body.
function send(raw) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(raw));
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('error', reject);
    socket.setTimeout(5000, () => reject(new Error(`no answer to ${JSON.stringify(raw)}`)));
    socket.on('close', () => {
      const [head, ...rest] = text.split('\r\n\r\n');
      const lines = head.split('\r\n');
      const headers = {};
      for (const line of lines.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({ status: Number((lines[0].match(/^HTTP\/1\.1 (\d+)/) || [])[1]), headers, body: rest.join('\r\n\r\n') });
    });
  });
}
const get = (target, method = 'GET') => send(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

test('malformed and hostile targets are answered with a status and serving goes on', async () => {
  const cases = [
    ['/%00', 400], ['/%', 400], ['//', 200], ['/%E0%A4%A', 400], ['/..%2f..%2fetc%2fpasswd', 404],
    ['/../secret.txt', 404], ['/link.txt', 404], ['/fifo.js', 404], ['/nothing', 404], ['/programs/', 200],
    ['/a\\..\\secret.txt', 400], ['*', 400], ['http://127.0.0.1/index.html', 400], ['/index.html?x=%', 200],
  ];
  for (const [target, status] of cases) {
    const reply = await get(target);
    assert.strictEqual(reply.status, status, target);
    assert.ok(!reply.body.includes('outside the page'), target);
  }
  assert.strictEqual((await get('/', 'POST')).status, 405);
  assert.strictEqual((await send('not http at all\r\n\r\n')).status, 400);
  assert.strictEqual((await send('GET / HTTP/1.1\r\nHost: x\r\nBad Header\r\n\r\n')).status, 400);
  const page = await get('/');
  assert.strictEqual(page.status, 200);
  assert.match(page.body, /<title>page<\/title>/);
});

test('every answer carries the security headers', async () => {
  for (const target of ['/', '/app.js', '/nothing', '/%00']) {
    const { headers } = await get(target);
    assert.match(headers['content-security-policy'], /default-src 'self'/, target);
    assert.match(headers['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval'(;|$)/, target);
    assert.strictEqual(headers['x-content-type-options'], 'nosniff', target);
    assert.strictEqual(headers['referrer-policy'], 'no-referrer', target);
  }
  assert.strictEqual((await get('/app.js')).headers['content-type'], 'text/javascript; charset=utf-8');
});
