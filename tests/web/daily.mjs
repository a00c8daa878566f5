// The day's run in the page served by a real world board, in headless
// Chromium: the start panel's "Daily run" button, the name typed in the game
// first (the day's run needs one), the ranked attempt played, sent and on the
// day's board; a new page's "Daily run" then says practice before the click
// and its run is not ranked. A page without a board says the day's run needs one.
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
});
