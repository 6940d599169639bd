// The time from opening a join link to the first frame of play, printed (not
// a test): px719-server serves dist/web on 127.0.0.1, a headless desktop
// host registers, and a fresh browser profile (nothing cached, as a friend's
// first visit) opens /join/CODE, clicks "Play here in the browser", and the
// start click if the game page asks for one, until the page prints its first
// frame of play. Both sides then finish the game in one digest.
//   node tests/web/online_bench.mjs [--rounds N]   (after scripts/web and the server's build)
import { launch, requireBuild } from './harness.mjs';
import { bin, requirePrograms, startServer, startHost, parseOutcome, outcomeLine, spread, argument } from './online_harness.mjs';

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

async function round(browser, server) {
  const host = await startHost(server.udp, hostFrames);
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  try {
    const page = await context.newPage();
    const lines = listen(page);
    const opened = performance.now();
    await page.goto(`${server.url}/join/${host.code}`);
    const linkShown = performance.now();
    await page.getByText('Play here in the browser').click();
    // The game page may start at once (the click was the gesture) or ask for its own.
    await page.waitForFunction(() => {
      const status = document.getElementById('status');
      return (status && status.textContent === 'click to start') ||
        document.getElementById('stage')?.classList.contains('running');
    }, null, { timeout: 60000 });
    const gameReady = performance.now();
    // Where the page prints no first frame of play, the moment the game is
    // connected and plays online stands for it.
    await page.evaluate(() => {
      const told = Module.onOnlinePhase;
      Module.onOnlinePhase = (phase) => {
        if (phase === 1) console.log('bench: online');
        if (told) told(phase);
      };
    });
    if (!await page.evaluate(() => document.getElementById('stage').classList.contains('running')))
      await page.click('#front');
    await waitLine(lines, /^bench: online$/);
    const first = lines.find((l) => firstFrame.test(l.text)) || await waitLine(lines, firstFrame, 2000).catch(() => null)
      || lines.find((l) => l.text === 'bench: online');
    const end = parseOutcome((await waitLine(lines, outcomeLine)).text);
    const hostEnd = parseOutcome((await host.waitFor(outcomeLine))[0]);
    if (!end || !hostEnd || end.digest !== hostEnd.digest)
      throw new Error(`the game did not end in one digest:\n  page: ${end?.line}\n  host: ${hostEnd?.line}`);
    return {
      total: first.at - opened,
      linkPage: linkShown - opened,
      gamePage: gameReady - linkShown,
      play: first.at - gameReady,
      joined: firstFrame.test(first.text) ? Number(firstFrame.exec(first.text)[1]) : null,
      outcome: end.line,
    };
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
    console.log(`round ${i + 1}: ${r.total.toFixed(0)} ms (join page ${r.linkPage.toFixed(0)}, game page ready ` +
      `${r.gamePage.toFixed(0)}, start to ${r.joined === null ? 'online' : 'first frame'} ${r.play.toFixed(0)}); ` +
      r.outcome);
    results.push(r);
  }
  console.log(`join link to the first frame of play, ${rounds} rounds, fresh profile, ${server.url} (${bin.server}):`);
  console.log(`  total                          ${spread(results.map((r) => r.total))}`);
  console.log(`  the join page shown            ${spread(results.map((r) => r.linkPage))}`);
  console.log(`  "Play here" to the game page   ${spread(results.map((r) => r.gamePage))}`);
  console.log(`  its start to the first frame   ${spread(results.map((r) => r.play))}`);
  if (results.every((r) => r.joined !== null))
    console.log(`  the join to the first frame    ${spread(results.map((r) => r.joined))}`);
  else console.log('  (the page prints no first frame of play: the ends are the moments its game went online)');
} finally {
  await browser.close();
  await server.stop();
}
