// What the online benches share: px719-server serving dist/web, a headless
// desktop host, and the figures' arithmetic. The programs come from the
// build named by PX719_BUILD (default build/rel), or each one from
// PX_SERVER_BIN, PX_HEADLESS_BIN and PX_LINKEMU_BIN.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { root, dist } from './harness.mjs';

const build = process.env.PX719_BUILD || join(root, 'build', 'rel');

export const bin = {
  server: process.env.PX_SERVER_BIN || join(build, 'server', 'px719-server'),
  headless: process.env.PX_HEADLESS_BIN || join(build, 'px719-headless'),
  linkemu: process.env.PX_LINKEMU_BIN || join(build, 'px719-linkemu'),
};

export function requirePrograms(...names) {
  for (const name of names)
    if (!existsSync(bin[name])) throw new Error(`no ${bin[name]}: build it, or set PX719_BUILD`);
}

// A port of 127.0.0.1 free at this moment (the server is then started on it,
// so that its public URL, the pages' Origin, can name it).
export async function freePort() {
  const s = createServer();
  await new Promise((resolve) => s.listen(0, '127.0.0.1', resolve));
  const { port } = s.address();
  await new Promise((resolve) => s.close(resolve));
  return port;
}

// A program whose output lines are kept and can be waited for. `prefix`
// (e.g. ['ip', 'netns', 'exec', NS]) runs it elsewhere.
export class Program {
  constructor(command, args, { prefix = [] } = {}) {
    const argv = [...prefix, command, ...args];
    this.name = command.split('/').pop();
    this.child = spawn(argv[0], argv.slice(1), { stdio: ['ignore', 'pipe', 'pipe'] });
    this.out = '';
    this.err = '';
    this.exited = new Promise((resolve) => this.child.on('exit', (code, signal) => resolve(code ?? signal)));
    this.child.stdout.on('data', (d) => { this.out += d; });
    this.child.stderr.on('data', (d) => { this.err += d; });
  }

  // The first match of `pattern` in the output (stdout and stderr), waited for.
  async waitFor(pattern, timeout = 30000) {
    const deadline = Date.now() + timeout;
    let done = false;
    this.exited.then(() => { done = true; });
    for (;;) {
      const m = pattern.exec(this.out) || pattern.exec(this.err);
      if (m) return m;
      if (done || Date.now() > deadline)
        throw new Error(`${this.name}: no ${pattern} ${done ? 'before it ended' : `in ${timeout} ms`}\n${this.err}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    await this.exited;
  }
}

// px719-server serving dist/web on HTTP_PORT, its public URL that of `host`.
export async function startServer({ host = '127.0.0.1', httpPort, udpPort = 0, prefix = [] } = {}) {
  const port = httpPort ?? await freePort();
  const server = new Program(bin.server, ['--bind', host, '--udp-port', String(udpPort), '--http-port', String(port),
    '--web-root', dist, '--public-url', `http://${host}:${port}`], { prefix });
  const m = await server.waitFor(/px719-server: udp (\d+) http (\d+)/);
  server.udp = `${host}:${m[1]}`;
  server.url = `http://${host}:${m[2]}`;
  return server;
}

// A headless desktop host of `frames` frames on `server`, and its code.
export async function startHost(udp, frames, { prefix = [] } = {}) {
  const host = new Program(bin.headless, ['--server', udp, '--host', '--autopilot', '--frames', String(frames),
    '--verbose'], { prefix });
  host.code = (await host.waitFor(/netplay: code (\S+)/))[1];
  return host;
}

// The outcome line both the page and the headless driver print at the end.
export const outcomeLine = /netplay: (\S+) frames=(\d+) digest (\S+) rollbacks=(\d+) resyncs=(\d+) path=(\S+)/;

export function parseOutcome(line) {
  const m = outcomeLine.exec(line);
  if (!m) return null;
  return { outcome: m[1], frames: +m[2], digest: m[3], rollbacks: +m[4], resyncs: +m[5], path: m[6], line: m[0] };
}

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// "median 812 ms (lowest 790, highest 900)"
export function spread(values, unit = 'ms') {
  const u = unit ? ` ${unit}` : '';
  return `median ${median(values).toFixed(0)}${u} (lowest ${Math.min(...values).toFixed(0)}, ` +
    `highest ${Math.max(...values).toFixed(0)})`;
}

// A number from the bench's command line (`--NAME N`), or `fallback`.
export function argument(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? Number(process.argv[i + 1]) : fallback;
}
