// A press and its release between two frames of the game still count: a
// click and a tap on the launcher's RUN GAME, and a key in the main menu,
// each dispatched within one task so that no frame can fall between them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, GamePage, launcher, requireBuild, root } from './harness.mjs';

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

// Down and up at a page point of the canvas, in one go.
function quickly(game, kind, [x, y]) {
  return game.page.evaluate(([how, px, py]) => {
    const canvas = document.getElementById('canvas');
    if (how === 'click') {
      const at = { clientX: px, clientY: py, bubbles: true, cancelable: true, button: 0 };
      canvas.dispatchEvent(new MouseEvent('mousemove', at));
      canvas.dispatchEvent(new MouseEvent('mousedown', { ...at, buttons: 1 }));
      canvas.dispatchEvent(new MouseEvent('mouseup', at));
    } else {
      const touch = new Touch({ identifier: 1, target: canvas, clientX: px, clientY: py });
      const at = { bubbles: true, cancelable: true, changedTouches: [touch] };
      canvas.dispatchEvent(new TouchEvent('touchstart', { ...at, touches: [touch], targetTouches: [touch] }));
      canvas.dispatchEvent(new TouchEvent('touchend', { ...at, touches: [], targetTouches: [] }));
    }
  }, [kind, x, y]);
}

for (const kind of ['click', 'tap']) {
  test(`a ${kind} within one frame on RUN GAME opens the game display`, async () => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: kind === 'tap' });
    const game = await GamePage.open(browser, server.url, { context });
    try {
      await game.start();
      await game.frames(10);
      await quickly(game, kind, await game.pagePoint(...launcher.runGame));
      await game.page.waitForFunction(() => Module.canvas.width >= 1024, null, { timeout: 10000 });
    } finally {
      await context.close();
    }
  });
}

// The share of the menu box's pixels that changed between two pictures.
function menuChange(a, b) {
  const out = execFileSync('/usr/bin/python3', [join(root, 'tests/web/compare_png.py'), a, b, 323, 264, 378, 241],
    { encoding: 'utf8' });
  const [diff, compared] = out.trim().split(' ').map(Number);
  return diff / compared;
}

test('a key pressed and released within one frame counts in the main menu', async () => {
  const game = await GamePage.open(browser, server.url);
  const work = mkdtempSync(join(tmpdir(), 'px719-web-'));
  try {
    await game.start();
    await game.click(...launcher.runGame);
    await game.page.mouse.move(5, 5);  // the pointer off the menu's items
    await game.frames(200);
    const menu = join(work, 'menu.png'), next = join(work, 'next.png');
    await game.shot(menu);
    await game.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      for (const type of ['keydown', 'keyup']) {
        const e = new KeyboardEvent(type, { code: 'Enter', key: 'Enter', bubbles: true, cancelable: true });
        Object.defineProperty(e, 'keyCode', { get: () => 13 });
        canvas.dispatchEvent(e);
      }
    });
    await game.frames(30);
    await game.shot(next);
    assert.ok(menuChange(menu, next) > 0.1, 'ENTER on NEW GAME opened the new-game menu');
  } finally {
    await game.close();
    rmSync(work, { recursive: true, force: true });
  }
});
