// The page around the game: the first screen while the files load, the
// picture fitted to the window, full screen, the settings and the game in
// progress kept in IndexedDB, the keys the browser keeps, and the demo
// options of the address (?playdemo=NAME, ?timedemo=NAME, NAME one of the
// shipped demos in /demos), and online play through the server that served
// the page: HOST ONLINE and JOIN on the first screen, or the address's
// ?host (with ?frames=N, the hosted games end after N frames) and ?join=CODE.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const front = document.getElementById('front');
  const bar = document.getElementById('bar');
  const statusLine = document.getElementById('status');
  const resultLine = document.getElementById('result');
  const needsKeys = document.getElementById('needs-keys');
  const online = document.getElementById('online');
  const joinCode = document.getElementById('join-code');
  const invite = document.getElementById('invite');
  const settingsDir = '/home/web_user/.local/share/px719';
  const query = new URLSearchParams(location.search);
  let ready = false;
  let running = false;
  let demoOffered = false;  // the address's demo runs once; later starts are the game
  let pointer = null;       // the last pointer position over the page (client pixels)
  let pointerGivenTo = null;  // the canvas whose game window was told where the pointer is
  let keySeen = false;
  let onlineOffered = false;  // the address's ?host or ?join starts the first game only
  let lastError = '';         // the game's last line on stderr, shown when it cannot start

  function show(text) {
    statusLine.textContent = text;
  }

  function showResult(text) {
    resultLine.textContent = text;
    resultLine.hidden = false;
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

  // A window SDL has just made in a fresh canvas knows nothing of the
  // pointer until it moves: it is told where the pointer is at once, so the
  // game's pointer starts under the real one.
  function givePointer() {
    const canvas = Module.canvas;
    const sized = canvas.width !== 300 || canvas.height !== 150;  // SDL has made its window here
    if (!pointer || !sized || pointerGivenTo === canvas) return;
    pointerGivenTo = canvas;
    canvas.dispatchEvent(new MouseEvent('mousemove', { clientX: pointer.x, clientY: pointer.y, bubbles: true }));
  }

  function fitEveryFrame() {
    if (running) {
      fit();
      givePointer();
    }
    requestAnimationFrame(fitEveryFrame);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }

  // A demo named in the address, as the game's command line, the first
  // time; [] without one or later.
  function demoArguments() {
    if (demoOffered) return [];
    demoOffered = true;
    for (const option of ['playdemo', 'timedemo']) {
      const name = query.get(option);
      if (name === null) continue;
      if (!/^[a-z0-9_]+$/.test(name) || !FS.analyzePath('/demos/' + name + '.dem').exists) {
        const said = 'no shipped demo named ' + JSON.stringify(name);
        console.warn('px719: ' + said);
        showResult(said);
        return null;
      }
      return ['--' + option, '/demos/' + name + '.dem'];
    }
    return [];
  }

  // ---------------------------------------------------------------- online

  // The server is the one that served the page (its WebSocket at /ws of the
  // same address): the game's command line names it by the page's host.
  function serverName() {
    return location.host.startsWith('[') ? 'localhost' + (location.port ? ':' + location.port : '') : location.host;
  }

  // An invite code as the game reads it (KQ7M-X4TP; the hyphen may be a
  // space or left out, small letters are fine): anything else the game
  // would take for a host's address.
  const inviteCode = /^[2-9A-HJKMNP-Z]{4}[- ]?[2-9A-HJKMNP-Z]{4}$/i;

  // The game's command line; null, with the reason on the first screen, for
  // a join by something that is no invite code.
  function onlineArguments(mode, code) {
    if (mode === 'host') return ['--server', serverName(), '--host'];
    if (!inviteCode.test(code)) {
      showResult('not an invite code: ' + JSON.stringify(code));
      return null;
    }
    return ['--server', serverName(), '--join', code];
  }

  // The address's ?host or ?join=CODE, the first time; [] without one, null
  // for a join by no code.
  function addressOnline() {
    if (onlineOffered) return [];
    onlineOffered = true;
    if (query.has('join')) return onlineArguments('join', query.get('join'));
    if (query.has('host')) return onlineArguments('host');
    return [];
  }

  // The link a friend follows: the server's join page, or this page's own
  // address with ?join=CODE.
  function showInvite(code, page) {
    let link = page;
    if (!link) {
      const url = new URL(location.href);
      url.search = '?join=' + encodeURIComponent(code);
      url.hash = '';
      link = url.href;
    }
    document.getElementById('invite-code').textContent = code;
    const a = document.getElementById('invite-link');
    a.textContent = link;
    a.href = link;
    invite.hidden = false;
  }

  function copyLink() {
    const link = document.getElementById('invite-link').href;
    if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
    Module.canvas.focus();
  }

  function start(args = undefined) {
    if (!ready || running || args === null) return;
    if (args === undefined) args = addressOnline();
    if (args !== null && args.length === 0) args = demoArguments();
    if (args === null) return;
    running = true;
    invite.hidden = true;
    lastError = '';
    stage.classList.add('running');
    Module.canvas.focus();
    fit();
    // A command line the game refuses (a malformed code) ends it at once.
    if (Module.callMain(args) !== 0) {
      running = false;
      stage.classList.remove('running');
      showResult(lastError || 'the game could not start');
    }
  }

  // ---------------------------------------------------------------- leaving the page

  // The settings directory written to IndexedDB at once, in one transaction
  // issued before this returns: a page that is being closed or reloaded
  // runs no callback any more, so the usual store (which reads IndexedDB
  // first) would never finish.
  function storeNow() {
    const db = IDBFS.dbs[settingsDir];
    if (!db) return;
    const store = Module.settingsStore;
    // A store still running began before these files: it must run again after.
    if (store && store.busy) store.again = true;
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
    const kept = settingsDir + '/save.dat';
    for (const name of FS.readdir(settingsDir)) {
      const path = settingsDir + '/' + name;
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) continue;
      files.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
    }
    if (!FS.analyzePath(kept).exists) files.delete(kept);
    transaction.onerror = (e) => console.warn('px719: the game was not stored in the browser: ' + e.target.error);
    if (transaction.commit) transaction.commit();
  }

  // Closed, reloaded or hidden (the page may never run again): the game in
  // progress is kept as the end of the program keeps it.
  function leave() {
    if (!running || !Module._px_web_page_left) return;
    Module._px_web_page_left();
    storeNow();
  }

  // ---------------------------------------------------------------- keys

  // KeyboardEvent.code to the game's key codes (those of its key tables).
  const keyCodes = (() => {
    const codes = {
      Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, Pause: 19, CapsLock: 20, Escape: 27, Space: 32,
      PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
      PrintScreen: 44, Insert: 45, Delete: 46, MetaLeft: 91, MetaRight: 92, ContextMenu: 93,
      NumpadMultiply: 106, NumpadAdd: 107, NumpadComma: 108, NumpadSubtract: 109, NumpadDecimal: 110,
      NumpadDivide: 111, NumLock: 144, ScrollLock: 145, ShiftLeft: 160, ShiftRight: 161, ControlLeft: 162,
      ControlRight: 163, AltLeft: 164, AltRight: 165, Semicolon: 186, Equal: 187, Comma: 188, Minus: 189,
      Period: 190, Slash: 191, Backquote: 192, BracketLeft: 219, Backslash: 220, BracketRight: 221, Quote: 222,
      IntlBackslash: 226,
    };
    for (let i = 0; i < 26; ++i) codes['Key' + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; ++i) {
      codes['Digit' + i] = 48 + i;
      codes['Numpad' + i] = 96 + i;
    }
    for (let i = 1; i <= 24; ++i) codes['F' + i] = 111 + i;
    return codes;
  })();

  // A key the game does not read now (F5, the R of Ctrl+R, ...) never
  // reaches SDL, which would cancel it: the browser acts on it.
  function gameWantsKey(e) {
    if (!running || !Module._px_web_key_in_use) return false;
    const code = keyCodes[e.code];
    return code !== undefined && Module._px_web_key_in_use(code) !== 0;
  }

  // ---------------------------------------------------------------- a keyboard or a pad

  // Without a fine pointer (a phone or a tablet) a keyboard is unlikely;
  // the note goes once a key is pressed or a pad is connected.
  function updateNeedsKeys() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).some((p) => p) : false;
    const fine = matchMedia('(any-pointer: fine)').matches;
    needsKeys.hidden = keySeen || pads || fine;
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: (text) => {
      console.log(text);
      if (/^timedemo: \d+ frames/.test(text)) showResult(text);
    },
    printErr: (text) => {
      lastError = text;
      console.warn(text);
    },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    preRun: [() => {
      // (The game reads its environment once, as it loads.)
      const frames = query.get('frames');
      if (frames !== null && /^[1-9][0-9]{0,8}$/.test(frames)) ENV.PX719_NET_FRAMES = frames;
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
      online.hidden = false;
      show('click to start');
      if (query.has('playdemo') || query.has('timedemo')) start();
    },
    onOnlineCode: showInvite,
    onOnlinePhase: (phase) => { if (phase !== 0) invite.hidden = true; },
    // (Fitted once SDL has sized it: a CSS size now would become the next window's size.)
    onCanvasReplaced: (canvas) => canvas.focus(),
    onProgramEnded: () => {
      running = false;
      stage.classList.remove('running');
      invite.hidden = true;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      show('click to start');
    },
    pageHidden: false,
    pageShown: false,
  };

  front.addEventListener('click', () => start());
  // The online controls start their own game; a click on them is no click on the first screen.
  online.addEventListener('click', (e) => e.stopPropagation());
  document.getElementById('host-online').addEventListener('click', () => start(onlineArguments('host')));
  online.addEventListener('submit', (e) => {
    e.preventDefault();
    start(onlineArguments('join', joinCode.value.trim()));
  });
  document.getElementById('copy-link').addEventListener('click', copyLink);
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    toggleFullscreen();
    e.currentTarget.blur();
    if (running) Module.canvas.focus();
  });
  // Before the game sees them: F11 and Alt+Enter ask the browser for full
  // screen (only a key handler may); the game never gets them. Keys the
  // game does not read are left to the browser.
  window.addEventListener('keydown', (e) => {
    keySeen = true;
    updateNeedsKeys();
    const altEnter = e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter');
    if (e.code === 'F11' || altEnter) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (running && !gameWantsKey(e)) e.stopImmediatePropagation();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (e.code === 'F11' || (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter'))) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener('mousemove', (e) => { pointer = { x: e.clientX, y: e.clientY }; }, true);
  window.addEventListener('gamepadconnected', updateNeedsKeys);
  window.addEventListener('gamepaddisconnected', updateNeedsKeys);
  // (Focus loss reaches the game through SDL as on the desktop.)
  document.addEventListener('visibilitychange', () => {
    if (!running) return;
    if (!document.hidden) {
      Module.pageShown = true;
      return;
    }
    Module.pageHidden = true;
    leave();
  });
  window.addEventListener('pagehide', leave);
  stage.addEventListener('contextmenu', (e) => { if (running) e.preventDefault(); });
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  document.addEventListener('fullscreenchange', fit);
  window.addEventListener('error', (e) => show('error: ' + e.message));
  updateNeedsKeys();
  requestAnimationFrame(fitEveryFrame);
})();
