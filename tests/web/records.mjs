// The records and the demo in the page: a short game played and ended (its
// result said in words on the end panel); on the next page Tab opens the
// records, Enter watches the best row with the game's own lines and result
// line (a hidden tab holding it where it stood), Escape ends a second
// watching and Escape again goes back to the splash without ending the game;
// a click then starts play. With the demo's wait shortened, the demo starts
// with its line and none of the game's, a key ends it and only it, and a
// click starts play. A damaged row's replay says why and the game goes on;
// the pad's Y and B open and leave the records.
// Usage: node records.mjs BUILD_WEB_FOLDER
import {
  captureConsole, check, countFrames, frames, key, meanDifference, pressPadButton, runTest, screenshot, scriptedPad,
  sleep, startPage, sweepUntil, waitForLine,
} from './harness.mjs';

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node records.mjs BUILD_WEB_FOLDER');
  process.exit(2);
}

const kData = '/home/web_user/.local/share/glowchain';
const playLine = (l) => /^(enemy nr:|collision$|enemy colliding)/.test(l);
const resultOf = (lines) => lines.filter((l) => l.startsWith('result: ')).pop() || '';

// The page as a hidden tab (the game stops its passes), or shown again.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

const endShown = (page) => page.$eval('#end', (e) => !e.hidden);

// A click on the splash screen starts play: the picture changes.
async function clickStartsPlay(page, splash, what) {
  await page.mouse.click(900, 700);
  await frames(page, 4, 1500);
  const shot = await screenshot(page);
  check(meanDifference(splash, shot) > 10 && !(await endShown(page)), what,
    `mean difference ${meanDifference(splash, shot).toFixed(1)}`);
}

