// Shared pieces of the browser tests: a static file server on 127.0.0.1 or a
// real world board, Debian's Chromium driven headless through puppeteer-core,
// one set-up and report for every script (runTest), console capture and
// screenshots decoded to pixels.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

// Debian's own browser; puppeteer never downloads one here.
export const CHROMIUM = process.env.GLOWCHAIN_CHROMIUM || '/usr/bin/chromium';

// Serves folder with Python's static server on a free port; resolves to
// { url, stop }.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => { server.kill(); reject(new Error('the file server did not start')); }, 15000);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill() });
      }
    });
    server.stderr.on('data', () => {});  // request log
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the file server ended (${code})`)); });
  });
}

// The host build's glowchain-board on a free loopback port, serving webFolder
// under /play/ and checking runs with the host's game; resolves once it
// listens to { origin, log(), stop() }.
export async function startBoard(host, webFolder) {
  const binary = join(host, 'board', 'glowchain-board');
  if (!existsSync(binary)) throw new Error(`no ${binary} (build the target glowchain-board)`);
  const folder = mkdtempSync(join(tmpdir(), 'glowchain-board-web-'));
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const board = spawn(binary, ['--listen', `127.0.0.1:${port}`, '--database', `sqlite:${folder}/board-${port}.db`,
      '--game', join(host, 'game'), '--checker', join(host, 'glowchain'), '--workers', '1', '--web', webFolder],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    let log = '', ended = false;
    board.stdout.on('data', (d) => { log += d; });
    board.stderr.on('data', (d) => { log += d; });
    board.on('exit', () => { ended = true; });
    for (let i = 0; i < 100 && !ended && !log.includes('event=listening '); ++i) await sleep(100);
    if (log.includes('event=listening ')) {
      return {
        origin: `http://127.0.0.1:${port}`,
        log: () => log,
        stop: () => { board.kill('SIGTERM'); rmSync(folder, { recursive: true, force: true }); },
      };
    }
    board.kill('SIGKILL');  // a port taken: another one
  }
  throw new Error('the board did not start');
}

// options: more Chromium switches (args) and a profile folder kept between
// launches (userDataDir).
export async function launch(extraArgs = [], options = {}) {
  // Chromium's sandbox cannot start as root, as CI runs; anyone else keeps it.
  const root = process.getuid?.() === 0;
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    defaultViewport: { width: 1024, height: 768 },
    ...options,
    args: [
      ...(root ? ['--no-sandbox'] : []),
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',  // software WebGL
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-dev-shm-usage',
      ...extraArgs,
    ],
  });
}

// Every console line and page error, in order.
export function captureConsole(page) {
  const log = { lines: [], errors: [] };
  page.on('console', (msg) => {
    log.lines.push(msg.text());
    if (msg.type() === 'error') log.errors.push(msg.text());
  });
  page.on('pageerror', (err) => log.errors.push(String(err)));
  page.on('requestfailed', (req) => log.errors.push(`request failed: ${req.url()}`));
  return log;
}

export async function waitForLine(log, text, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (log.lines.some((l) => l.includes(text))) return true;
    await sleep(50);
  }
  return false;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Keys as a player types them, each in a frame of its own: the game reads
// Shift as it stands when it takes the key.
export async function typeInGame(page, text) {
  for (const c of text) {
    if (c.codePointAt(0) > 0x7f) {
      // A letter of a keyboard that has it on a key: its key press with the
      // character it types (puppeteer's own keyboard would insert the text
      // with no key pressed at all).
      const cdp = await page.target().createCDPSession();
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, text: c, unmodifiedText: c });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c });
      await cdp.detach();
      await frames(page, 2);
      continue;
    }
    let key = c, shift = false;
    if (/[A-Z]/.test(c)) { key = `Key${c}`; shift = true; }
    else if (/[a-z]/.test(c)) key = `Key${c.toUpperCase()}`;
    else if (/[0-9]/.test(c)) key = `Digit${c}`;
    else if (c === ' ') key = 'Space';
    else if (c === '.') key = 'Period';
    else if (c === '-') key = 'Minus';
    else if (c === '_') { key = 'Minus'; shift = true; }
    if (shift) { await page.keyboard.down('Shift'); await frames(page, 2); }
    await page.keyboard.press(key);
    await frames(page, 2);
    if (shift) { await page.keyboard.up('Shift'); await frames(page, 1); }
  }
}

// On the splash screen: a click starts play, a few more (held a moment),
// then Escape ends the game; resolves once the end panel shows.
export async function playAndEnd(page) {
  await page.mouse.move(1000, 20);
  for (let i = 0; i < 3; ++i) { await page.mouse.down(); await sleep(250); await page.mouse.up(); await sleep(300); }
  await sleep(2000);
  await page.keyboard.down('Escape');
  await sleep(300);
  await page.keyboard.up('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
}

// Holds the button and sweeps the aim over the arena row by row until the
// console shows text (up to a minute).
export async function sweepUntil(page, log, text) {
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    await page.mouse.move(40, 40);
    await page.mouse.down();
    for (let row = 0; row < 8; ++row)
      for (let col = 0; col <= 10; ++col) {
        await page.mouse.move(row % 2 ? 1000 - col * 96 : 24 + col * 96, 40 + row * 96);
        await frames(page, 1);
        if (log.lines.some((l) => l.includes(text))) {
          await sleep(100);
          await page.mouse.up();
          return true;
        }
      }
    await page.mouse.up();
    await sleep(500);
  }
  return false;
}

