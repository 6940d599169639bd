// Corrections (rollbacks) per minute of a browser guest against a desktop
// host 40 ms away each way, printed (not a test). Root only: the bench makes
// two network namespaces of its own, "far" (px719-server and a headless
// desktop host) and "near" (chromium), joined by px719-linkemu's two TAP
// devices carrying every frame 40 ms late each way, and removes them at the
// end, also when it fails or is interrupted. The machine's own interfaces,
// routes and rules are never touched. Chromium runs in its namespace through
// a wrapper script given to Playwright (which talks to it over a pipe).
//   node tests/web/netns_bench.mjs [--games G] [--frames N] [--delay MS]
// G games (default 3) of N frames (default 3600, a minute), each against a
// new headless host playing by its autopilot; the page holds the arrow keys
// in turn, as a player aims. Prints each game's outcome lines, then the
// guest's and the host's rollbacks per minute of play. (The headless host
// is unpaced: it runs as far ahead of the page as the rollback window lets
// it, so its own count is a worst case.)
import { execFileSync } from 'node:child_process';
import { chmodSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { requireBuild } from './harness.mjs';
import { bin, requirePrograms, Program, startServer, startHost, parseOutcome, outcomeLine, spread, argument }
  from './online_harness.mjs';

const frames = argument('frames', 3600);
const games = argument('games', 3);
const delayMs = argument('delay', 40);
const framesPerMinute = 3600;
const farIp = '192.0.2.1', nearIp = '192.0.2.2';
const prefix = `pxw${process.pid}`;
const far = `${prefix}far`, near = `${prefix}near`;
const wrapper = join(tmpdir(), `${prefix}-chromium`);
const dev = 'pxlink0';

if (process.getuid() !== 0) {
  console.log('browser online bench: skipped (network namespaces need root)');
  process.exit(0);
}
requireBuild();
requirePrograms('server', 'headless', 'linkemu');

function ip(...args) {
  execFileSync('ip', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

function namespaces() {
  return execFileSync('ip', ['netns', 'list'], { encoding: 'utf8' }).split('\n').map((l) => l.split(' ')[0])
    .filter(Boolean);
}

// Namespaces left by a bench that was killed before it could remove them.
function removeStale() {
  for (const ns of namespaces()) {
    const m = /^pxw(\d+)(far|near)$/.exec(ns);
    if (!m || Number(m[1]) === process.pid) continue;
    try {
      process.kill(Number(m[1]), 0);
    } catch {
      ip('netns', 'del', ns);
    }
  }
}

const programs = [];
// Everything started in a namespace dies with the bench, however it ends.
const inside = (ns) => ['setpriv', '--pdeathsig', 'KILL', 'ip', 'netns', 'exec', ns];

// Once, whether the bench ends, fails or is stopped.
let cleaned = false;
async function cleanUp() {
  if (cleaned) return;
  cleaned = true;
  for (const p of programs.reverse()) await p.stop();
  for (const ns of [far, near]) if (namespaces().includes(ns)) ip('netns', 'del', ns);
  rmSync(wrapper, { force: true });
}

async function makeLink() {
  for (const ns of [far, near]) {
    ip('netns', 'add', ns);
    ip('-n', ns, 'link', 'set', 'lo', 'up');
  }
  const emu = new Program(bin.linkemu, [far, dev, near, dev, '--delay', String(delayMs)],
    { prefix: ['setpriv', '--pdeathsig', 'KILL'] });
  programs.push(emu);
  await emu.waitFor(/linkemu: ready/, 5000);
  for (const [ns, address] of [[far, farIp], [near, nearIp]]) {
    ip('-n', ns, 'addr', 'add', `${address}/24`, 'dev', dev);
    ip('-n', ns, 'link', 'set', dev, 'up');
  }
}

// The guest's aim: the arrow keys held one after another, a second each.
const aimKeys = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];

function aim(page) {
  let on = true;
  const done = (async () => {
    for (let i = 0; on; ++i) {
      const key = aimKeys[i % aimKeys.length];
      await page.keyboard.down(key);
      await page.waitForTimeout(1000);
      await page.keyboard.up(key);
    }
  })().catch(() => {});
  return async () => { on = false; await done; };
}

// Time enough for a game of `frames` at 60 a second and its start.
const gameTimeout = (frames / 60 + 120) * 1000;

// One game: a new desktop host, the page joining it by its code.
async function play(browser, server) {
  const host = await startHost(server.udp, frames, { prefix: inside(far) });
  programs.push(host);
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${server.url}/?join=${host.code}`);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'click to start', null,
    { timeout: 60000 });
  await page.click('#front');
  // Aim from the first frame of play (or a few seconds after the click, should the page not say).
  const until = Date.now() + gameTimeout, aimAt = Date.now() + 5000;
  const playing = (l) => /netplay: first frame of play/.test(l) || outcomeLine.test(l);
  while (!lines.some(playing) && Date.now() < aimAt) await page.waitForTimeout(20);
  const stopAiming = aim(page);
  while (!lines.some((l) => outcomeLine.test(l)) && Date.now() < until) await page.waitForTimeout(200);
  await stopAiming();
  await page.close();
  const guest = parseOutcome(lines.find((l) => outcomeLine.test(l)) || '');
  if (!guest) throw new Error(`the page ended no game; it said:\n${lines.join('\n')}`);
  return { guest, host: parseOutcome((await host.waitFor(outcomeLine, 30000))[0]) };
}

const interrupted = async () => { await cleanUp(); process.exit(130); };
process.on('SIGINT', interrupted);
process.on('SIGTERM', interrupted);
let failed = false;
try {
  removeStale();
  await makeLink();
  const server = await startServer({ host: farIp, httpPort: 8719, udpPort: 27191, prefix: inside(far) });
  programs.push(server);
  writeFileSync(wrapper, `#!/bin/sh\nexec ip netns exec ${near} chromium "$@"\n`);
  chmodSync(wrapper, 0o700);
  const browser = await chromium.launch({ executablePath: wrapper, headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
  const results = [];
  try {
    for (let i = 0; i < games; ++i) results.push(await play(browser, server));
  } finally {
    await browser.close();
  }
  const perMinute = (end) => end.rollbacks * framesPerMinute / end.frames;
  console.log(`a browser guest against a headless desktop host (autopilot), ${delayMs} ms each way through ` +
    `px719-linkemu; the guest holds the arrow keys in turn, a second each; ${games} game${games === 1 ? '' : 's'} ` +
    `of ${frames} frames:`);
  for (const r of results) {
    console.log(`  guest (page): ${r.guest.line}`);
    console.log(`  host:         ${r.host.line}`);
    if (r.guest.digest !== r.host.digest) console.log('  NOT ONE DIGEST');
  }
  console.log(`rollbacks per minute of play: the browser guest ${spread(results.map((r) => perMinute(r.guest)), '')}; ` +
    `the host ${spread(results.map((r) => perMinute(r.host)), '')}`);
} catch (e) {
  console.error(e.message);
  failed = true;
} finally {
  await cleanUp();
}
process.exit(failed ? 1 : 0);
