// The web build end to end in headless Chromium: the page loads, a click
// starts the game with sound, the splash shows, a click starts play, D moves
// the ship, a sweep builds a chain and launches, a gamepad's stick moves the
// ship and its trigger chains, the audio callback makes sound, a tap of Escape
// (shorter than a frame) ends the game with the end panel and records its
// result, "Watch again" plays the game back from the browser's storage with
// the same lines, a reloaded page shows the result as the best, a tap starts
// play there, and the console stays clean.
// The browser's game also checks out on the desktop and under Node.js with
// every digest equal, and a desktop game watched on the page ends with the
// result line the desktop printed.
// Usage: node e2e.mjs BUILD_WEB_FOLDER GAME_FOLDER (the desktop build's game folder)
import {
  captionPixels, captureConsole, check, countFrames, frames, runTest, screenshot, shareShown, sleep,
  scriptedPad, sweepUntil, waitForLine,
} from './harness.mjs';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { checkBoth, playDesktopGame, playerEnv, resultLine } from './replay_checks.mjs';

const [folder, gameFolder] = process.argv.slice(2);
if (!folder || !gameFolder) {
  console.error('usage: node e2e.mjs BUILD_WEB_FOLDER GAME_FOLDER');
  process.exit(2);
}

// Share of pixels that are not (nearly) black.
function litShare(img, x0, y0, x1, y1) {
  let lit = 0, all = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x, ++all) {
      const p = img.at(x, y);
      if (p[0] + p[1] + p[2] > 40) lit++;
    }
  return lit / all;
}

function meanDifference(a, b, x0, y0, x1, y1) {
  let sum = 0, n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x, ++n) {
      const p = a.at(x, y), q = b.at(x, y);
      sum += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
    }
  return sum / n;
}

// Where the ship is across its rows (window rows 228 to 308): the densest run
// of its cyan pixels (bright green and blue, less red), which no enemy,
// danger dot or caption shares.
function shipX(img) {
  const bins = new Array(64).fill(0), sums = new Array(64).fill(0);
  for (let y = 228; y < 308; ++y)
    for (let x = 0; x < 1024; ++x) {
      const p = img.at(x, y);
      if (p[1] > 170 && p[2] > 170 && p[0] < p[1] - 40) { bins[x >> 4]++; sums[x >> 4] += x; }
    }
  const peak = bins.indexOf(Math.max(...bins));
  let n = 0, sum = 0;
  for (let b = Math.max(0, peak - 2); b <= Math.min(63, peak + 2); ++b) { n += bins[b]; sum += sums[b]; }
  return n > 0 ? sum / n : NaN;
}

// Watches what reaches Web Audio; runs in the page before its own scripts.
function instrumentPage() {
  window.__audio = { buffers: 0, peak: 0, contexts: [] };
  const Context = window.AudioContext;
  window.AudioContext = window.webkitAudioContext = function (...args) {
    const context = new Context(...args);
    window.__audio.contexts.push(context);
    return context;
  };
  window.AudioContext.prototype = Context.prototype;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const buffer = this.buffer;
    if (buffer) {
      window.__audio.buffers++;
      for (let c = 0; c < buffer.numberOfChannels; ++c) {
        const data = buffer.getChannelData(c);
        for (let i = 0; i < data.length; ++i) {
          const v = Math.abs(data[i]);
          if (v > window.__audio.peak) window.__audio.peak = v;
        }
      }
    }
    return start.apply(this, args);
  };
}

// Sets the pad's sticks (left x, y, right x, y; y down) and right trigger.
function setPad(page, axes, trigger = 0) {
  return page.evaluate((a, t) => {
    window.__pad.axes = a;
    window.__pad.buttons[7] = { pressed: t > 0.5, touched: t > 0, value: t };
  }, axes, trigger);
}

const countLines = (log, text) => log.lines.filter((l) => l.includes(text)).length;

