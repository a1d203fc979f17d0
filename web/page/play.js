// Starts the game on the page: checks what the browser offers, shows the download's progress,
// reads the saves back from IndexedDB, and wires sound, the back gesture and the driver.
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  function problem(text) {
    loading.hidden = true;
    document.getElementById('problem-text').textContent = text;
    document.getElementById('problem').hidden = false;
  }

  function progress(done, total, label) {
    const pct = total > 0 ? Math.max(0, Math.min(100, Math.round(done * 100 / total))) : 0;
    fill.style.width = pct + '%';
    bar.setAttribute('aria-valuenow', String(pct));
    if (label) status.textContent = label;
  }

  function missing() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return 'This browser does not run WebAssembly. Please open the game in a current Chrome, Firefox, Safari or Edge.';
    const probe = document.createElement('canvas');
    if (!(probe.getContext('webgl2') || probe.getContext('webgl')))
      return 'This browser gives the page no WebGL, which the game draws with. Turn on hardware acceleration, or try another browser.';
    if (typeof SharedArrayBuffer === 'undefined' || !self.crossOriginIsolated)
      return 'This page must be served with cross-origin isolation (the game server does this). Open it from the game server\'s /play/ address.';
    return '';
  }

  const why = missing();
  if (why) {
    problem(why);
    return;
  }

  // Saves live in IndexedDB: read back before the game starts, written back a moment after
  // anything changes and whenever the page is hidden or closed.
  let syncing = false, syncAgain = false;
  function saveToDisk(Module) {
    if (!Module || !Module.FS) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, err => {
      syncing = false;
      if (err) console.warn('Saving to IndexedDB failed', err);
      window.tcwLastSync = Date.now();
      if (syncAgain) {
        syncAgain = false;
        saveToDisk(Module);
      }
    });
  }

  // Sound starts on the first touch (browsers allow it only then), pulled from the game's mixer.
  function startAudio(Module) {
    if (Module.tcwAudio) return;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    let ctx;
    try {
      ctx = new Ctx({sampleRate: 48000, latencyHint: 'interactive'});
    } catch (e) {
      ctx = new Ctx();
    }
    if (ctx.sampleRate !== 48000) {
      ctx.close();
      return;  // the mixer runs at 48 kHz; without it the game stays silent, as without a device
    }
    const frames = 1024;
    const node = ctx.createScriptProcessor(frames, 0, 2);
    const ptr = Module._malloc(frames * 2 * 4);
    node.onaudioprocess = e => {
      Module._tcw_audio(ptr, frames);
      const pcm = Module.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * 2);
      const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
      for (let i = 0; i < frames; i++) {
        l[i] = pcm[2 * i];
        r[i] = pcm[2 * i + 1];
      }
    };
    node.connect(ctx.destination);
    ctx.resume();
    Module.tcwAudio = ctx;
    document.addEventListener('visibilitychange', () => (document.hidden ? ctx.suspend() : ctx.resume()));
  }

  async function loadFonts() {
    const faces = [['fonts/DejaVuSans.ttf', 'normal'], ['fonts/DejaVuSans-Bold.ttf', 'bold']];
    for (const [url, weight] of faces) {
      try {
        const f = new FontFace('TcSans', 'url(' + url + ')', {weight});
        document.fonts.add(await f.load());
      } catch (e) {
        console.warn('Font not loaded: ' + url, e);
      }
    }
  }

  async function start() {
    const manifest = await fetch('manifest.json', {cache: 'no-cache'}).then(r => r.json());
    await loadFonts();
    await new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = manifest['tumblecrate.js'];
      s.onload = resolve;
      s.onerror = () => reject(new Error('the game\'s code could not be downloaded'));
      document.head.appendChild(s);
    });
    const started = performance.now();
    const Module = {
      canvas,
      tcwFontFamily: 'TcSans, sans-serif',
      locateFile: (path) => manifest[path] || path,
      mainScriptUrlOrBlob: manifest['tumblecrate.js'],
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
        if (m) progress(Number(m[1]), Number(m[2]), 'Downloading… ' + Math.round(Number(m[1]) / 1048576) + ' of ' +
                        Math.round(Number(m[2]) / 1048576) + ' MB');
        else if (text) status.textContent = 'Starting…';
      },
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      preRun: [(M) => {
        M.FS.mkdir('/save');
        M.FS.mount(M.IDBFS, {}, '/save');
        M.addRunDependency('saves');
        M.FS.syncfs(true, err => {
          if (err) console.warn('Saves could not be read from IndexedDB', err);
          M.removeRunDependency('saves');
        });
      }],
      tcwFirstFrame: () => {
        window.tcwFirstFrameMs = performance.now() - started;
        progress(1, 1, '');
        loading.hidden = true;
        canvas.focus();
      },
      tcwFailed: (why) => problem('The game could not start: ' + why + '.'),
      tcwTextEntry: (on, x, y, w, h) => {
        const entry = document.getElementById('text-entry');
        if (!on) {
          entry.blur();
          canvas.focus();
          return;
        }
        Object.assign(entry.style, {left: x + 'px', top: y + 'px', width: Math.max(1, w) + 'px', height: Math.max(1, h) + 'px'});
        entry.value = '';
        entry.focus({preventScroll: true});
      },
    };
    const game = await createTumblecrate(Module);
    window.tumblecrateModule = game;

    // The same JSON-lines commands as the headless driver, one object in, one answer out.
    window.tumblecrate = {
      command: (cmd) => {
        const line = typeof cmd === 'string' ? cmd : JSON.stringify(cmd);
        const answer = JSON.parse(game.ccall('tcw_driver', 'string', ['string'], [line]));
        saveToDisk(game);
        return answer;
      },
      save: () => new Promise(resolve => {
        game._tcw_save();
        game.FS.syncfs(false, () => resolve());
      }),
      where: (path) => JSON.parse(game.ccall('tcw_where', 'string', ['string'], [path])),
      frameMs: () => game._tcw_frame_ms(),
      frames: () => game._tcw_frames(),
      resetFrameMs: () => game._tcw_reset_frame_ms(),
    };

    // What the text entry takes goes to the game's focused field; Backspace and Enter arrive as
    // keys (the backend's), so they are not typed here.
    const entry = document.getElementById('text-entry');
    entry.addEventListener('input', (e) => {
      if (e.isComposing) return;
      if (entry.value) game.ccall('tcw_typed', null, ['string'], [entry.value]);
      entry.value = '';
    });
    // A touch on a text field focuses the entry at once (some phones show the keyboard only from
    // within a touch); the game focuses the field itself a frame later.
    canvas.addEventListener('touchend', (e) => {
      const t = e.changedTouches[0];
      if (!t) return;
      const r = canvas.getBoundingClientRect();
      if (game._tcw_text_field_at(t.clientX - r.left, t.clientY - r.top)) entry.focus({preventScroll: true});
    }, {passive: true});
    entry.addEventListener('compositionend', () => {
      if (entry.value) game.ccall('tcw_typed', null, ['string'], [entry.value]);
      entry.value = '';
    });

    setInterval(() => saveToDisk(game), 2000);
    const flush = () => {
      game._tcw_save();
      saveToDisk(game);
    };
    document.addEventListener('visibilitychange', () => document.hidden && flush());
    window.addEventListener('pagehide', flush);

    // The back gesture or key is the game's back key, not a way off the page.
    history.pushState({tumblecrate: true}, '');
    window.addEventListener('popstate', () => {
      game._tcw_back();
      history.pushState({tumblecrate: true}, '');
    });

    for (const ev of ['pointerdown', 'touchend', 'keydown'])
      window.addEventListener(ev, () => startAudio(game), {once: false, passive: true});

    // Full screen in portrait on a phone, once the player first touches the game.
    canvas.addEventListener('touchend', () => {
      const el = document.documentElement;
      if (!document.fullscreenElement && el.requestFullscreen && matchMedia('(pointer: coarse)').matches)
        el.requestFullscreen({navigationUI: 'hide'}).then(() => {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
        }).catch(() => {});
    }, {passive: true});
  }

  start().catch(e => problem('The game could not start: ' + (e && e.message || e) + '. Check the connection and reload.'));
})();
