// The whole way into play on both renderers, as a player goes: the first
// screen, the launcher (CHANGE MODE for SOFTWARE), RUN GAME, the loading
// screen, NEW GAME and ONE PLAYER; then a held arrow key turns the view, the
// HUD matches the headless driver's picture of the same moment, and the frame
// rate over ten seconds of play is measured (printed, not asserted: a loaded
// machine would make any floor flaky).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launch, GamePage, launcher, requireBuild, root } from './harness.mjs';

// The play screen's lower panel (crew, portrait, score) without the
// bio-trace's whole box, which moves every frame.
const lowerPanel = [0, 360, 1024, 408];
const bioTrace = [328, 458, 76, 204];
const kLoadingFrames = 200;  // launcher close to the main menu, with room to spare
const kSettleFrames = 120;   // the play screen two seconds in

let server, browser, work;
before(async () => {
  requireBuild();
  server = await serve();
  browser = await launch();
  work = mkdtempSync(join(tmpdir(), 'px719-web-'));
  if (process.env.PX_KEEP) console.log('pictures in ' + work);
});
after(async () => {
  await browser?.close();
  server?.close();
  if (work && !process.env.PX_KEEP) rmSync(work, { recursive: true, force: true });
});

function headlessPlayShot(file) {
  const script = `frame 5\npress 13\nframe 5\npress 13\nframe ${kSettleFrames}\nscreenshot ${file}\n`;
  execFileSync(process.env.PX_HEADLESS_BIN, ['-'], { cwd: work, input: script, env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
}

function differing(a, b, region, leaveOut) {
  const out = execFileSync('/usr/bin/python3', [join(root, 'tests/web/compare_png.py'), a, b, ...region, ...leaveOut],
    { encoding: 'utf8' });
  const [diff, compared] = out.trim().split(' ').map(Number);
  return { diff, compared };
}

// The share of the view's pixels (the panorama window) that changed.
function viewChange(a, b) {
  const { diff, compared } = differing(a, b, [124, 70, 776, 270], [0, 0, 0, 0]);
  return diff / compared;
}

for (const renderer of (process.env.PX_RENDERERS || 'WEBGL,SOFTWARE').split(',')) {
  test(`play on ${renderer}`, async () => {
    const game = await GamePage.open(browser, server.url);
    if (process.env.PX_DEBUG) game.page.on('console', (m) => console.log('page:', m.text()));
    try {
      await game.start();
      assert.deepEqual(await game.canvasSize(), [480, 360], 'the launcher first');
      if (renderer === 'SOFTWARE') await game.click(...launcher.changeMode);
      await game.click(...launcher.runGame);
      await game.frames(kLoadingFrames);
      assert.deepEqual(await game.canvasSize(), [1024, 768], 'the game display');
      const webgl = await game.page.evaluate(() => Module.canvas.getContext('2d') === null);
      assert.equal(webgl, renderer === 'WEBGL', 'the canvas draws through the chosen renderer');

      await game.press('Enter');  // NEW GAME
      await game.press('Enter');  // ONE PLAYER
      await game.frames(kSettleFrames);
      const page = join(work, `${renderer}_play.png`), headless = join(work, 'headless_play.png');
      await game.shot(page);
      headlessPlayShot(headless);
      const { diff, compared } = differing(page, headless, lowerPanel, bioTrace);
      assert.ok(diff * 1000 <= compared, `${diff} of ${compared} HUD pixels differ from the headless driver's`);

      // An arrow key held across frames moves the aim (down, 0.1 s, up);
      // held on, it turns the view. Standing still, the view stays.
      const still = join(work, `${renderer}_still.png`), aimed = join(work, `${renderer}_aimed.png`);
      const turned = join(work, `${renderer}_turned.png`);
      await game.frames(6);
      await game.shot(still);
      const calm = viewChange(page, still);
      await game.page.keyboard.down('ArrowLeft');
      await game.page.waitForTimeout(100);
      await game.page.keyboard.up('ArrowLeft');
      await game.frames(3);
      await game.shot(aimed);
      const aim = viewChange(still, aimed);
      await game.page.keyboard.down('ArrowLeft');
      await game.page.waitForTimeout(1500);
      await game.page.keyboard.up('ArrowLeft');
      await game.frames(3);
      await game.shot(turned);
      const turn = viewChange(aimed, turned);
      assert.ok(calm < 0.001, `standing still, ${calm} of the view changed`);
      assert.ok(aim > 0.002, `a 0.1 s hold changed only ${aim} of the view`);
      assert.ok(turn > 0.1, `a 1.5 s hold changed only ${turn} of the view`);

      // No game key may scroll the page or move the focus: the browser's
      // default action is prevented for each (seen after the game's handler).
      await game.page.evaluate(() => {
        window.pxKeysLetThrough = [];
        window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.pxKeysLetThrough.push(e.code); });
      });
      const keys = ['ArrowDown', 'ArrowUp', 'Space', 'Tab', 'Backslash', 'ControlLeft', 'ControlRight', 'ShiftLeft',
        'ShiftRight', 'PageDown', 'End'];
      for (const key of keys) await game.press(key, 2);
      const pageState = await game.page.evaluate(() => [window.pxKeysLetThrough, document.activeElement?.id]);
      assert.deepEqual(pageState, [[], 'canvas'], 'game keys leave the page where it is');

      const measured = await game.page.evaluate(async () => {
        const f0 = Module._px_web_frames_shown(), s0 = Module._px_web_steps(), t0 = performance.now();
        await new Promise((r) => setTimeout(r, 10000));
        const seconds = (performance.now() - t0) / 1000;
        return [(Module._px_web_frames_shown() - f0) / seconds, (Module._px_web_steps() - s0) / seconds];
      });
      console.log(`fps ${renderer}: ${measured[0].toFixed(1)} frames shown per second, ${measured[1].toFixed(1)} steps per second`);
      assert.ok(measured[1] > 0, 'the game runs');
      assert.deepEqual(game.errors, [], 'no console errors');
    } finally {
      await game.close();
    }
  });
}
