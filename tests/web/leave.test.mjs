// Leaving the page keeps the game in progress, as the end of the program
// does on the desktop: a reload or a closed tab, after NEW GAME and play,
// offers CONTINUE GAME at the very view that was left, and a continued
// game, left again, continues from the second leaving, not the first.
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
  browser = await launch();
  work = mkdtempSync(join(tmpdir(), 'px719-web-'));
});
after(async () => {
  await browser?.close();
  server?.close();
  if (work && !process.env.PX_KEEP) rmSync(work, { recursive: true, force: true });
  if (process.env.PX_KEEP) console.log(work);
});

// The share of the view's pixels (the panorama window) that changed.
function viewChange(a, b) {
  const out = execFileSync('/usr/bin/python3', [join(root, 'tests/web/compare_png.py'), a, b, 124, 70, 776, 270],
    { encoding: 'utf8' });
  const [diff, compared] = out.trim().split(' ').map(Number);
  return diff / compared;
}

async function toMainMenu(game) {
  await game.start();
  await game.click(...launcher.runGame);
  await game.frames(200);
}

// The view turned by a held arrow key, then a picture of it once it stands.
async function turnAndShoot(game, file) {
  await game.press('ArrowRight', 150);
  await game.frames(60);
  await game.shot(file);
}

// CONTINUE GAME is the second item of the main menu, greyed out without a game.
async function continueGame(game) {
  await game.press('ArrowDown');
  await game.press('Enter');
  await game.frames(60);
}

const leavings = {
  reload: async (game) => {
    await game.reload();
    return game;
  },
  'closed tab': async (game) => {
    await game.page.close({ runBeforeUnload: true });
    await game.page.waitForEvent('close');
    const next = new GamePage(game.context, await game.context.newPage());
    await next.goto(server.url);
    return next;
  },
};

for (const [how, leave] of Object.entries(leavings)) {
  test(`a game left by a ${how} continues where it was left, twice`, async () => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    let game = await GamePage.open(browser, server.url, { context });
    try {
      const fresh = join(work, `${how}-fresh.png`), first = join(work, `${how}-first.png`);
      const second = join(work, `${how}-second.png`), back = join(work, `${how}-back.png`);
      await toMainMenu(game);
      await game.press('Enter');  // NEW GAME
      await game.press('Enter');  // ONE PLAYER
      await game.frames(60);
      await game.shot(fresh);
      await turnAndShoot(game, first);
      assert.ok(viewChange(fresh, first) > 0.05, 'the view turned');

      game = await leave(game);
      await toMainMenu(game);
      await continueGame(game);
      await game.shot(back);
      assert.ok(viewChange(first, back) < 0.02, 'CONTINUE GAME goes on at the view left');

      await turnAndShoot(game, second);
      assert.ok(viewChange(first, second) > 0.05, 'the view turned again');
      game = await leave(game);
      await toMainMenu(game);
      await continueGame(game);
      await game.shot(back);
      assert.ok(viewChange(second, back) < 0.02, 'the continued game goes on at the second leaving');
      assert.deepEqual(game.errors, [], 'no console errors');
    } finally {
      await context.close();
    }
  });
}
