// Online play in the page, through px719-server (which serves the page and
// its WebSocket door): a page and a headless desktop game or two pages play
// one game through the server's relay and end in one digest; a join by a
// code no game has is refused with the reason on the page's console.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, GamePage, requireBuild, startGameServer, headlessGame } from './harness.mjs';

// The hosted game ends as a timeout after this many frames on both machines.
const kFrames = 300;
const kResult = /^netplay: (accomplished|failed|timeout|lost) frames=\d+ digest [0-9a-f]+ rollbacks=\d+ resyncs=\d+ path=\w+$/;

// What both machines must agree on (the rollbacks and resyncs are each one's own).
function parsed(line) {
  const [, outcome, frames, digest, path] = /^netplay: (\w+) frames=(\d+) digest (\w+) .* path=(\w+)$/.exec(line);
  return { outcome, frames: Number(frames), digest, path };
}

let server, browser;
before(async () => {
  requireBuild();
  server = await startGameServer();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// One machine of the pairing: hosts (and tells its code) or joins a code,
// then tells its game's result line.
const machines = {
  page: {
    host: async () => {
      const game = await GamePage.open(browser, `${server.url}?host&frames=${kFrames}`);
      await game.page.click('#front');
      const code = (await game.waitLine(/^netplay: code /)).split(' ')[2];
      return { code, result: () => game.waitLine(kResult, 120000), close: () => game.close(), errors: game.errors };
    },
    join: async (code) => {
      const game = await GamePage.open(browser, `${server.url}?join=${code}`);
      await game.page.click('#front');
      return { result: () => game.waitLine(kResult, 120000), close: () => game.close(), errors: game.errors };
    },
  },
  desktop: {
    host: async () => {
      const game = headlessGame(['--server', server.udp, '--host', '--autopilot', '--frames', String(kFrames)]);
      const code = (await game.waitLine(/^netplay: code /)).split(' ')[2];
      return { code, result: () => game.waitLine(kResult, 120000), close: () => game.stop(), errors: [] };
    },
    join: async (code) => {
      const game = headlessGame(['--server', server.udp, '--join', code, '--autopilot']);
      return { result: () => game.waitLine(kResult, 120000), close: () => game.stop(), errors: [] };
    },
  },
};

const pairings = [
  { name: 'a page joins a desktop host by its code', host: 'desktop', guest: 'page' },
  { name: 'a page hosts and a desktop joins by the code the page printed', host: 'page', guest: 'desktop' },
  { name: 'two pages', host: 'page', guest: 'page' },
];

for (const { name, host, guest } of pairings) {
  test(name, async () => {
    const h = await machines[host].host();
    const g = await machines[guest].join(h.code);
    try {
      const [hostLine, guestLine] = (await Promise.all([h.result(), g.result()])).map(parsed);
      assert.deepEqual(hostLine, { outcome: 'timeout', frames: kFrames, digest: hostLine.digest, path: 'relayed' });
      assert.deepEqual(guestLine, hostLine);
      assert.deepEqual([...h.errors, ...g.errors], []);
    } finally {
      await h.close();
      await g.close();
    }
  });
}

test('a join by a code no game has is refused, with the reason on the console', async () => {
  const game = await GamePage.open(browser, `${server.url}?join=KQ7M-X4TP`);
  try {
    await game.page.click('#front');
    assert.equal(await game.waitLine(/^netplay: refused /), 'netplay: refused wrong_code');
  } finally {
    await game.close();
  }
});
