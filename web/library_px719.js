// The game's calls into its page (web/px719.js holds the page's side).
mergeInto(LibraryManager.library, {
  // SDL's audio back end needs these, which Debian's emscripten leaves out.
  px_web_replace_canvas__deps: ['$autoResumeAudioContext', '$dynCall'],
  px_web_replace_canvas: function () {
    // A new element without the old one's CSS size, which SDL would take
    // for a size the page imposes on the next window.
    var old = Module['canvas'];
    var canvas = document.createElement('canvas');
    canvas.id = old.id;
    canvas.tabIndex = old.tabIndex;
    old.parentNode.replaceChild(canvas, old);
    Module['canvas'] = canvas;
    if (Module['onCanvasReplaced']) Module['onCanvasReplaced'](canvas);
  },
  px_web_take_page_hidden: function () {
    var hidden = Module['pageHidden'] ? 1 : 0;
    Module['pageHidden'] = false;
    return hidden;
  },
  px_web_take_page_shown: function () {
    var shown = Module['pageShown'] ? 1 : 0;
    Module['pageShown'] = false;
    return shown;
  },
  // One IndexedDB transaction at a time; a write during one is stored after
  // it. A failed store leaves IndexedDB as it was (the transaction aborts).
  px_web_store_settings: function () {
    var store = Module['settingsStore'] || (Module['settingsStore'] = { busy: false, again: false });
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    FS.syncfs(false, function (err) {
      store.busy = false;
      if (err) console.warn('px719: settings not stored in the browser: ' + err);
      Module['settingsStores'] = (Module['settingsStores'] || 0) + 1;
      if (Module['onSettingsStored']) Module['onSettingsStored'](!err);
      if (store.again) {
        store.again = false;
        _px_web_store_settings();
      }
    });
  },
  // The host's invite code once the server gave it, and the server's join
  // page for it ("" when the server has none: the page offers its own address).
  px_web_online_code: function (code, page) {
    if (Module['onOnlineCode']) Module['onOnlineCode'](UTF8ToString(code), UTF8ToString(page));
  },
  // The online game's phase: 0 connecting, 1 online, 2 a closing message, 3 offline.
  px_web_online_phase: function (phase) {
    if (Module['onOnlinePhase']) Module['onOnlinePhase'](phase);
  },
  // The next run's launcher needs a canvas without the last window's context.
  px_web_program_ended__deps: ['px_web_replace_canvas'],
  px_web_program_ended: function () {
    _px_web_replace_canvas();
    if (Module['onProgramEnded']) Module['onProgramEnded']();
  },
});
