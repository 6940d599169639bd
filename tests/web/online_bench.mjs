// The time from opening a join link to the first frame of play, printed (not
// a test): px719-server serves dist/web on 127.0.0.1, a headless desktop
// host registers, and a fresh browser profile (nothing cached, as a friend's
// first visit) opens /join/CODE, clicks "Play here in the browser", and the
// start click if the game page asks for one, until the page prints its first
// frame of play (its game runs with the desktop's --verbose added, which
// prints that line). Both sides then finish the game in one digest. Prints each
// round and the median of each step: the join page, the game page, the
// game's first picture, the WebSocket to the server opened, the first frame.
//   node tests/web/online_bench.mjs [--rounds N]   (after scripts/web and the server's build)
import { launch, requireBuild } from './harness.mjs';
import { requirePrograms, startServer, startHost, parseOutcome, outcomeLine, spread, argument } from './online_harness.mjs';

const rounds = argument('rounds', 5);
const hostFrames = 180;  // a short game: the figure is its start
const firstFrame = /netplay: first frame of play (\d+) ms after the join/;

requireBuild();
requirePrograms('server', 'headless');

// Console lines with the time each arrived.
function listen(page) {
  const lines = [];
  page.on('console', (m) => lines.push({ text: m.text(), at: performance.now() }));
  page.on('pageerror', (e) => lines.push({ text: 'page error: ' + e.message, at: performance.now() }));
  return lines;
}

async function waitLine(lines, pattern, timeout = 60000) {
  const deadline = performance.now() + timeout;
  for (;;) {
    const line = lines.find((l) => pattern.test(l.text));
    if (line) return line;
    if (performance.now() > deadline)
      throw new Error(`no console line like ${pattern}; the page said:\n${lines.map((l) => l.text).join('\n')}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// The moments of a round, in order: each step's time is from the one before.
const steps = [
  ['linkShown', 'the join page shown'],
  ['gameReady', '"Play here" to the game page ready'],
  ['shown', 'its start to the game\'s first picture'],
  ['socket', 'that to the WebSocket opened'],
  ['first', 'that to the first frame of play'],
];

async function round(browser, server) {
  const host = await startHost(server.udp, hostFrames);
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  try {
    const page = await context.newPage();
    const lines = listen(page);
    const at = { opened: performance.now() };
    page.on('websocket', () => { at.socket ??= performance.now(); });
    await page.goto(`${server.url}/join/${host.code}`);
    at.linkShown = performance.now();
    await page.getByText('Play here in the browser').click();
    // The game page may start at once (the click was the gesture) or ask for its own.
    await page.waitForFunction(() => {
      const status = document.getElementById('status');
      return (status && status.textContent === 'click to start') ||
        document.getElementById('stage')?.classList.contains('running');
    }, null, { timeout: 60000 });
    at.gameReady = performance.now();
    // The game runs with the desktop's --verbose added, so that it prints
    // the line the desktop prints at its first frame of play.
    await page.evaluate(() => {
      const callMain = Module.callMain;
      Module.callMain = (args) => callMain([...args, '--verbose']);
    });
    if (!await page.evaluate(() => document.getElementById('stage').classList.contains('running')))
      await page.click('#front');
    await page.waitForFunction(() => Module._px_web_frames_shown() > 0, null, { polling: 'raf', timeout: 60000 });
    at.shown = performance.now();
    const first = await waitLine(lines, firstFrame);
    at.first = first.at;
    const end = parseOutcome((await waitLine(lines, outcomeLine)).text);
    const hostEnd = parseOutcome((await host.waitFor(outcomeLine))[0]);
    if (!end || !hostEnd || end.digest !== hostEnd.digest)
      throw new Error(`the game did not end in one digest:\n  page: ${end?.line}\n  host: ${hostEnd?.line}`);
    const r = { total: at.first - at.opened, joined: Number(firstFrame.exec(first.text)[1]) };
    let last = at.opened;
    for (const [name] of steps) {
      r[name] = at[name] - last;
      last = at[name];
    }
    return r;
  } finally {
    await context.close();
    await host.stop();
  }
}

const server = await startServer();
const browser = await launch({ autoplay: false });
try {
  const results = [];
  for (let i = 0; i < rounds; ++i) {
    const r = await round(browser, server);
    console.log(`round ${i + 1}: ${r.total.toFixed(0)} ms (${steps.map(([name]) => r[name].toFixed(0)).join(' + ')})`);
    results.push(r);
  }
  console.log(`join link to the first frame of play, ${rounds} round${rounds === 1 ? '' : 's'}, each a fresh profile, ` +
    `${server.url}:`);
  console.log(`  ${'total'.padEnd(46)} ${spread(results.map((r) => r.total))}`);
  for (const [name, what] of steps) console.log(`  ${what.padEnd(46)} ${spread(results.map((r) => r[name]))}`);
  console.log(`  ${'(the game\'s own: its join to the first frame)'.padEnd(46)} ${spread(results.map((r) => r.joined))}`);
} finally {
  await browser.close();
  await server.stop();
}
