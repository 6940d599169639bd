// The page itself: the first screen while loading, sound after the click,
// the launcher's QUIT back to the first screen, full screen from the keys,
// a page that loses the focus or is hidden in play pausing the game, the
// picture fitted to phone-sized screens either way up, the keys the browser
// keeps, and the game's pointer under the real one from the first frame.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { serve, launch, GamePage, launcher, requireBuild, root } from './harness.mjs';

let server, browser, work;
before(async () => {
  requireBuild();
  server = await serve();
  // Sound only after a gesture, as for a visitor.
  browser = await launch({ autoplay: false });
  work = mkdtempSync(join(tmpdir(), 'px719-web-'));
});
after(async () => {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The share of a region's pixels (the view unless given) that changed.
function changedShare(a, b, region = [124, 70, 776, 270]) {
  const out = execFileSync('/usr/bin/python3', [join(root, 'tests/web/compare_png.py'), a, b, ...region],
    { encoding: 'utf8' });
  const [diff, compared] = out.trim().split(' ').map(Number);
  return diff / compared;
}

async function intoPlay(game) {
  await game.start();
  await game.click(...launcher.runGame);
  await game.frames(200);
  await game.press('Enter');
  await game.press('Enter');
  await game.frames(60);
}

test('first screen, sound after the click, QUIT back to the first screen', async () => {
  const game = await GamePage.open(browser, server.url);
  if (process.env.PX_DEBUG) game.page.on('console', (m) => console.log('page:', m.text()));
  try {
    const first = await game.page.evaluate(() => ({
      title: document.getElementById('title').complete && document.getElementById('title').naturalWidth,
      status: document.getElementById('status').textContent,
      icon: document.querySelector('link[rel=icon]').href,
      running: document.getElementById('stage').classList.contains('running'),
    }));
    assert.deepEqual(first, { title: 333, status: 'click to start', icon: server.url + 'favicon.png', running: false });
    const icon = await game.page.request.get(server.url + 'favicon.png');
    assert.equal(icon.headers()['content-type'], 'image/png');
    const licence = await game.page.request.get(server.url + await game.page.getAttribute('#licence', 'href'));
    assert.equal(await licence.text(), readFileSync(join(root, 'LICENSE'), 'utf8'), 'the game\'s licence');
    // The full-screen button's symbol is drawn by the page, not taken from a font.
    const button = await game.page.evaluate(() => {
      const b = document.getElementById('fullscreen'), svg = b.querySelector('svg');
      const box = svg && svg.getBoundingClientRect();
      return { text: b.textContent.trim(), svg: box ? [box.width, box.height] : null };
    });
    assert.deepEqual(button, { text: '', svg: [20, 20] });
    assert.equal(await game.page.isHidden('#needs-keys'), true, 'a desktop has a keyboard');

    await game.start();
    assert.deepEqual(await game.canvasSize(), [480, 360], 'the launcher');
    const audio = await game.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    assert.equal(audio, 'running', 'the audio context runs after the click');

    await game.click(...launcher.quit, { settle: false });
    await game.page.waitForFunction(() => !document.getElementById('stage').classList.contains('running'));
    assert.equal(await game.page.textContent('#status'), 'click to start');
    // And the game starts again from there.
    await game.start();
    assert.deepEqual(await game.canvasSize(), [480, 360], 'the launcher again');
    assert.deepEqual(game.errors, [], 'no console errors');
  } finally {
    await game.close();
  }
});

test('after play on WEBGL, QUIT in the main menu and a new start bring the launcher back', async () => {
  const game = await GamePage.open(browser, server.url);
  try {
    await intoPlay(game);
    for (const key of ['Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown']) await game.press(key);
    await game.page.keyboard.down('Enter');
    await game.page.waitForFunction(() => !document.getElementById('stage').classList.contains('running'));
    await game.page.keyboard.up('Enter');
    await game.start();
    assert.deepEqual(await game.canvasSize(), [480, 360], 'the launcher again');
    const frames = await game.framesShown();
    await game.frames(10);
    assert.ok((await game.framesShown()) >= frames + 10);
    assert.deepEqual(game.errors, [], 'no console errors');
  } finally {
    await game.close();
  }
});

test('F11 and Alt+Enter ask for full screen; F12 shows the frame rate', async () => {
  const game = await GamePage.open(browser, server.url);
  try {
    await intoPlay(game);
    const plain = join(work, 'plain.png'), overlay = join(work, 'overlay.png');
    const corner = [16, 16, 120, 40];  // where the frame rate is written
    await game.shot(plain);
    await game.press('F12');
    await game.frames(5);
    await game.shot(overlay);
    assert.ok(changedShare(plain, overlay, corner) > 0.02, 'F12 wrote the frame rate');
    await game.press('F12');
    const fullscreen = () => game.page.evaluate(() => document.fullscreenElement?.id ?? null);
    await game.press('F11');
    await game.page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal(await fullscreen(), 'stage');
    await game.press('F11');
    await game.page.waitForFunction(() => document.fullscreenElement === null);
    const altEnter = async () => {
      await game.page.keyboard.down('Alt');
      await game.press('Enter');
      await game.page.keyboard.up('Alt');
    };
    await altEnter();
    await game.page.waitForFunction(() => document.fullscreenElement !== null);
    await altEnter();
    await game.page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(await game.canvasSize(), [1024, 768]);
    assert.deepEqual(game.errors, [], 'no console errors');
  } finally {
    await game.close();
  }
});

test('losing the focus or hiding the page in play opens the status panel', async () => {
  const game = await GamePage.open(browser, server.url);
  try {
    await intoPlay(game);
    const play = join(work, 'play.png'), blurred = join(work, 'blurred.png'), back = join(work, 'back.png');
    const hidden = join(work, 'hidden.png');
    await game.shot(play);
    await game.page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await game.frames(90);
    await game.shot(blurred);
    assert.ok(changedShare(play, blurred) > 0.05, 'the panel opened over the view after focus loss');
    await game.press('Enter');  // closes the panel
    await game.frames(90);
    await game.shot(back);
    assert.ok(changedShare(play, back) < 0.01, 'ENTER closed the panel');

    await game.page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    });
    await game.frames(90);
    await game.shot(hidden);
    assert.ok(changedShare(back, hidden) > 0.05, 'the panel opened after the page was hidden');
    assert.deepEqual(game.errors, [], 'no console errors');
  } finally {
    await game.close();
  }
});

