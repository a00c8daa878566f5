// Runs the browser benchmarks in headless Chromium and prints their figures:
// the frame benchmark (web_bench.html of the web build), and the game page's
// first frame after "Click to play", timed as the browser test times it.
// Usage: node bench/web_bench.mjs BUILD_WEB_FOLDER
import { captureConsole, launch, serve, waitForLine } from '../tests/web/harness.mjs';

const folder = process.argv[2] || 'build-web';
const kPageLoads = 5;

// The first animation frame that has run after the click, in the page's clock.
function instrumentPage() {
  window.__firstFrameAt = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    callback(time);
    if (!window.__firstFrameAt) window.__firstFrameAt = performance.now();
  });
}

async function firstFrameAfterClick(browser, url) {
  const page = await browser.newPage();
  try {
    await page.evaluateOnNewDocument(instrumentPage);
    await page.goto(url);
    await page.waitForSelector('#play:not([hidden])', { timeout: 120000 });
    const readyAt = await page.evaluate(() => performance.now());
    const clickAt = await page.evaluate(() => performance.now());
    await page.click('#play');
    await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 60000, polling: 5 });
    const firstAt = await page.evaluate(() => window.__firstFrameAt);
    return { ready: readyAt, first: firstAt - clickAt };
  } finally {
    await page.close();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const server = await serve(folder);
const browser = await launch();
let ok = false;
try {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.goto(`${server.url}web_bench.html`);
  ok = await waitForLine(log, 'full-load frame / bare reference', 300000);
  for (const line of log.lines)
    if (/quads per frame|CPU per frame|bare reference:|ratio of/.test(line)) console.log(line);
  if (!ok) console.log('the benchmark did not finish');
  await page.close();

  const ready = [], first = [];
  for (let i = 0; i < kPageLoads; ++i) {
    const t = await firstFrameAfterClick(browser, `${server.url}glowchain.html`);
    ready.push(t.ready);
    first.push(t.first);
  }
  console.log(`page ready after navigation: ${(median(ready) / 1000).toFixed(2)} s (median of ${kPageLoads} loads)`);
  console.log(`first frame after "Click to play": ${(median(first) / 1000).toFixed(3)} s ` +
    `(median of ${kPageLoads} loads; each: ${first.map((ms) => (ms / 1000).toFixed(3)).join(' ')})`);
} finally {
  await browser.close();
  server.stop();
}
process.exit(ok ? 0 : 1);
