// What every browser test shares: dist/web served on 127.0.0.1 (a free port),
// Debian's chromium headless through Playwright, and a page wrapper that
// drives the game in canvas pixels.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import { join, normalize, extname, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = normalize(join(dirname(fileURLToPath(import.meta.url)), '..', '..'));
export const dist = join(root, 'dist', 'web');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.data': 'application/octet-stream',
};

// Serves dist/web; only its own files, nothing above it.
export async function serve() {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(dist, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dist + '/')) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// WebGL through SwiftShader (no GPU on the test machine); sound without a
// gesture where a test plays a demo straight from the address.
export async function launch({ autoplay = true } = {}) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : [])],
  });
}

// Console lines, page errors and failed requests, for the no-error checks.
export class GamePage {
  static async open(browser, url, { viewport = { width: 1024, height: 768 }, context = null } = {}) {
    const ctx = context || await browser.newContext({ viewport });
    const page = await ctx.newPage();
    const gp = new GamePage(ctx, page);
    await gp.goto(url);
    return gp;
  }

  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.lines = [];
    this.errors = [];
    page.on('console', (m) => {
      this.lines.push(m.text());
      if (m.type() === 'error') this.errors.push(m.text());
    });
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('requestfailed', (r) => this.errors.push('request failed: ' + r.url()));
  }

  async goto(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => document.getElementById('status').textContent === 'click to start',
      null, { timeout: 60000 });
  }

  async reload() {
    await this.page.reload();
    await this.page.waitForFunction(() => document.getElementById('status').textContent === 'click to start',
      null, { timeout: 60000 });
  }

  async start() {
    const shown = await this.framesShown();
    await this.page.click('#front');
    await this.waitFrames(shown + 2);
  }

  framesShown() {
    return this.page.evaluate(() => (Module._px_web_frames_shown ? Module._px_web_frames_shown() : 0));
  }

  async waitFrames(n, timeout = 30000) {
    await this.page.waitForFunction((want) => Module._px_web_frames_shown() >= want, n, { timeout });
  }

  // Waits for `count` more frames of the game to be shown.
  async frames(count) {
    await this.waitFrames((await this.framesShown()) + count);
  }

  // Waits for `count` more frames, or for the program to end.
  async framesOrEnd(count) {
    const want = (await this.framesShown()) + count;
    await this.page.waitForFunction((n) => Module._px_web_frames_shown() >= n ||
      !document.getElementById('stage').classList.contains('running'), want, { timeout: 30000 });
  }

  canvasSize() {
    return this.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  }

  // A point of the canvas in its own pixels, as the page shows it.
  async pagePoint(x, y) {
    const box = await this.page.locator('#canvas').boundingBox();
    const [w] = await this.canvasSize();
    const scale = box.width / w;
    return [box.x + x * scale, box.y + y * scale];
  }

  // (`settle` false for a click that ends the program: no frames follow.)
  async click(x, y, { settle = true } = {}) {
    const [px, py] = await this.pagePoint(x, y);
    await this.page.mouse.move(px, py);
    await this.frames(3);
    await this.page.mouse.down();
    if (settle) await this.frames(3);
    else await this.framesOrEnd(3);
    await this.page.mouse.up();
    if (settle) await this.frames(3);
  }

  // A key held across frames, as a player presses it.
  async press(key, holdFrames = 3) {
    await this.page.keyboard.down(key);
    await this.frames(holdFrames);
    await this.page.keyboard.up(key);
    await this.frames(3);
  }

  async waitLine(pattern, timeout = 60000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const line = this.lines.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > deadline) throw new Error(`no console line like ${pattern} in ${timeout} ms`);
      await this.page.waitForTimeout(100);
    }
  }

  // The canvas as shown, one page pixel per canvas pixel at a 1024 x 768 viewport.
  // (Without the page's full-screen button, which lies over the picture.)
  async shot(path) {
    const box = await this.page.locator('#canvas').boundingBox();
    await this.page.evaluate(() => { document.getElementById('fullscreen').style.visibility = 'hidden'; });
    await this.page.screenshot({ path, clip: box });
    await this.page.evaluate(() => { document.getElementById('fullscreen').style.visibility = ''; });
  }

  // The settings files as the game's file system holds them now.
  settingsFile(name) {
    return this.page.evaluate((n) => {
      const path = '/home/web_user/.local/share/px719/' + n;
      return FS.analyzePath(path).exists ? Array.from(FS.readFile(path)) : null;
    }, name);
  }

  close() {
    return this.context.close();
  }
}

// The launcher (480 x 360): its buttons' centres.
export const launcher = { runGame: [240, 137], changeMode: [240, 196], quit: [240, 314] };

export function requireBuild() {
  if (!existsSync(join(dist, 'px719.wasm'))) throw new Error(`${dist} holds no build: run scripts/web`);
}

// ---------------------------------------------------------------- online

// Lines of a child's standard output, as they come.
class Lines {
  constructor(stream) {
    this.lines = [];
    let rest = '';
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      const parts = (rest + chunk).split('\n');
      rest = parts.pop();
      this.lines.push(...parts);
    });
  }

  async wait(pattern, timeout, what) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const line = this.lines.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > deadline) throw new Error(`${what}: no line like ${pattern} in ${timeout} ms`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

function started(program, args) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const out = new Lines(child.stdout);
  const err = new Lines(child.stderr);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  return { child, out, err, exited };
}

// px719-server on free ports of 127.0.0.1 serving dist/web: the page and its
// WebSocket door on the HTTP port, the desktop games' door on the UDP port.
export async function startGameServer() {
  const bin = process.env.PX_SERVER_BIN;
  if (!bin || !existsSync(bin)) throw new Error('PX_SERVER_BIN names no px719-server');
  const server = started(bin, ['--bind', '127.0.0.1', '--udp-port', '0', '--http-port', '0', '--web-root', dist]);
  const ports = await server.out.wait(/^px719-server: udp \d+ http \d+/, 10000, 'px719-server');
  const [, udp, http] = /udp (\d+) http (\d+)/.exec(ports);
  return {
    udp: `127.0.0.1:${udp}`,
    url: `http://127.0.0.1:${http}/`,
    stop: async () => {
      server.child.kill('SIGTERM');
      await server.exited;
    },
  };
}

// One desktop machine of an online game (the headless driver), through the
// server: its standard output's lines, and its exit.
export function headlessGame(args) {
  const bin = process.env.PX_HEADLESS_BIN;
  if (!bin || !existsSync(bin)) throw new Error('PX_HEADLESS_BIN names no px719-headless');
  const game = started(bin, args);
  return {
    waitLine: (pattern, timeout = 60000) => game.out.wait(pattern, timeout, 'px719-headless'),
    waitLog: (pattern, timeout = 60000) => game.err.wait(pattern, timeout, 'px719-headless (stderr)'),
    stderr: () => game.err.lines.join('\n'),
    exited: game.exited,
    stop: () => game.child.kill('SIGTERM'),
  };
}
