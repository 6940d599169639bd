// Figures of the browser build, printed (not a test): the compressed size of
// a cold page's downloads, the time to the first screen and to the first
// frame of the game, and the frame rate in play on both renderers.
//   node tests/web/bench.mjs   (after scripts/web and tests/web/run.sh --install)
import { readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { serve, launch, GamePage, launcher, requireBuild, dist } from './harness.mjs';

requireBuild();
let raw = 0, packed = 0;
// What a cold page fetches: every file of dist/web but the licences.
for (const file of readdirSync(dist, { withFileTypes: true }).filter((f) => f.isFile()).map((f) => f.name)) {
  const bytes = readFileSync(join(dist, file));
  raw += bytes.length;
  packed += gzipSync(bytes, { level: 9 }).length;
}
console.log(`download: ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzip-compressed`);

const server = await serve();
const browser = await launch({ autoplay: false });
try {
  const game = await GamePage.open(browser, server.url);
  const ready = await game.page.evaluate(() => performance.now());
  const clicked = await game.page.evaluate(() => performance.now());
  await game.start();
  const first = await game.page.evaluate(() => performance.now());
  console.log(`first screen ready ${(ready / 1000).toFixed(2)} s after the page was asked for; ` +
    `launcher's first frame ${((first - clicked) / 1000).toFixed(2)} s after the click`);
  await game.close();

  for (const renderer of ['WEBGL', 'SOFTWARE']) {
    const g = await GamePage.open(browser, server.url);
    await g.start();
    if (renderer === 'SOFTWARE') await g.click(...launcher.changeMode);
    await g.click(...launcher.runGame);
    await g.frames(200);
    await g.press('Enter');
    await g.press('Enter');
    await g.frames(60);
    const [shown, steps] = await g.page.evaluate(async () => {
      const f0 = Module._px_web_frames_shown(), s0 = Module._px_web_steps(), t0 = performance.now();
      await new Promise((r) => setTimeout(r, 10000));
      const seconds = (performance.now() - t0) / 1000;
      return [(Module._px_web_frames_shown() - f0) / seconds, (Module._px_web_steps() - s0) / seconds];
    });
    console.log(`${renderer} in play: ${shown.toFixed(1)} frames shown per second, ${steps.toFixed(1)} game steps per second`);
    await g.close();
  }
} finally {
  await browser.close();
  server.close();
}
