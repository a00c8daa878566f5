// The day's run in the page served by a real world board, in headless
// Chromium: the start panel's "Daily run" button, the name typed in the game
// first (the day's run needs one), the ranked attempt played, sent and on the
// day's board; a new page's "Daily run" then says practice before the click
// and its run is not ranked. While the day lasts, its runs are watched from the
// World page's Daily page by the player who made the attempt (the page sends
// its key with the replay's read); another browser's player, with no attempt,
// is told so in the board's words. A page without a board says the day's run needs one.
// Usage: node daily.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { resolve } from 'node:path';
import {
  captureConsole, check, countFrames, frames, playAndEnd, runTest, sleep, startBoard, typeInGame, waitForLine,
} from './harness.mjs';

const [webFolder, hostGiven] = process.argv.slice(2);
const host = hostGiven && resolve(hostGiven);
if (!webFolder || !host) {
  console.error('usage: node daily.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}

const board = await startBoard(host, webFolder);
const origin = board.origin;
process.on('exit', () => board.stop());

// The run the page sent, once the board has checked it.
async function checkedRun(log, from) {
  let sent = null;
  for (let i = 0; i < 100 && !sent; ++i) {
    sent = log.lines.slice(from).find((l) => l.startsWith('board: sent '));
    if (!sent) await sleep(200);
  }
  if (!sent) return null;
  const id = sent.split(' ')[2];
  let run = null;
  for (let i = 0; i < 240; ++i) {
    run = await (await fetch(`${origin}/api/runs/${id}`)).json().catch(() => null);
    if (run && run.status !== 'pending') break;
    await sleep(500);
  }
  return run;
}

await runTest('daily web test', {}, async ({ browser }) => {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${origin}/play/glowchain.html`);
  await page.waitForSelector('#daily:not([hidden])', { timeout: 60000 });
  await page.click('#daily');
  check(await waitForLine(log, 'daily: the daily run needs a name', 20000), 'without a name the day\'s run asks for one',
    log.lines.slice(-5).join('\n'));
  // The name, typed in the World page; then Y on the splash screen.
  await sleep(1000);
  await page.keyboard.press('KeyW');
  check(await waitForLine(log, `world: 0 rows from ${origin} (all)`, 10000), 'W opens the World page');
  await typeInGame(page, 'Day Web');
  await page.keyboard.press('Enter');
  check(await waitForLine(log, `world: name Day Web kept for ${origin}`, 5000), 'the name is typed in the game');
  await page.keyboard.press('Escape');
  await frames(page, 3, 300);
  const from = log.lines.length;
  await page.keyboard.press('KeyY');
  const day = new Date().toISOString().slice(0, 10);
  check(await waitForLine(log, `daily: ${day} ranked from ${origin}`, 20000), 'Y starts the ranked attempt',
    log.lines.slice(from).join('\n'));
  await sleep(1500);
  await playAndEnd(page);
  const ranked = await checkedRun(log, from);
  check(ranked && ranked.status === 'listed' && ranked.daily === day && ranked.ranked === true && ranked.live === true,
    'the ranked attempt is listed, live, on the day', JSON.stringify(ranked) + board.log());
  const dayBoard = await (await fetch(`${origin}/api/board?daily=today`)).json();
  check(dayBoard.runs.length === 1 && dayBoard.runs[0].name === 'Day Web', 'on the day\'s board', JSON.stringify(dayBoard));

  // A new page: its "Daily run" says practice before the click, and is not ranked.
  await page.click('#again');
  await page.waitForSelector('#daily:not([hidden])', { timeout: 60000 });
  const again = log.lines.length;
  await page.click('#daily');
  check(await waitForLine(log, `daily: ${day} practice from ${origin}`, 20000),
    'the second start of the day is practice', log.lines.slice(again).join('\n'));
  const said = log.lines.slice(again);
  const practiceAt = said.findIndex((l) => l === 'practice: your ranked run of today is done');
  check(practiceAt >= 0 && practiceAt < said.findIndex((l) => l.startsWith(`daily: ${day} practice`)),
    'said before the start', said.join('\n'));
  await sleep(1500);
  await playAndEnd(page);
  const practice = await checkedRun(log, again);
  check(practice && practice.status === 'listed' && practice.ranked === false, 'practice is listed, not ranked',
    JSON.stringify(practice));
  const still = await (await fetch(`${origin}/api/board?daily=today`)).json();
  check(still.runs.length === 1, 'the day\'s board is as it was', JSON.stringify(still));

  // The day's runs from the World page's Daily page (4), Enter on the first row.
  const since = (l, from) => ({ get lines() { return l.lines.slice(from); } });
  // name: typed first, as the World page of a player with none asks for one.
  const watchFirstDaily = async (p, l, name = '') => {
    const at = l.lines.length;
    await p.keyboard.press('KeyW');
    await frames(p, 3, 300);
    if (name) {
      await typeInGame(p, name);
      await p.keyboard.press('Enter');
      check(await waitForLine(since(l, at), `world: name ${name} kept for ${origin}`, 5000), 'a name is typed',
        l.lines.slice(at).join(' | '));
      await frames(p, 3, 300);
    }
    await p.keyboard.press('Digit4');
    check(await waitForLine(since(l, at), `world: 1 rows from ${origin} (daily)`, 10000), 'the World page reads the day',
      l.lines.slice(at).join(' | '));
    await frames(p, 3, 300);
    await p.keyboard.press('Enter');
    return at;
  };
  // Another player, in a browser of its own, who has made no attempt today: the board's words.
  const other = await browser.createBrowserContext();
  const stranger = await other.newPage();
  const strangerLog = captureConsole(stranger);
  await stranger.evaluateOnNewDocument(countFrames);
  await stranger.goto(`${origin}/play/glowchain.html`);
  await stranger.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await stranger.click('#play');
  await stranger.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(stranger, 3, 500);
  let at = await watchFirstDaily(stranger, strangerLog, 'Day Scout');
  const refused = `world: ${ranked.id} cannot be watched (a day's runs are watched, while the day lasts, only by ` +
    'players who have made its ranked attempt)';
  check(await waitForLine(since(strangerLog, at), refused, 10000), 'a player with no attempt today is told so in the board\'s words',
    strangerLog.lines.slice(at).join(' | '));
  // The browser's own line for the 403 is no fault of the page's.
  const before = await stranger.evaluate(() => window.__frames);
  await frames(stranger, 10, 300);
  const faults = strangerLog.errors.filter((e) => !e.startsWith('request failed') && !e.startsWith('Failed to load resource'));
  check(faults.length === 0 && await stranger.evaluate(() => window.__frames) > before, 'and the page goes on',
    faults.join(' | '));
  await other.close();

  // The player who made it watches the day's run.
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 500);
  at = await watchFirstDaily(page, log);
  check(await waitForLine(since(log, at), `world: watching ${ranked.id} (Day Web, rank 1)`, 10000),
    'the player who made the attempt watches the day\'s run', log.lines.slice(at).join(' | '));
});
