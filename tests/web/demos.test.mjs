// Every shipped demo played in the page (?timedemo=NAME, all at once, each
// in its own browser profile) ends in the digest stored beside it: the
// browser gives the same state for the same input as Linux and Windows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve, launch, GamePage, requireBuild, root } from './harness.mjs';

const demos = readdirSync(join(root, 'data/demos')).filter((f) => f.endsWith('.dem')).map((f) => f.slice(0, -4));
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

test('each shipped demo ends in its stored digest', async () => {
  assert.ok(demos.length >= 4, `shipped demos: ${demos}`);
  await Promise.all(demos.map(async (name) => {
    const stored = readFileSync(join(root, 'data/demos', name + '.digest'), 'utf8').trim();
    const game = await GamePage.open(browser, `${server.url}?timedemo=${name}`);
    try {
      const line = await game.waitLine(/^timedemo: \d+ frames in [0-9.]+ s, [0-9.]+ fps, digest [0-9a-f]{16}$/, 240000);
      console.log(`${name}: ${line}`);
      assert.equal('digest ' + line.split('digest ')[1], stored, name);
      await game.waitLine(/^timedemo: cpu [0-9.]+ ms per frame$/);
      await game.page.waitForFunction(() => !document.getElementById('stage').classList.contains('running'));
      assert.equal(await game.page.textContent('#result'), line, `${name}: the result on the page`);
      assert.equal(await game.page.isVisible('#result'), true);
      // A click then starts the game, not the demo again.
      await game.start();
      assert.deepEqual(await game.canvasSize(), [480, 360], `${name}: the launcher`);
      assert.deepEqual(game.errors, [], `${name}: no console errors`);
    } finally {
      await game.close();
    }
  }));
});

test('a name that is no shipped demo plays nothing and says so on the page', async () => {
  for (const [option, name] of [['playdemo', '../../etc/passwd'], ['timedemo', 'nonesuch']]) {
    const game = await GamePage.open(browser, `${server.url}?${option}=${encodeURIComponent(name)}`);
    try {
      await game.waitLine(/no shipped demo named/);
      assert.equal(await game.page.evaluate(() => document.getElementById('stage').className), '');
      assert.equal(await game.page.textContent('#result'), `no shipped demo named ${JSON.stringify(name)}`);
      assert.equal(await game.page.isVisible('#result'), true, option);
    } finally {
      await game.close();
    }
  }
});
