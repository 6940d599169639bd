// The page around the game: the first screen while the files load, the
// picture fitted to the window, full screen, the settings kept in
// IndexedDB, and the demo options of the address (?playdemo=NAME,
// ?timedemo=NAME, NAME one of the shipped demos in /demos).
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const front = document.getElementById('front');
  const bar = document.getElementById('bar');
  const statusLine = document.getElementById('status');
  const settingsDir = '/home/web_user/.local/share/px719';
  const query = new URLSearchParams(location.search);
  let ready = false;
  let running = false;

  function show(text) {
    statusLine.textContent = text;
  }

  // The canvas as large as the page allows with its shape kept, centred.
  function fit() {
    const canvas = Module.canvas;
    const w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    const scale = Math.min(stage.clientWidth / w, stage.clientHeight / h);
    const cw = Math.floor(w * scale), ch = Math.floor(h * scale);
    const style = canvas.style;
    const want = [cw + 'px', ch + 'px', Math.floor((stage.clientWidth - cw) / 2) + 'px',
      Math.floor((stage.clientHeight - ch) / 2) + 'px'];
    if (style.width !== want[0] || style.height !== want[1] || style.left !== want[2] || style.top !== want[3]) {
      style.width = want[0];
      style.height = want[1];
      style.left = want[2];
      style.top = want[3];
    }
  }

  function fitEveryFrame() {
    if (running) fit();
    requestAnimationFrame(fitEveryFrame);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }

  // A demo named in the address, as the game's command line; [] without one.
  function demoArguments() {
    for (const option of ['playdemo', 'timedemo']) {
      const name = query.get(option);
      if (name === null) continue;
      if (!/^[a-z0-9_]+$/.test(name) || !FS.analyzePath('/demos/' + name + '.dem').exists) {
        console.warn('px719: no shipped demo named ' + JSON.stringify(name));
        return null;
      }
      return ['--' + option, '/demos/' + name + '.dem'];
    }
    return [];
  }

  function start() {
    if (!ready || running) return;
    const args = demoArguments();
    if (args === null) return;
    running = true;
    stage.classList.add('running');
    Module.canvas.focus();
    fit();
    Module.callMain(args);
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    preRun: [() => {
      FS.mkdirTree(settingsDir);
      FS.mount(IDBFS, {}, settingsDir);
      Module.addRunDependency('settings');
      FS.syncfs(true, (err) => {
        if (err) console.warn('px719: no settings from the browser: ' + err);
        Module.removeRunDependency('settings');
      });
    }],
    onRuntimeInitialized: () => {
      ready = true;
      bar.style.width = '100%';
      front.classList.add('ready');
      show('click to start');
      if (query.has('playdemo') || query.has('timedemo')) start();
    },
    // (Fitted once SDL has sized it: a CSS size now would become the next window's size.)
    onCanvasReplaced: (canvas) => canvas.focus(),
    onProgramEnded: () => {
      running = false;
      stage.classList.remove('running');
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      show('click to start');
    },
    pageHidden: false,
  };

  front.addEventListener('click', start);
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    toggleFullscreen();
    e.currentTarget.blur();
    if (running) Module.canvas.focus();
  });
  // Before the game sees them: F11 and Alt+Enter ask the browser for full
  // screen (only a key handler may); the game never gets them.
  window.addEventListener('keydown', (e) => {
    const altEnter = e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter');
    if (e.code !== 'F11' && !altEnter) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat) toggleFullscreen();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (e.code === 'F11' || (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter'))) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);
  // (Focus loss reaches the game through SDL as on the desktop.)
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && running) Module.pageHidden = true;
  });
  stage.addEventListener('contextmenu', (e) => { if (running) e.preventDefault(); });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  window.addEventListener('error', (e) => show('error: ' + e.message));
  requestAnimationFrame(fitEveryFrame);
})();