// One line per check, "ok" or "FAILED"; failureCount() says how many failed.
let failures = 0;
export function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${detail ? ` (${detail})` : ''}`);
  if (!ok) failures++;
  return ok;
}
export const failureCount = () => failures;

// One browser test: serves folder when given (server.url), launches Chromium
// (args: more switches), runs body({ browser, server }), closes both however
// it ends, prints "NAME: all checks passed" or how many failed and exits with
// 0 or 1. A body that throws fails the test with its error.
export async function runTest(name, { folder = null, args = [] }, body) {
  let server = null, browser = null;
  try {
    if (folder) server = await serve(folder);
    browser = await launch(args);
    await body({ browser, server });
  } catch (err) {
    check(false, 'the test ran to its end', err && err.stack ? err.stack : String(err));
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) server.stop();
  }
  const failed = failureCount();
  console.log(failed === 0 ? `${name}: all checks passed` : `${name}: ${failed} check(s) failed`);
  process.exit(failed === 0 ? 0 : 1);
}

// Counts the frames the page draws and notes when the first came; for
// page.evaluateOnNewDocument, so that it runs before the page's own scripts.
export function countFrames() {
  window.__frames = 0;
  window.__firstFrameAt = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    callback(time);
    window.__frames++;
    if (!window.__firstFrameAt) window.__firstFrameAt = performance.now();
  });
}

// Waits until the game has drawn count more frames (at least ms as well): the
// game reads input once a frame, and software WebGL on a loaded machine can
// take longer per frame than a quick press lasts.
export async function frames(page, count, ms = 0) {
  const start = await page.evaluate(() => window.__frames);
  await sleep(ms);
  await page.waitForFunction((n) => window.__frames >= n, { timeout: 30000, polling: 20 }, start + count);
}

// The page loaded again and its game started: the first frame drawn and a few more.
export async function startPage(page) {
  await page.goto(page.url());
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 500);
}

// A key pressed, and frames enough for the game to have read it.
export async function key(page, name) {
  await page.keyboard.press(name);
  await frames(page, 3, 300);
}

// A scripted pad in the standard mapping in place of the browser's (none here):
// the test sets window.__pad's axes and buttons. Runs before the page's scripts.
export function scriptedPad() {
  const pad = { axes: [0, 0, 0, 0], buttons: [] };
  for (let i = 0; i < 17; ++i) pad.buttons.push({ pressed: false, touched: false, value: 0 });
  window.__pad = pad;
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: () => [{
      id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
      timestamp: performance.now(), axes: pad.axes.slice(), buttons: pad.buttons.map((b) => ({ ...b })),
    }],
  });
}

// Presses the scripted pad's button n (standard mapping: 0 A, 1 B, 2 X, 3 Y)
// for a few frames and lets it go.
export async function pressPadButton(page, n) {
  const set = (down) => page.evaluate((i, d) => { window.__pad.buttons[i] = { pressed: d, touched: d, value: d ? 1 : 0 }; }, n, down);
  await set(true);
  await frames(page, 3, 200);
  await set(false);
  await frames(page, 3, 300);
}


// An 8-bit RGB or RGBA PNG (what Chromium's screenshots are) as
// { width, height, at(x, y) -> [r, g, b], alpha(x, y) }.
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG layout');
      colourType = data[9];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const bpp = colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? px[y * stride + i - bpp] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? px[(y - 1) * stride + i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + i] = v & 255;
    }
  }
  return {
    width, height,
    at: (x, y) => px.subarray((y * width + x) * bpp, (y * width + x) * bpp + 3),
    alpha: (x, y) => (bpp === 4 ? px[(y * width + x) * 4 + 3] : 255),
  };
}

// A caption's own pixels where the caption queue shows them in a 1024 by 768
// canvas: the image spans the width and rows 128 to 896, of which the rows
// above 768 show. Only opaque pixels amid opaque ones of nearly their colour
// are taken, so that scaling and filtering leave them as they are.
export function captionPixels(file) {
  const img = decodePng(readFileSync(file));
  const pixels = [], margin = 3;
  for (let row = 128; row < 768; ++row) {
    const y = Math.floor((row - 128) * img.height / 768);
    for (let col = 0; col < 1024; ++col) {
      const x = Math.floor(col * img.width / 1024);
      if (x < margin || y < margin || x >= img.width - margin || y >= img.height - margin) continue;
      const centre = img.at(x, y);
      let uniform = true;
      for (let dy = -margin; dy <= margin && uniform; ++dy)
        for (let dx = -margin; dx <= margin && uniform; ++dx) {
          const p = img.at(x + dx, y + dy);
          uniform = img.alpha(x + dx, y + dy) >= 250 && Math.abs(p[0] - centre[0]) <= 12 &&
            Math.abs(p[1] - centre[1]) <= 12 && Math.abs(p[2] - centre[2]) <= 12;
        }
      if (uniform) pixels.push([col, row, centre[0], centre[1], centre[2]]);
    }
  }
  return pixels;
}

// Share of the caption's pixels that the screenshot shows at least as bright in
// every channel: the caption adds its light over the picture.
export function shareShown(shot, pixels) {
  if (pixels.length === 0 || shot.width < 1024 || shot.height < 768) return 0;
  let shown = 0;
  for (const [x, y, r, g, b] of pixels) {
    const p = shot.at(x, y);
    if (p[0] + 24 >= r && p[1] + 24 >= g && p[2] + 24 >= b) shown++;
  }
  return shown / pixels.length;
}

// Mean difference per pixel of two 1024 by 768 screenshots (every other
// pixel of every other row), summed over the three channels; of the region
// [x0, y0, x1, y1) when given.
export function meanDifference(a, b, [x0, y0, x1, y1] = [0, 0, 1024, 768]) {
  let sum = 0, n = 0;
  for (let y = y0; y < y1; y += 2)
    for (let x = x0; x < x1; x += 2, ++n) {
      const p = a.at(x, y), q = b.at(x, y);
      sum += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
    }
  return sum / n;
}

export async function screenshot(page) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
}
