// Settings in the browser's storage: a fresh profile starts on the defaults
// (no settings files), a setting changed in SETTINGS and the back end chosen
// in the launcher survive a reload, and a store that fails leaves the old
// settings in place.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, GamePage, launcher, requireBuild } from './harness.mjs';

let server, browser;
before(async () => {
  requireBuild();
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const stores = (game) => game.page.evaluate(() => Module.settingsStores || 0);

async function waitStores(game, count) {
  await game.page.waitForFunction((n) => (Module.settingsStores || 0) >= n, count, { timeout: 30000 });
}

// From the launcher: RUN GAME (after CHANGE MODE when asked), then OPTIONS,
// SETTINGS, the first setting switched, and back to the options menu, which
// writes opt.dat.
async function switchFirstSetting(game, { changeMode = false } = {}) {
  await game.start();
  if (changeMode) await game.click(...launcher.changeMode);
  await game.click(...launcher.runGame);
  await game.frames(200);
  for (const key of ['ArrowDown', 'Enter', 'Enter', 'Enter', 'Escape']) await game.press(key);
}

test('a fresh profile has no settings; a change and the renderer survive a reload; a failed store keeps the old', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const game = await GamePage.open(browser, server.url, { context });
  try {
    assert.equal(await game.settingsFile('opt.dat'), null, 'a fresh profile: the defaults');
    assert.equal(await game.settingsFile('api.dat'), null);

    await switchFirstSetting(game, { changeMode: true });
    const opt = await game.settingsFile('opt.dat'), api = await game.settingsFile('api.dat');
    assert.notEqual(opt, null, 'opt.dat written');
    assert.equal(api[4], 1, 'SOFTWARE chosen in api.dat');
    await waitStores(game, 2);

    await game.reload();
    assert.deepEqual(await game.settingsFile('opt.dat'), opt, 'the changed setting is kept');
    assert.deepEqual(await game.settingsFile('api.dat'), api, 'the renderer is kept');

    // Every IndexedDB write fails from now on in this page.
    await game.page.evaluate(() => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    const before = await stores(game);
    await switchFirstSetting(game);
    const changed = await game.settingsFile('opt.dat');
    assert.notDeepEqual(changed, opt, 'the setting switched back in the running game');
    await waitStores(game, before + 1);
    assert.ok(game.lines.some((l) => /settings not stored in the browser/.test(l)), 'the failure is told');
    await game.reload();
    assert.deepEqual(await game.settingsFile('opt.dat'), opt, 'the stored settings are the old ones');
    assert.deepEqual(game.errors, [], 'no console errors');
  } finally {
    await game.close();
  }

  // Another profile does not see them.
  const fresh = await GamePage.open(browser, server.url);
  try {
    assert.equal(await fresh.settingsFile('opt.dat'), null);
  } finally {
    await fresh.close();
  }
});
