// The web build's figures for `make bench`, as markdown rows: the download (compressed, as the
// server sends it), the time to the first drawn frame in headless chromium (a first visit and a
// second one from the cache), and the frame time of a heavy level in the browser against the
// native program playing the same frames in the same run.
//   node tests/web/web_bench.js
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { chromium } = require('playwright-core');
const { chooseTap } = require('./bot');

const root = path.resolve(__dirname, '..', '..');
const webDir = path.join(root, 'build', 'web');
const serverBin = path.join(root, 'build', 'release', 'server', 'tumblecrate-server');
const gameBin = path.join(root, 'build', 'release', 'game', 'app', 'tumblecrate');
const level = { cmd: 'load', level: 100, seed: 5 };
const kTaps = 15;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function startServer(dbDir) {
  return new Promise((resolve, reject) => {
    const srv = spawn(serverBin, ['--web', webDir, '--listen', '127.0.0.1:0', '--db', path.join(dbDir, 'b.db')]);
    let log = '';
    const seen = (c) => {
      log += c;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (m) resolve({ srv, port: Number(m[1]) });
    };
    srv.stdout.on('data', seen);
    srv.stderr.on('data', seen);
    srv.on('exit', (code) => reject(new Error('server ended ' + code + ': ' + log)));
  });
}

function servedBytes(port, file, gzip) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/play/' + file, headers: gzip ? { 'Accept-Encoding': 'gzip' } : {} },
             (res) => {
               let n = 0;
               res.on('data', (c) => (n += c.length));
               res.on('end', () => resolve(n));
             }).on('error', reject);
  });
}

// Level 100 played for kTaps taps through a driver (a function from a command to its answer):
// milliseconds of the whole play per game frame it ran.
async function playHeavyLevel(send) {
  let frames = 0;
  const t0 = process.hrtime.bigint();
  let state = (await send(level)).state;
  for (let i = 0; i < kTaps; i++) {
    const settle = await send({ cmd: 'settle', state: true });
    frames += Math.round(settle.seconds * 60);
    state = settle.state;
    if (!/WAITING_USER_SWAP/.test(state.state)) break;
    const tap = chooseTap(state);
    if (!tap) break;
    await send({ cmd: 'tap', i: tap.i, j: tap.j });
    frames += 2;
  }
  return { ms: Number(process.hrtime.bigint() - t0) / 1e6 / Math.max(1, frames), frames };
}

// The native program's driver, one line out and one line back.
function nativeDriver() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tc-web-bench-'));
  const p = spawn(gameBin, ['--headless', '--driver', '--data-dir', data], { stdio: ['pipe', 'pipe', 'ignore'] });
  let buf = '';
  const waiting = [];
  p.stdout.on('data', (c) => {
    buf += c;
    let nl;
    while ((nl = buf.indexOf('\n')) >= 0) {
      const line = buf.slice(0, nl);
      buf = buf.slice(nl + 1);
      const w = waiting.shift();
      if (w) w(JSON.parse(line));
    }
  });
  return {
    send: (cmd) => new Promise((resolve) => {
      waiting.push(resolve);
      p.stdin.write(JSON.stringify(cmd) + '\n');
    }),
    close: () => {
      p.stdin.end('{"cmd":"quit"}\n');
      fs.rmSync(data, { recursive: true, force: true });
    },
  };
}

async function main() {
  const dbDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tc-web-bench-db-'));
  const server = await startServer(dbDir);
  const url = 'http://127.0.0.1:' + server.port + '/play/';
  const rows = [];
  try {
    const manifest = JSON.parse(fs.readFileSync(path.join(webDir, 'manifest.json'), 'utf8'));
    const files = ['index.html', 'play.js', 'play.css', 'manifest.json', 'fonts/DejaVuSans.ttf',
                   'fonts/DejaVuSans-Bold.ttf', 'icon.png', ...Object.values(manifest)];
    let gz = 0, raw = 0, wasmGz = 0, wasmRaw = 0;
    for (const f of files) {
      const g = await servedBytes(server.port, f, true), r = await servedBytes(server.port, f, false);
      gz += g;
      raw += r;
      if (/\.(wasm|js)$/.test(f) && f.startsWith('tumblecrate.')) {
        wasmGz += g;
        wasmRaw += r;
      }
    }
    const mb = (n) => (n / 1048576).toFixed(1) + ' MB';
    rows.push(['web download, everything a first visit fetches (gzip as served)', mb(gz), 'uncompressed: ' + mb(raw),
               (gz / raw).toFixed(2), '-', '-']);
    rows.push(['web download, the code alone (module and loader, gzip)', mb(wasmGz), 'uncompressed: ' + mb(wasmRaw),
               (wasmGz / wasmRaw).toFixed(2), '-', '-']);

    const browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    const cold = [], warm = [];
    let page;
    for (let i = 0; i < 3; i++) {
      const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2,
                                                 isMobile: true, hasTouch: true });
      page = await context.newPage();
      for (const list of [cold, warm]) {
        const t0 = Date.now();
        if (list === cold) await page.goto(url);
        else await page.reload();
        await page.waitForFunction(() => window.tcwFirstFrameMs !== undefined, null, { timeout: 120000 });
        list.push(Date.now() - t0);
      }
      if (i < 2) await context.close();
    }
    rows.push(['web: page opened to its first drawn frame, headless chromium (median of 3)', median(cold) + ' ms',
               'second visit, from the cache: ' + median(warm) + ' ms', (median(cold) / median(warm)).toFixed(2), '-', '-']);

    // The same play of the same level, in the page's module and in the native program.
    const web = await playHeavyLevel((c) => page.evaluate((cmd) => window.tumblecrate.command(cmd), c));
    const native = nativeDriver();
    const nat = await playHeavyLevel(native.send);
    native.close();
    rows.push(['web: level 100 played (' + kTaps + ' taps, ' + web.frames + ' frames) through the driver, per frame',
               web.ms.toFixed(3) + ' ms', 'native headless, same play (' + nat.frames + ' frames): ' + nat.ms.toFixed(3) + ' ms',
               (web.ms / nat.ms).toFixed(2), '-', '-']);
    // And drawn, as a player sees it: engine and WebGL (software in this browser) per shown frame.
    await page.evaluate(() => window.tumblecrate.resetFrameMs());
    await page.waitForTimeout(3000);
    const drawn = await page.evaluate(() => window.tumblecrate.frameMs());
    rows.push(['web: level 100 drawn at 824 x 1830 (frame work, WebGL on the CPU here)', drawn.toFixed(2) + ' ms',
               'a 60 Hz frame: 16.7 ms', (drawn / 16.7).toFixed(2), '-', '-']);
    await browser.close();
  } finally {
    server.srv.kill('SIGTERM');
    fs.rmSync(dbDir, { recursive: true, force: true });
  }
  for (const r of rows) console.log('| ' + r.join(' | ') + ' |');
}

main().catch((e) => {
  console.error('web bench: ' + (e && e.stack || e));
  process.exit(1);
});
