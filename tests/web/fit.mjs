// The page's fit in headless Chromium: the canvas keeps 4:3 with black bars in
// a 2:1 window, has the device's pixels at a pixel ratio of 2, the start panel
// fits a phone 390 px wide (its screenshot kept to look at), and a touch-only
// device is told what the game needs.
// Usage: node fit.mjs BUILD_WEB_FOLDER SCREENSHOT_FOLDER
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { captureConsole, check, countFrames, decodePng, frames, runTest } from './harness.mjs';

const [folder, shots] = process.argv.slice(2);
if (!folder || !shots) {
  console.error('usage: node fit.mjs BUILD_WEB_FOLDER SCREENSHOT_FOLDER');
  process.exit(2);
}
mkdirSync(shots, { recursive: true });

// The page in a viewport of its own, the game started on "Click to play".
async function open(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(url);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  return { page, log };
}

async function play(page) {
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 5, 500);
}

const canvasBox = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height, pixelsWide: c.width, pixelsHigh: c.height };
});

const lit = (img, x0, y0, x1, y1) => {
  let n = 0, on = 0;
  for (let y = y0; y < y1; y += 4) for (let x = x0; x < x1; x += 4) {
    const [r, g, b] = img.at(x, y);
    ++n;
    if (r + g + b > 30) ++on;
  }
  return on / n;
};

await runTest('fit', { folder }, async ({ browser, server }) => {
  {
    // 1600 by 800: a 1067 by 800 playfield in the middle, bars of 267 each side.
    const { page } = await open(browser, server.url + 'glowchain.html', { width: 1600, height: 800 });
    await play(page);
    const box = await canvasBox(page);
    check(Math.abs(box.width - 1600 * 2 / 3) < 1.5 && Math.abs(box.height - 800) < 1, 'the canvas keeps 4:3 at 1600x800',
      JSON.stringify(box));
    check(Math.abs(box.left - (1600 - box.width) / 2) < 1.5, 'the canvas stands in the middle', JSON.stringify(box));
    check(box.pixelsWide === Math.round(box.width) && box.pixelsHigh === 800, 'its pixels are the window\'s',
      JSON.stringify(box));
    const img = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
    check(lit(img, 0, 0, 260, 800) < 0.001 && lit(img, 1340, 0, 1600, 800) < 0.001, 'the bars are black');
    check(lit(img, 300, 0, 1300, 800) > 0.3, 'the splash screen fills the playfield');
    await page.close();
  }
  {
    // A pixel ratio of 2: the canvas's pixels are the device's.
    const { page } = await open(browser, server.url + 'glowchain.html',
      { width: 1024, height: 768, deviceScaleFactor: 2 });
    await play(page);
    const box = await canvasBox(page);
    check(box.pixelsWide === 2048 && box.pixelsHigh === 1536, 'a 2048x1536 canvas at a pixel ratio of 2',
      JSON.stringify(box));
    await page.close();
  }
  {
    // A phone's width: nothing of the start panel is cut off at the sides.
    const { page } = await open(browser, server.url + 'glowchain.html',
      { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const fits = await page.evaluate(() => {
      const out = [];
      for (const id of ['start', 'end']) {
        const panel = document.getElementById(id);
        const was = panel.hidden;
        panel.hidden = false;
        for (const el of panel.querySelectorAll('h1, div, button, ul')) {
          if (el.hidden) continue;
          const r = el.getBoundingClientRect();
          if (r.left < -0.5 || r.right > 390.5) out.push(`${id} ${el.tagName}#${el.id} ${r.left}..${r.right}`);
        }
        if (panel.scrollWidth > 390) out.push(`${id} scrolls sideways: ${panel.scrollWidth}`);
        panel.hidden = was;
      }
      return out;
    });
    check(fits.length === 0, 'the start and end panels fit 390 px', fits.join('; '));
    writeFileSync(join(shots, 'start-390.png'), await page.screenshot({ type: 'png' }));
    // Touch alone: the page says what the game needs.
    const told = await page.evaluate(() => !document.getElementById('touch').hidden);
    check(told, 'a touch-only device is told that the game needs a keyboard and mouse or a pad');
    await page.close();
  }
  {
    const { page } = await open(browser, server.url + 'glowchain.html', { width: 1024, height: 768 });
    const told = await page.evaluate(() => !document.getElementById('touch').hidden);
    check(!told, 'a desktop with a mouse is told nothing');
    await page.close();
  }
});
