// A WebSocket client of raw bytes, for what a browser cannot send: any
// Origin, any frame, from a chosen local address.
import net from 'node:net';
import crypto from 'node:crypto';

// One client frame: FIN set, masked unless told otherwise.
export function frame(opcode, payload, { masked = true } = {}) {
  const n = payload.length;
  const head = [0x80 | opcode];
  const maskBit = masked ? 0x80 : 0;
  if (n < 126) head.push(maskBit | n);
  else if (n < 65536) head.push(maskBit | 126, n >> 8, n & 0xff);
  else head.push(maskBit | 127, 0, 0, 0, 0, (n >>> 24) & 0xff, (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff);
  if (!masked) return Buffer.concat([Buffer.from(head), payload]);
  const mask = crypto.randomBytes(4);
  const body = Buffer.from(payload.map((b, i) => b ^ mask[i % 4]));
  return Buffer.concat([Buffer.from(head), mask, body]);
}

// Opens /ws at 127.0.0.1:port from `from` with `origin`; resolves once the
// server has answered the upgrade: { status, socket, closed } where
// `closed` resolves when the server closes the connection or sends its
// close frame (the only frame it sends a stranger).
export function upgrade(port, { from, origin }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port, localAddress: from });
    let closeFrame;
    const closed = new Promise((done) => {
      socket.on('close', done);
      closeFrame = done;
    });
    let head = Buffer.alloc(0);
    socket.on('error', () => {});
    socket.once('connect', () => {
      socket.write(`GET /ws HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
        `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\nSec-WebSocket-Version: 13\r\n` +
        `Origin: ${origin}\r\n\r\n`);
    });
    const onData = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      socket.off('data', onData);
      const isClose = (bytes) => bytes.length > 0 && bytes[0] === 0x88;
      if (isClose(head.subarray(end + 4))) closeFrame();
      socket.on('data', (bytes) => { if (isClose(bytes)) closeFrame(); });
      resolve({ status: Number(/^HTTP\/1\.1 (\d+)/.exec(head.toString('latin1'))?.[1] ?? 0), socket, closed });
    };
    socket.on('data', onData);
    socket.once('close', () => reject(new Error('closed before answering the upgrade')));
  });
}

// Whether the server closes the connection within `ms`.
export async function closesWithin(client, ms) {
  let timer;
  const late = new Promise((done) => { timer = setTimeout(() => done(false), ms); });
  const result = await Promise.race([client.closed.then(() => true), late]);
  clearTimeout(timer);
  return result;
}
