// Online play in the page, through px719-server (which serves the page and
// its WebSocket door): a page and a headless desktop game or two pages play
// one game through the server's relay and end in one digest; a join by a
// code no game has is refused with the reason on the page's console; a
// page hidden in the middle of a game (no animation frames) goes on
// answering, so that its partner never loses it; a page that leaves a game
// tells its partner; bad input at the WebSocket door while a page plays is
// refused and harms neither the server nor the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, GamePage, requireBuild, startGameServer, headlessGame } from './harness.mjs';
import { frame, upgrade, closesWithin } from './raw_websocket.mjs';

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
      // The page shows the code and the link to send (the server has no
      // public URL here: the page's own address with ?join=CODE).
      await game.page.waitForSelector('#invite', { state: 'visible' });
      assert.equal(await game.page.textContent('#invite-code'), code);
      assert.equal(await game.page.getAttribute('#invite-link', 'href'), `${server.url}?join=${code}`);
      const result = async () => {
        const line = await game.waitLine(kResult, 120000);
        assert.equal(await game.page.isHidden('#invite'), true, 'the invite is gone once the game runs');
        return line;
      };
      return { code, result, close: () => game.close(), errors: game.errors };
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
      const lines = await Promise.all([h.result(), g.result()]);
      console.log(`${host} host: ${lines[0]}\n${guest} guest: ${lines[1]}`);
      const [hostLine, guestLine] = lines.map(parsed);
      assert.deepEqual(hostLine, { outcome: 'timeout', frames: kFrames, digest: hostLine.digest, path: 'relayed' });
      assert.deepEqual(guestLine, hostLine);
      assert.deepEqual([...h.errors, ...g.errors], []);
    } finally {
      await h.close();
      await g.close();
    }
  });
}