// The canvas's box on the page.
async function canvasBox(game) {
  const b = await game.page.locator('#canvas').boundingBox();
  return [b.x, b.y, b.width, b.height].map(Math.round);
}

test('on a phone either way up the picture keeps its shape and fills the screen; the page asks for a keyboard', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const game = await GamePage.open(browser, server.url, { context });
  try {
    assert.equal(await game.page.isVisible('#needs-keys'), true, 'no keyboard is likely on a phone');
    await game.start();
    await game.click(...launcher.runGame);
    await game.page.waitForFunction(() => Module.canvas.width >= 1024, null, { timeout: 30000 });
    await game.frames(5);
    const [w, h] = await game.canvasSize();
    assert.equal(w * 3, h * 4, `the game's frame shape, ${w} x ${h}`);
    // Upright, turned, and upright again: the whole width or height, centred.
    const screens = [[390, 844, [0, 276, 390, 293]], [844, 390, [162, 0, 520, 390]], [390, 844, [0, 276, 390, 293]]];
    for (const [sw, sh, want] of screens) {
      await game.page.setViewportSize({ width: sw, height: sh });
      await game.frames(5);
      const got = await canvasBox(game);
      assert.ok(got.every((v, i) => Math.abs(v - want[i]) <= 1), `${sw} x ${sh}: ${got}, not ${want}`);
    }
    await game.page.keyboard.press('Shift');
    assert.equal(await game.page.isHidden('#needs-keys'), true, 'a key pressed: there is a keyboard');
  } finally {
    await game.close();
  }
});

test('keys the game does not read (F5, Ctrl+R) are left to the browser; its own keys are not', async () => {
  const game = await GamePage.open(browser, server.url);
  try {
    await intoPlay(game);
    // (Dispatched to the page: Playwright's key presses never reach the
    // browser's own shortcuts. dispatchEvent says whether anyone cancelled it.)
    const keys = [['F5'], ['KeyR', true], ['F12'], ['ArrowUp'], ['KeyA'], ['Enter']];
    const got = {};
    for (const [code, ctrl = false] of keys) {
      const cancelled = await game.page.evaluate(([c, withCtrl]) => {
        const canvas = document.getElementById('canvas');
        const kept = canvas.dispatchEvent(new KeyboardEvent('keydown', { code: c, key: c, ctrlKey: withCtrl, bubbles: true, cancelable: true }));
        canvas.dispatchEvent(new KeyboardEvent('keyup', { code: c, key: c, bubbles: true }));
        return !kept;
      }, [code, ctrl]);
      got[(ctrl ? 'Ctrl+' : '') + code] = cancelled;
    }
    assert.deepEqual(got, { F5: false, 'Ctrl+KeyR': false, F12: true, ArrowUp: true, KeyA: true, Enter: true });
  } finally {
    await game.close();
  }
});

// (A page taller than the game's shape: the fresh canvas lies elsewhere than
// the fitted one, so a position taken before the fit is wrong.)
test("after RUN GAME the game's pointer is under the real one before the mouse moves", async () => {
  const game = await GamePage.open(browser, server.url, { viewport: { width: 1280, height: 1024 } });
  try {
    await game.start();
    await game.click(...launcher.runGame);  // and the pointer stays there, over NEW GAME
    await game.frames(200);
    const still = join(work, 'pointer-still.png'), moved = join(work, 'pointer-moved.png');
    await game.shot(still);
    const [x, y] = await game.pagePoint(512, 292);
    await game.page.mouse.move(x + 10, y + 10);
    await game.frames(3);
    await game.page.mouse.move(x, y);
    await game.frames(10);
    await game.shot(moved);
    // The pictures are 1280 x 960. NEW GAME's row, which pulses under the
    // pointer, is left out; a pointer drawn elsewhere, or another item lit
    // under it, differs.
    const out = execFileSync('/usr/bin/python3', [join(root, 'tests/web/compare_png.py'), still, moved,
      0, 0, 1280, 960, 404, 330, 472, 70], { encoding: 'utf8' });
    const differing = Number(out.split(' ')[0]);
    assert.ok(differing < 20, `${differing} pixels differ: the pointer was drawn elsewhere first`);
  } finally {
    await game.close();
  }
});