await runTest('web records', { folder }, async ({ browser, server }) => {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.evaluateOnNewDocument(scriptedPad);
  await page.goto(`${server.url}glowchain.html`);

  // A short game with a chain, ended with Escape: its result in words on the end panel.
  await startPage(page);
  await page.mouse.click(900, 700);
  const playedFrom = Date.now();
  await frames(page, 3, 1000);
  // A chain, so that the game prints lines of its own.
  await sweepUntil(page, log, 'collision');
  await frames(page, 10, 2000);
  await page.keyboard.press('Escape');
  const playedMs = Date.now() - playedFrom;
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await page.waitForFunction(() => Module.playerFilesSaved > 0, { timeout: 20000 });
  const result = resultOf(log.lines);
  const m = /^result: level (\d+) cleared (\d+) total (-?\d+) rank 1$/.exec(result);
  check(m !== null, 'the game ends first in the table', result);
  const words = await page.$eval('#result', (e) => e.textContent);
  check(m !== null && words === `Total ${m[3]}, ${m[2] === '1' ? '1 level' : `${m[2]} levels`} cleared, rank 1 of your ten best.`,
    'the end panel says the result in words', words);
  const played = log.lines.filter(playLine);
  check(played.length > 0, 'the game printed its lines', `${played.length} lines`);

  // The next page: the records from the splash screen.
  await startPage(page);
  const splash = await screenshot(page);
  await key(page, 'Tab');
  const records = await screenshot(page);
  check(meanDifference(splash, records) > 10, 'Tab opens the records', `mean difference ${meanDifference(splash, records).toFixed(1)}`);
  // Hidden for 4 s while it plays: it stands still, and goes on from there
  // rather than hurrying through the time away.
  let from = log.lines.length;
  const watchFrom = Date.now();
  await key(page, 'Enter');
  await sleep(1500);
  await setHidden(page, true);
  await sleep(4000);
  await setHidden(page, false);
  const watchedToEnd = await (async () => {
    const end = Date.now() + 120000;
    while (Date.now() < end) {
      if (resultOf(log.lines.slice(from))) return true;
      await sleep(100);
    }
    return false;
  })();
  const watchedMs = Date.now() - watchFrom;
  const watched = log.lines.slice(from);
  check(watchedMs > playedMs + 3000, 'a hidden tab holds the replay where it stood',
    `played for ${playedMs} ms, watched in ${watchedMs} ms with 4000 ms hidden`);
  check(watchedToEnd && resultOf(watched) === result, 'Enter watches the best row to its result line',
    resultOf(watched));
  check(JSON.stringify(watched.filter(playLine)) === JSON.stringify(played), 'the watched game prints the game\'s lines',
    `${played.length} played, ${watched.filter(playLine).length} watched`);
  check(watched.every((l) => !l.includes('diverged')), 'the watched game plays the same game');
  await frames(page, 3, 500);
  const back = await screenshot(page);
  check(meanDifference(records, back) < 4, 'the records come back after the replay', `mean difference ${meanDifference(records, back).toFixed(1)}`);

  // Watched again, Escape ends it; Escape again goes back to the splash, and
  // the game goes on.
  from = log.lines.length;
  await key(page, 'Enter');
  await frames(page, 10, 1500);
  const watching = await screenshot(page);
  check(meanDifference(records, watching) > 10, 'Enter watches it again');
  await key(page, 'Escape');
  check(resultOf(log.lines.slice(from)) === '', 'Escape ends the watching before its end');
  const again = await screenshot(page);
  check(meanDifference(records, again) < 4, 'Escape brings the records back', `mean difference ${meanDifference(records, again).toFixed(1)}`);
  await key(page, 'Escape');
  const splashAgain = await screenshot(page);
  check(!(await endShown(page)) && meanDifference(splash, splashAgain) < 6, 'Escape goes back to the splash without ending the game',
    `mean difference ${meanDifference(splash, splashAgain).toFixed(1)}`);
  // The pad's Y opens the records, B goes back.
  await pressPadButton(page, 3);
  const padRecords = await screenshot(page);
  await pressPadButton(page, 1);
  const padBack = await screenshot(page);
  check(meanDifference(records, padRecords) < 4 && meanDifference(splash, padBack) < 6, 'the pad\'s Y opens the records and B goes back',
    `mean differences ${meanDifference(records, padRecords).toFixed(1)}, ${meanDifference(splash, padBack).toFixed(1)}`);
  // A damaged replay in the best row: chosen, the game says why and goes on
  // (the replay is put back after).
  await key(page, 'Tab');
  const [best, kept] = await page.evaluate((data) => {
    const id = FS.readFile(`${data}/scores.txt`, { encoding: 'utf8' }).split('\n')[1].split(' ').pop();
    const bytes = Array.from(FS.readFile(`${data}/replays/${id}`));
    FS.writeFile(`${data}/replays/${id}`, 'not a replay');
    return [id, bytes];
  }, kData);
  from = log.lines.length;
  await key(page, 'Enter');
  await frames(page, 3, 500);
  const said = log.lines.slice(from);
  check(said.some((l) => l.startsWith(`replay ${kData}/replays/${best}: `)) && !resultOf(said),
    'a damaged replay says why and is not watched', said.join(' | '));
  await page.evaluate((data, id, bytes) => FS.writeFile(`${data}/replays/${id}`, Uint8Array.from(bytes)), kData, best, kept);
  await key(page, 'Escape');

  await clickStartsPlay(page, splash, 'a click then starts a game');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await page.waitForFunction(() => Module.playerFilesSaved > 0, { timeout: 20000 });

  // The demo, after a wait of three seconds: each step after it comes sooner,
  // or the demo would start again.
  await page.evaluate(() => localStorage.setItem('glowchain-demo-seconds', '3'));
  from = log.lines.length;
  await startPage(page);
  const demoSplash = await screenshot(page);
  check(await waitForLine({ get lines() { return log.lines.slice(from); } }, 'demo: ', 20000), 'left alone, the splash plays the demo');
  const demoAt = log.lines.length;
  await frames(page, 10, 2500);
  const duringDemo = log.lines.slice(demoAt);
  check(log.lines.slice(from).filter((l) => l.startsWith('demo: ')).length === 1 &&
    !duringDemo.some((l) => playLine(l) || l.startsWith('result: ')), 'the demo prints its line and none of the game\'s',
    duringDemo.slice(0, 5).join(' | '));
  const demo = await screenshot(page);
  check(meanDifference(demoSplash, demo) > 10, 'the demo shows the game');
  await key(page, 'x');
  const afterDemo = await screenshot(page);
  check(!(await endShown(page)) && meanDifference(demoSplash, afterDemo) < 6, 'a key ends the demo and does nothing else',
    `mean difference ${meanDifference(demoSplash, afterDemo).toFixed(1)}`);

  await clickStartsPlay(page, demoSplash, 'after the demo a click starts a game');

  // The damaged replay's line goes to standard error, which the page logs as an error.
  const errors = log.errors.filter((l) => !l.startsWith(`replay ${kData}/replays/${best}: `));
  check(errors.length === 0, 'no console error', errors.slice(0, 5).join(' | '));
});
