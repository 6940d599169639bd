// The page itself: the first screen while loading, sound after the click,
// the launcher's QUIT back to the first screen, full screen from the keys,
// and a page that loses the focus or is hidden in play pausing the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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
