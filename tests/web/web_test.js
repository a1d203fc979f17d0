// The web build in a real browser: Debian's chromium, headless, with a phone's viewport and
// touch. Starts our server on the web build (and a fresh score database), then: the page loads
// with its progress bar, the menu appears, a tap on Play and on level 1 opens the start popup, a
// level is played to a win through the driver on the page, a reload keeps the progress, and the
// score reaches the server. Writes the screenshots to docs/screenshots/web/ with --screenshots.
//   node tests/web/web_test.js [--screenshots] [--bench]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { chooseTap } = require('./bot');

const root = path.resolve(__dirname, '..', '..');
const webDir = path.join(root, 'build', 'web');
const serverBin = path.join(root, 'build', 'release', 'server', 'tumblecrate-server');
const shots = process.argv.includes('--screenshots') ? path.join(root, 'docs', 'screenshots', 'web') : '';
const bench = process.argv.includes('--bench');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

function fail(why) {
  throw new Error(why);
}

function startServer(dbDir) {
  return new Promise((resolve, reject) => {
    const srv = spawn(serverBin, ['--web', webDir, '--listen', '127.0.0.1:0', '--db', path.join(dbDir, 'scores.db')],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
    let log = '';
    const timer = setTimeout(() => reject(new Error('the server did not start:\n' + log)), 30000);
    const seen = (chunk) => {
      log += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (m) {
        clearTimeout(timer);
        resolve({ srv, port: Number(m[1]), log: () => log });
      }
    };
    srv.stdout.on('data', seen);
    srv.stderr.on('data', seen);
    srv.on('exit', (code) => reject(new Error('the server ended (' + code + '):\n' + log)));
  });
}

async function main() {
  for (const f of [serverBin, path.join(webDir, 'index.html')])
    if (!fs.existsSync(f)) fail(f + ' is missing: run make web first');
  const dbDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tc-web-test-'));
  const server = await startServer(dbDir);
  const url = 'http://127.0.0.1:' + server.port + '/play/';
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  const figures = {};
  try {
    const context = await browser.newContext({
      viewport: { width: 412, height: 915 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    const command = (cmd) => page.evaluate(c => window.tumblecrate.command(c), cmd);
    const must = async (cmd) => {
      const a = await command(cmd);
      if (!a.ok) fail(JSON.stringify(cmd) + ' answered ' + JSON.stringify(a));
      return a;
    };
    const tapObject = async (objectPath) => {
      const at = await page.evaluate(p => window.tumblecrate.where(p), objectPath);
      if (at.x === undefined) fail('no object at ' + objectPath + ' to tap');
      await page.touchscreen.tap(at.x, at.y);
    };
    const waitFor = async (what, test, seconds = 20) => {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        const ui = await command({ cmd: 'ui' });
        if (test(ui)) return ui;
        if (Date.now() > until) fail('waited ' + seconds + ' s for ' + what + '; the screen: ' + JSON.stringify(ui).slice(0, 600));
        await page.waitForTimeout(200);
      }
    };
    // A tap on something still sliding in may miss it, as a player's would: tapped again.
    const tapUntil = async (objectPath, what, test) => {
      for (let attempt = 1; ; attempt++) {
        await tapObject(objectPath);
        try {
          return await waitFor(what, test, 6);
        } catch (e) {
          if (attempt === 3) throw e;
        }
      }
    };
    const shot = async (name) => {
      if (!shots) return;
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, name + '.png') });
    };

    // 1. The page loads: the progress bar moves, the first frame hides it.
    const loadStart = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.tcwFirstFrameMs !== undefined, null, { timeout: 120000 });
    figures.firstFrameMs = Date.now() - loadStart;
    if (!(await page.locator('#loading').isHidden())) fail('the loading screen stays after the first frame');
    if (errors.length) fail('the page threw: ' + errors.join('; '));

    // 2. The menu, then a tap on Play.
    await waitFor('the menu', ui => ui.buttons.some(b => b.name === 'MenuPlayButton'));
    await page.waitForTimeout(800);
    await shot('menu');
    // Turned to landscape and back: the game follows the page's size, centred.
    for (const [w, h] of [[915, 412], [412, 915]]) {
      await page.setViewportSize({ width: w, height: h });
      await page.waitForTimeout(600);
      const at = await page.evaluate(() => window.tumblecrate.where('MenuCanvas/Menu/MenuPlayButton'));
      if (Math.abs(at.x - w / 2) > 2 || !(at.y > 0 && at.y < h)) fail('after a resize to ' + w + 'x' + h + ' Play is at ' + JSON.stringify(at));
    }
    let ui = await tapUntil('MenuCanvas/Menu/MenuPlayButton', 'the map', ui => ui.buttons.some(b => b.name === 'Level 1'));
    // A first visit is greeted with the daily reward: claimed with a tap as a player would.
    ui = await waitFor('the daily reward', ui => ui.buttons.some(b => b.name === 'Claim' && b.interactable), 30);
    await page.waitForTimeout(500);  // the popup grows in before it takes taps
    await tapObject(ui.buttons.find(b => b.name === 'Claim').path);
    await waitFor('the reward to be claimed', ui => ui.buttons.some(b => b.name === 'Claim' && !b.interactable));
    // Then closed with its cross, once the coins have flown.
    for (let i = 0; i < 50; i++) {
      ui = await command({ cmd: 'ui' });
      const close = ui.buttons.find(b => b.path === 'Canvas/DailyLogin/Panel/Close');
      if (!close) break;
      if (close.interactable) await tapObject(close.path);
      await page.waitForTimeout(300);
    }
    // The map's art is drawn while it shows "Loading…"; the map takes taps once that is gone.
    ui = await waitFor('the map to finish loading', ui => !ui.texts.some(t => /Loading/.test(t.text)), 30);
    await page.waitForTimeout(800);
    await shot('map');
    // The first touch started the sound: Web Audio pulls from the game's mixer.
    const audio = await page.evaluate(() => {
      const ctx = window.tumblecrateModule.tcwAudio;
      return ctx ? { state: ctx.state, rate: ctx.sampleRate } : null;
    });
    if (!audio || audio.state !== 'running' || audio.rate !== 48000) fail('no sound after the first touch: ' + JSON.stringify(audio));

    // 3. A tap on level 1 opens its start popup.
    const level1 = ui.buttons.find(b => b.name === 'Level 1');
    ui = await tapUntil(level1.path, 'the start popup of level 1', ui => ui.popups.length > 0);
    await page.waitForTimeout(600);
    await shot('level-start');

    // 4. Level 1 played to a win through the driver on the page.
    await must({ cmd: 'load', level: 1, seed: 11 });
    let state = (await must({ cmd: 'settle', state: true })).state;
    await shot('level');
    const frameStart = Date.now();
    for (let taps = 0; taps < 60 && !/WIN/.test(state.state); taps++) {
      const tap = chooseTap(state);
      if (!tap) fail('no group to tap on ' + JSON.stringify(state).slice(0, 400));
      await must({ cmd: 'tap', i: tap.i, j: tap.j });
      state = (await must({ cmd: 'settle', state: true })).state;
      if (state.moveLeft <= 0 && !/WIN/.test(state.state)) break;
    }
    figures.playMs = Date.now() - frameStart;
    const won = (await must({ cmd: 'state' }));
    console.log('after play:', JSON.stringify({ state: won.state.state, popups: won.state.popups, opened: won.state.openedLevel }));
    if (!(won.state.openedLevel >= 2)) fail('level 1 was not won: ' + JSON.stringify(won.state).slice(0, 500));
    await shot('win');

    // Signed in from the win screen (name typed on the keyboard): the score goes to the server.
    // The house ad a win may bring is seen to its end first.
    for (let i = 0; i < 40; i++) {
      if ((await command({ cmd: 'ad', result: 'finished' })).ok) break;
      await page.waitForTimeout(200);
    }
    await page.waitForTimeout(800);
    ui = await tapUntil('LeaderboardCanvas/NLeaderBoardTopPanel/MainPanel/FacebookLogin/LoginButton', 'the sign-in screen',
                        ui => ui.buttons.some(b => /SignIn.*NameField$/.test(b.path)));
    await page.waitForTimeout(500);
    await tapObject(ui.buttons.find(b => /NameField$/.test(b.path)).path);
    await page.waitForTimeout(200);
    await page.keyboard.type('Web Tester', { delay: 40 });
    await page.waitForTimeout(300);
    await shot('sign-in');
    await tapObject(ui.buttons.find(b => /SignIn.*OkButton$/.test(b.path)).path);
    const posted = /POST \/\S*Score\S* 200/;
    for (let i = 0; i < 100 && !posted.test(server.log()); i++) await page.waitForTimeout(200);
    await page.evaluate(() => window.tumblecrate.save());

    // 5. A reload keeps the progress (the saves live in IndexedDB).
    await page.reload();
    await page.waitForFunction(() => window.tcwFirstFrameMs !== undefined, null, { timeout: 120000 });
    // A second visit starts from the cache: the packed data is not downloaded again.
    const dataGets = (server.log().match(/GET \/play\/tumblecrate\.[0-9a-f]+\.data 200/g) || []).length;
    if (dataGets !== 1) fail('the packed data was downloaded ' + dataGets + ' times for two visits');
    const after = (await must({ cmd: 'player' })).player;
    if (!(after.opened_level >= 2) || !(after.level_statistics || []).length)
      fail('the progress was lost on reload: ' + JSON.stringify(after).slice(0, 300));

    // 6. The score reached the server.
    if (!posted.test(server.log())) fail('no score was posted to the server:\n' + server.log());
    if (errors.length) fail('the page threw: ' + errors.join('; '));

    if (bench) {
      await page.evaluate(() => window.tumblecrate.resetFrameMs());
      await page.waitForTimeout(3000);
      figures.frameMs = await page.evaluate(() => window.tumblecrate.frameMs());
      console.log('FIGURES ' + JSON.stringify(figures));
    }
    // Without WebGL, or without WebAssembly (taken away before the page runs), the page says what
    // is missing instead of starting.
    for (const [flags, word] of [[['--disable-webgl', '--disable-3d-apis'], 'WebGL'], [[], 'WebAssembly']]) {
      const bare = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox', ...flags] });
      try {
        const p = await (await bare.newContext({ viewport: { width: 412, height: 915 } })).newPage();
        if (word === 'WebAssembly') await p.addInitScript(() => { delete window.WebAssembly; });
        await p.goto(url);
        await p.waitForSelector('#problem:not([hidden])', { timeout: 15000 });
        const text = await p.locator('#problem-text').textContent();
        if (!text.includes(word)) fail('without ' + word + ' the page says: ' + text);
      } finally {
        await bare.close();
      }
    }
    console.log('web test: passed (first frame after ' + figures.firstFrameMs + ' ms)');
  } finally {
    await browser.close();
    server.srv.kill('SIGTERM');
    fs.rmSync(dbDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error('web test: FAILED: ' + (e && e.stack || e));
  process.exit(1);
});