// Holds the pad's trigger and sweeps the aim over the arena with the right
// stick, row by row, until the console shows text once more than it did (up to
// a minute); the trigger stays down.
async function padSweepUntil(page, log, text) {
  const seen = countLines(log, text);
  const end = Date.now() + 60000;
  const push = async (x, y, ms) => {
    await setPad(page, [0, 0, x, y], 1);
    for (const until = Date.now() + ms; Date.now() < until;) {
      await frames(page, 1);
      if (countLines(log, text) > seen) return true;
    }
    return false;
  };
  while (Date.now() < end) {
    if (await push(-1, -1, 1500)) return true;  // the top-left corner
    for (let row = 0; row < 9; ++row)
      if (await push(row % 2 ? -1 : 1, 0, 1100) || await push(0, 0.6, 300)) return true;
  }
  return false;
}

await runTest('web end-to-end', { folder }, async ({ browser, server }) => {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.evaluateOnNewDocument(instrumentPage);
  await page.evaluateOnNewDocument(scriptedPad);

  await page.goto(`${server.url}glowchain.html`);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  const readyMs = await page.evaluate(() => performance.now());
  check(await page.$eval('title', (t) => t.textContent) === 'Glowchain', 'the page has its title');
  check(await page.$eval('#fill', (f) => f.style.width) === '100%', 'the loading bar is full');
  check(log.lines.every((l) => !l.includes('hello world!')), 'the game waits for the click to play');

  const clickAt = await page.evaluate(() => performance.now());
  await page.click('#play');
  for (const line of ['hello world!', 'hahah HAI', 'ait:10'])
    check(await waitForLine(log, line, 20000), `start-up line "${line}" in the console`);
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  const firstFrameMs = await page.evaluate(() => window.__firstFrameAt);
  console.log(`timing: page ready ${readyMs.toFixed(0)} ms after navigation; first frame ` +
    `${(firstFrameMs - clickAt).toFixed(0)} ms after the click to play`);
  check(await page.evaluate(() => window.__audio.contexts.some((c) => c.state === 'running')),
    'the click unlocked the audio');

  // The splash screen fills the canvas, which fills the window.
  await sleep(800);
  const canvasSize = await page.$eval('#canvas', (c) => [c.width, c.height]);
  check(canvasSize[0] === 1024 && canvasSize[1] === 768, 'the canvas fills the window', canvasSize.join('x'));
  const splash = await screenshot(page);
  const splashLit = litShare(splash, 0, 0, 1024, 768);
  check(splashLit > 0.3, 'the splash screen shows', `lit share ${splashLit.toFixed(2)}`);

  // A click on the splash starts play: the picture changes and the tutorial
  // shows its hints one after another, each recognised by its own pixels: the
  // first from 0.5 to 4 s after the click, the second from 4.5 to 8 s (opaque
  // until a second before each ends). Screenshots are taken until each shows.
  const wasd = captionPixels(`${gameFolder}/data/Text TutorialWASD.png`);
  const drag = captionPixels(`${gameFolder}/data/Text TutorialDrag.png`);
  check(wasd.length > 1000 && drag.length > 1000, 'the tutorial images have pixels of their own',
    `${wasd.length} and ${drag.length}`);
  await page.mouse.move(900, 700);
  const playClickAt = Date.now();
  await page.mouse.down();
  await frames(page, 2, 200);
  await page.mouse.up();
  await sleep(1000);
  const first = await screenshot(page);
  check(meanDifference(splash, first, 0, 0, 1024, 768) > 10, 'a click starts play');
  // The best [shown, other shown] until the caption shows alone, or until the
  // time is up; from shot first, if given (a screenshot takes a second or more here).
  const watchCaption = async (shown, other, until, shot = null) => {
    let best = [0, 1];
    do {
      shot = shot || await screenshot(page);
      const shares = [shareShown(shot, shown), shareShown(shot, other)];
      if (shares[0] - shares[1] > best[0] - best[1]) best = shares;
      if (best[0] > 0.9 && best[1] < 0.5) break;
      shot = null;
      await sleep(100);
    } while (Date.now() < until);
    return best;
  };
  const hint1 = await watchCaption(wasd, drag, playClickAt + 4000, first);
  const hint2 = await watchCaption(drag, wasd, playClickAt + 9000);
  check(hint1[0] > 0.9 && hint1[1] < 0.5 && hint2[0] > 0.9 && hint2[1] < 0.5, 'the tutorial hints follow each other',
    `shown shares ${[...hint1, ...hint2].map((v) => v.toFixed(2)).join(', ')}`);

  // The ship starts at (500, 500), window row 268. Once the tutorial captions
  // (over the same rows) are gone, hold D and it travels right.
  const captionsGone = playClickAt + 13000 - Date.now();
  if (captionsGone > 0) await sleep(captionsGone);
  const before = await screenshot(page);
  await page.keyboard.down('d');
  await frames(page, 4, 1000);
  await page.keyboard.up('d');
  await frames(page, 2);
  const after = await screenshot(page);
  const from = shipX(before), to = shipX(after);
  check(to - from > 20, 'holding D moves the ship right', `ship from x ${from.toFixed(0)} to ${to.toFixed(0)}`);

  // A sweep with the button held takes enemies into a chain; the release launches.
  check(await sweepUntil(page, log, 'collision'), 'a sweep prints "collision"');
  check(await waitForLine(log, ' in select chain ', 10000), 'the release prints the launch lines');

  // The pad's left stick flies the ship back left.
  const beforeStick = await screenshot(page);
  await setPad(page, [-1, 0, 0, 0]);
  await frames(page, 4, 1000);
  await setPad(page, [0, 0, 0, 0]);
  await frames(page, 2);
  const afterStick = await screenshot(page);
  const stickFrom = shipX(beforeStick), stickTo = shipX(afterStick);
  check(stickFrom - stickTo > 20, 'the left stick moves the ship left',
    `ship from x ${stickFrom.toFixed(0)} to ${stickTo.toFixed(0)}`);

  // The right stick with the trigger held takes enemies; letting go launches.
  const launched = countLines(log, ' in select chain ');
  check(await padSweepUntil(page, log, 'collision'), 'a sweep with the right stick and the trigger prints "collision"');
  await setPad(page, [0, 0, 0, 0], 0);
  const end = Date.now() + 10000;
  while (countLines(log, ' in select chain ') <= launched && Date.now() < end) await sleep(50);
  check(countLines(log, ' in select chain ') > launched, "letting go of the trigger prints the launch lines");

  const audio = await page.evaluate(() => window.__audio);
  check(audio.buffers > 10 && audio.peak > 0.01, 'the audio callback makes sound',
    `${audio.buffers} buffers, peak ${audio.peak.toFixed(3)}`);

  // A hidden tab stands still and is silent; shown again, the game goes on.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const counts = () => page.evaluate(() => [window.__frames, window.__audio.buffers]);
  await setHidden(true);
  await sleep(300);  // buffers already queued may still be pushed
  const hiddenAt = await counts();
  await sleep(1000);
  const hiddenLater = await counts();
  check(hiddenLater[0] - hiddenAt[0] <= 1 && hiddenLater[1] === hiddenAt[1], 'a hidden tab pauses the game and its sound',
    `${hiddenLater[0] - hiddenAt[0]} frames and ${hiddenLater[1] - hiddenAt[1]} audio buffers while hidden`);
  await setHidden(false);
  await sleep(1000);
  const shown = await counts();
  check(shown[0] > hiddenLater[0] + 2 && shown[1] > hiddenLater[1], 'shown again, the game goes on');

  // The canvas follows the browser window, 4:3 within it.
  await page.setViewport({ width: 800, height: 450 });
  await frames(page, 2, 300);
  const resized = await page.$eval('#canvas', (c) => [c.width, c.height]);
  check(resized[0] === 600 && resized[1] === 450, 'the canvas follows the window, 4:3 within it', resized.join('x'));

  // Escape ends the game, tapped within one frame: the end panel shows, the
  // loop and the sound stop.
  await page.keyboard.press('Escape');
  const ended = await page.waitForSelector('#end:not([hidden])', { timeout: 10000 }).then(() => true, () => false);
  check(ended, 'Escape shows the end panel');
  const stopped = await page.evaluate(() => [window.__frames, window.__audio.buffers]);
  await sleep(1000);
  const later = await page.evaluate(() => [window.__frames, window.__audio.buffers]);
  check(later[0] - stopped[0] <= 1 && later[1] === stopped[1], 'the main loop and the audio stop',
    `${later[0] - stopped[0]} frames and ${later[1] - stopped[1]} audio buffers after the end`);
  check(await page.$eval('#again', (b) => b.textContent) === 'New game', 'the end panel offers a new game');

  // The game's result goes into the table in the browser's storage, and the
  // next page (a new game is a fresh page) shows it as the best on the splash.
  // The result is written inside the save, once the storage was loaded again.
  const saved = await page.waitForFunction(() => Module.playerFilesSaved > 0, { timeout: 10000 })
    .then(() => true, () => false);
  check(saved, 'the table reached the browser\'s storage');
  const result = log.lines.find((l) => l.startsWith('result: level ')) || '';
  const total = (/ total (-?\d+) rank 1$/.exec(result) || [])[1];
  check(total !== undefined, 'the game prints its result, first in the table', result);

  // Watch again: a fresh page plays the game just ended from the browser's
  // storage, with the lines the game printed, and ends on the end panel.
  const playLine = (l) => /^(enemy nr:|collision$|enemy colliding)/.test(l);
  const played = log.lines.filter(playLine);
  const stored = await page.evaluate(() => (localStorage.getItem('glowchain-last-replay') || '').length);
  check(stored > 0, 'the game is kept in the browser\'s storage', `${stored} characters`);
  check(await page.$eval('#watch', (b) => !b.hidden && b.textContent === 'Watch again'), 'the end panel offers to watch it again');
  const linesBefore = log.lines.length;
  await page.click('#watch');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  check(await page.$eval('#play', (b) => b.textContent) === 'Watch the last game', 'the new page offers the last game');
  await page.click('#play');
  const watched = await page.waitForSelector('#end:not([hidden])', { timeout: 120000 }).then(() => true, () => false);
  check(watched, 'the replay plays to its end');
  const replayed = log.lines.slice(linesBefore);
  check(replayed.every((l) => !l.includes('diverged')), 'the replay plays the same game', replayed.filter((l) => l.includes('diverged')).join(' '));
  check(JSON.stringify(replayed.filter(playLine)) === JSON.stringify(played), 'the replay prints the same launch and collision lines',
    `${played.length} lines played, ${replayed.filter(playLine).length} replayed`);
  check(replayed.includes(result), 'the replay ends with the same result line', replayed.filter((l) => l.startsWith('result:')).join(' '));

  // The same game, copied out of the page, checks out on the desktop and under
  // Node.js (the page's world without a browser) alike, with its result.
  const hostFolder = path.dirname(path.resolve(gameFolder));
  // With the page's table, so that the rank is where the result stands there.
  const checkEnv = playerEnv();
  const pageTable = await page.evaluate(() => FS.readFile('/home/web_user/.local/share/glowchain/scores.txt', { encoding: 'utf8' }));
  mkdirSync(path.join(checkEnv.XDG_DATA_HOME, 'glowchain'), { recursive: true });
  writeFileSync(path.join(checkEnv.XDG_DATA_HOME, 'glowchain', 'scores.txt'), pageTable);
  const browserReplay = path.join(checkEnv.HOME, 'browser.replay');
  writeFileSync(browserReplay, Buffer.from(await page.evaluate(() => localStorage.getItem('glowchain-last-replay') || ''), 'base64'));
  const { desktop } = checkBoth(check, 'the browser\'s game', hostFolder, folder, gameFolder, checkEnv, browserReplay);
  check(resultLine(desktop.stdout) === result, 'the browser\'s game ends on the desktop with its result line',
    `${resultLine(desktop.stdout)} | ${result}`);

  // A desktop game watched on a page of its own ends with the desktop's result
  // line: the page has no table yet, so the line is the one the desktop's check
  // prints without a table (where the played game's own row put it first).
  const desktopGame = await playDesktopGame(hostFolder, gameFolder, playerEnv());
  const playedLine = resultLine(desktopGame.out);
  check(desktopGame.status === 0 && playedLine !== '', 'a desktop game played with xdotool ends with a result',
    `${desktopGame.status} ${playedLine}`);
  const { desktop: desktopChecked } = checkBoth(check, 'the desktop game', hostFolder, folder, gameFolder, playerEnv(), desktopGame.file);
  const desktopResult = resultLine(desktopChecked.stdout);
  const withoutRank = (l) => l.replace(/ rank \d+$/, '');
  check(desktopResult !== '' && withoutRank(desktopResult) === withoutRank(playedLine), 'the desktop game checks out with the result it was played to',
    `${desktopResult} | ${playedLine}`);
  const fresh = await browser.createBrowserContext();
  const watchPage = await fresh.newPage();
  const watchLog = captureConsole(watchPage);
  const encoded = readFileSync(desktopGame.file).toString('base64');
  await watchPage.evaluateOnNewDocument((data) => {
    localStorage.setItem('glowchain-last-replay', data);
    sessionStorage.setItem('glowchain-watch', '1');
  }, encoded);
  await watchPage.goto(`${server.url}glowchain.html`);
  await watchPage.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  check(await watchPage.$eval('#play', (b) => b.textContent) === 'Watch the last game', 'the page offers the desktop game');
  await watchPage.click('#play');
  const watchedToEnd = await watchPage.waitForSelector('#end:not([hidden])', { timeout: 120000 }).then(() => true, () => false);
  check(watchedToEnd, 'the desktop game plays to its end in the browser');
  check(watchLog.lines.every((l) => !l.includes('diverged')), 'the desktop game plays the same in the browser');
  check(watchLog.lines.includes(desktopResult), 'the desktop game ends in the browser with the desktop\'s result line',
    `${watchLog.lines.filter((l) => l.startsWith('result:')).join(' ')} | ${desktopResult}`);
  await fresh.close();

  await page.setViewport({ width: 1024, height: 768 });
  await page.reload();
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  const kept = await page.evaluate(() => {
    try { return FS.readFile('/home/web_user/.local/share/glowchain/scores.txt', { encoding: 'utf8' }); }
    catch (e) { return String(e); }
  });
  check(kept.startsWith(`glowchain scores 1\n${total} `), 'the reloaded page finds the table', JSON.stringify(kept));
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 1500);
  const bestSplash = await screenshot(page);
  const bestShown = meanDifference(splash, bestSplash, 500, 275, 900, 335);
  check(bestShown > 4, 'the splash screen shows the best total', `mean difference ${bestShown.toFixed(1)}`);
  const elsewhere = meanDifference(splash, bestSplash, 0, 400, 1024, 768);
  check(elsewhere < 2, 'the rest of the splash screen is as before', `mean difference ${elsewhere.toFixed(1)}`);

  // A tap, as a touchpad's tap-to-click: the press and the release a few
  // milliseconds apart, within one frame, starts play; so do taps of Escape
  // end it (above).
  await page.mouse.move(900, 700);
  const framesBeforeTap = await page.evaluate(() => window.__frames);
  await page.mouse.down();
  await page.mouse.up();
  const framesDuringTap = await page.evaluate((n) => window.__frames - n, framesBeforeTap);
  await frames(page, 3, 1000);
  const tapped = await screenshot(page);
  check(meanDifference(bestSplash, tapped, 0, 0, 1024, 768) > 10, 'a tap starts play',
    `press and release within ${framesDuringTap} frame(s)`);
  await page.keyboard.press('Escape');
  check(await page.waitForSelector('#end:not([hidden])', { timeout: 10000 }).then(() => true, () => false),
    'a tap of Escape ends it');

  check(log.errors.length === 0, 'no console error', log.errors.slice(0, 5).join(' | '));
});