// As a hidden tab: the page's frames stop (whether they come from
// animation frames or timeouts) and the page is told it is hidden; then
// shown again.
async function hide(page) {
  await page.evaluate(() => {
    Browser.mainLoop.pause();
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

async function show(page) {
  await page.evaluate(() => {
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
    Browser.mainLoop.resume();
  });
}

test('a page hidden in a game goes on stepping, and its partner never loses it', async () => {
  const host = await GamePage.open(browser, `${server.url}?host&frames=900`);
  await host.page.click('#front');
  const code = (await host.waitLine(/^netplay: code /)).split(' ')[2];
  const guest = headlessGame(['--server', server.udp, '--join', code, '--autopilot']);
  try {
    await guest.waitLog(/^netplay: first frame of play/);
    await host.frames(60);
    const steps = () => host.page.evaluate(() => Module._px_web_steps());
    const before = await steps();
    await hide(host.page);
    // Longer than a partner's silence before it says the connection is lost.
    await host.page.waitForTimeout(3000);
    assert.ok(await steps() > before + 60, 'the hidden page stepped');
    await show(host.page);
    const lines = [await host.waitLine(kResult, 120000), await guest.waitLine(kResult, 120000)].map(parsed);
    assert.deepEqual(lines[1], lines[0]);
    assert.doesNotMatch(guest.stderr(), /connection lost/);
  } finally {
    guest.stop();
    await host.close();
  }
});

test('a page that leaves in the middle of a game: its partner is told, and the page goes to its main menu', async () => {
  const host = headlessGame(['--server', server.udp, '--host', '--autopilot']);
  const code = (await host.waitLine(/^netplay: code /)).split(' ')[2];
  const guest = await GamePage.open(browser, `${server.url}?join=${code}`);
  try {
    await guest.page.click('#front');
    await host.waitLog(/^netplay: first frame of play/);
    await guest.frames(60);
    // Held across frames, as a player presses it: it leaves the game, and
    // the main menu after it does not take it for a press of its own (quit).
    await guest.press('Escape', 10);
    await host.waitLog(/^px719-headless: the other player left$/, 10000);
    assert.equal(await host.exited, 1);
    await guest.frames(30);
  } finally {
    host.stop();
    await guest.close();
  }
});

// A join the server refuses ends in its line on the console; one by no
// code at all never starts the game, and the first screen says why.
const refusals = [
  {
    name: 'a code no game has', code: 'KQ7M-X4TP',
    check: async (game) => assert.equal(await game.waitLine(/^netplay: refused /), 'netplay: refused wrong_code'),
  },
  {
    name: 'no code', code: 'play.example.org',
    check: async (game) => {
      await game.page.waitForFunction(() => !document.getElementById('result').hidden);
      assert.equal(await game.page.textContent('#result'), 'not an invite code: "play.example.org"');
      assert.equal(await game.page.evaluate(() => document.getElementById('stage').classList.contains('running')),
        false);
    },
  },
];

for (const { name, code, check } of refusals) {
  test(`a join by ${name} is refused`, async () => {
    const game = await GamePage.open(browser, `${server.url}?join=${encodeURIComponent(code)}`);
    try {
      await game.page.click('#front');
      await check(game);
    } finally {
      await game.close();
    }
  });
}

// From 127.0.0.2, so that the per-address limits never touch the page's own
// socket (127.0.0.1). Each row: the upgrade's answer, and for an accepted
// upgrade the frames sent and whether the server closes the socket.
const kStranger = '127.0.0.2';
const kSocketsPerAddress = 8;   // px719-server's default --ws-per-address
const badInput = [
  { name: 'a foreign Origin', origin: 'http://games.example.net', status: 403 },
  { name: 'a message over the datagram limit', send: [frame(2, Buffer.alloc(8000, 0x55))], status: 101, closes: true },
  { name: 'a text message', send: [frame(1, Buffer.from('REGISTER'))], status: 101, closes: true },
  { name: 'an unmasked frame', send: [frame(2, Buffer.alloc(40, 1), { masked: false })], status: 101, closes: true },
  { name: 'a reserved opcode', send: [frame(3, Buffer.alloc(4))], status: 101, closes: true },
  { name: 'a stray datagram from no room', send: [frame(2, Buffer.alloc(40, 7))], status: 101, closes: false },
];

// Waits until the server's figures count `n` WebSockets open.
async function waitForOpenSockets(n) {
  for (let i = 0; i < 100; ++i) {
    const stats = await (await fetch(new URL('stats', server.url))).text();
    if (Number(/^px719_websockets (\d+)$/m.exec(stats)?.[1]) === n) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.fail(`the server never counted ${n} WebSockets open`);
}

test('bad input at the WebSocket door while a page plays: each refused, the game unharmed', async () => {
  const port = Number(new URL(server.url).port);
  const origin = new URL(server.url).origin;
  const host = headlessGame(['--server', server.udp, '--host', '--autopilot', '--frames', '600']);
  const code = (await host.waitLine(/^netplay: code /)).split(' ')[2];
  const guest = await GamePage.open(browser, `${server.url}?join=${code}`);
  try {
    await guest.page.click('#front');
    await host.waitLog(/^netplay: first frame of play/);
    for (const row of badInput) {
      const client = await upgrade(port, { from: kStranger, origin: row.origin ?? origin });
      assert.equal(client.status, row.status, row.name);
      for (const bytes of row.send ?? []) client.socket.write(bytes);
      if (row.status === 101) assert.equal(await closesWithin(client, 2000), row.closes, row.name);
      client.socket.destroy();
      await client.closed;
    }
    // One address holding more sockets than it may: the one too many is
    // refused (once the server has let go of the rows' sockets: only the
    // page's own is open).
    await waitForOpenSockets(1);
    const held = [];
    for (let i = 0; i < kSocketsPerAddress; ++i) held.push(await upgrade(port, { from: kStranger, origin }));
    assert.deepEqual(held.map((c) => c.status), held.map(() => 101));
    const extra = await upgrade(port, { from: kStranger, origin });
    assert.equal(extra.status, 429);
    for (const c of [...held, extra]) c.socket.destroy();

    const lines = [await host.waitLine(kResult, 120000), await guest.waitLine(kResult, 120000)].map(parsed);
    assert.deepEqual(lines[0], { outcome: 'timeout', frames: 600, digest: lines[0].digest, path: 'relayed' });
    assert.deepEqual(lines[1], lines[0]);
    assert.deepEqual(guest.errors, []);
  } finally {
    host.stop();
    await guest.close();
  }
});
