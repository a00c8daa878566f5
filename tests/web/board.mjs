// The page served by a real world board in headless Chromium: a name typed in
// the game, a game played and ended, its run sent to the board and listed
// there with the page's total; then the board's watch link plays that run to
// the same result. A game ended while the page is offline waits in the page's
// queue and is sent once the page is online again; a page opened again from
// its offline cache without its cookie still knows its board. The page's own
// queue refuses a name outside the rule in words.
// Usage: node board.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER (the desktop build
// with glowchain-board, the game and its game folder)
import { resolve } from 'node:path';
import {
  captureConsole, check, countFrames, frames, playAndEnd, runTest, sleep, startBoard, typeInGame, waitForLine,
} from './harness.mjs';

const [webFolder, hostGiven] = process.argv.slice(2);
const host = hostGiven && resolve(hostGiven);
if (!webFolder || !host) {
  console.error('usage: node board.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}

const resultOf = (lines) => {
  const line = lines.find((l) => /^result: level \d+ cleared \d+ total -?\d+ rank \d+$/.test(l));
  return line ? line.replace(/ rank \d+$/, '') : null;
};

const board = await startBoard(host, webFolder);
const origin = board.origin;
process.on('exit', () => board.stop());

await runTest('board web test', {}, async ({ browser }) => {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${origin}/play/glowchain.html`);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.waitForSelector('#world:not([hidden])', { timeout: 10000 });
  await page.click('#play');
  check(await waitForLine(log, 'hahah HAI', 20000), 'the game started');
  await sleep(1500);
  // The name, typed in the World page that W opens.
  await page.keyboard.press('KeyW');
  check(await waitForLine(log, `world: 0 rows from ${origin} (all)`, 10000), 'W opens the World page');
  await typeInGame(page, 'Web Player');
  await page.keyboard.press('Enter');
  check(await waitForLine(log, `world: name Web Player kept for ${origin}`, 5000), 'the name is typed in the game');
  await page.keyboard.press('Escape');
  await frames(page, 3, 300);
  await playAndEnd(page);
  check(await waitForLine(log, 'board: sent ', 20000), 'the page sent its game', log.lines.slice(-5).join('\n'));
  const sent = log.lines.find((l) => l.startsWith('board: sent '));
  const id = sent ? sent.split(' ')[2] : '';
  const played = resultOf(log.lines);
  let run = null;
  for (let i = 0; i < 240; ++i) {
    run = await (await fetch(`${origin}/api/runs/${id}`)).json().catch(() => null);
    if (run && run.status !== 'pending') break;
    await sleep(500);
  }
  check(run && run.status === 'listed', 'the board listed the run', JSON.stringify(run) + board.log());
  check(run && run.name === 'Web Player', 'under the typed name', JSON.stringify(run));
  check(run && played === `result: level ${run.level} cleared ${run.cleared} total ${run.total}`,
    'with the page\'s result', `${played} vs ${JSON.stringify(run)}`);
  const html = await (await fetch(`${origin}/`)).text();
  check(html.includes(`/play/glowchain.html?watch=${id}`), 'the board links the row to the game page');

  const watcher = await browser.newPage();
  const watchLog = captureConsole(watcher);
  await watcher.goto(`${origin}/play/glowchain.html?watch=${id}`);
  await watcher.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await watcher.click('#play');
  check(await waitForLine(watchLog, 'result: ', 120000), 'the watched run played to its end');
  check(resultOf(watchLog.lines) === played, 'to the same result', `${resultOf(watchLog.lines)} vs ${played}`);
  check(!watchLog.lines.some((l) => l.startsWith('board: sent')), 'a watched run is not sent again');

  // Offline: the next game waits in the page's queue, and goes once the page is online.
  await watcher.close();
  await page.bringToFront();
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  const from = log.lines.length;
  await page.click('#play');
  check(await waitForLine(log, 'hahah HAI', 20000), 'the next game started');
  await sleep(1500);
  await page.setOfflineMode(true);
  await playAndEnd(page);
  const since = () => ({ lines: log.lines.slice(from) });
  check(await waitForLine(since(), `board: ${origin} not reached (`, 20000) && !since().lines.some((l) => l.startsWith('board: sent ')),
    'offline, the game waits', since().lines.filter((l) => l.startsWith('board: ')).join(' | '));
  check(await page.evaluate(() => Module.board.pending()) === 1, 'in the page\'s queue');
  await page.setOfflineMode(false);
  let sentAgain = false;
  for (let i = 0; i < 100 && !sentAgain; ++i) {
    sentAgain = log.lines.slice(from).some((l) => l.startsWith('board: sent '));
    await sleep(200);
  }
  check(sentAgain && await page.evaluate(() => Module.board.pending()) === 0, 'online again, the page sends it',
    log.lines.slice(from).filter((l) => l.startsWith('board: ')).join(' | '));

  // Closed and opened again from the offline cache, its cookie gone: the page
  // still knows its board from its storage, and its next game waits, then goes
  // under the name kept.
  await page.close();
  const again = await browser.newPage();
  const againLog = captureConsole(again);
  const cdp = await again.target().createCDPSession();
  await cdp.send('Network.clearBrowserCookies');
  await again.setOfflineMode(true);
  await again.goto(`${origin}/play/glowchain.html`);
  await again.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  check(await again.$('#world:not([hidden])') !== null, 'from the offline cache, the page names its board');
  await again.click('#play');
  check(await waitForLine(againLog, 'hahah HAI', 20000), 'a game started from the offline cache');
  await sleep(1500);
  await playAndEnd(again);
  check(await waitForLine(againLog, `board: ${origin} not reached (`, 20000), 'its game waits, with its line',
    againLog.lines.filter((l) => l.startsWith('board: ')).join(' | '));
  check(await again.evaluate(() => Module.board.pending()) === 1, 'in the queue');
  await again.setOfflineMode(false);
  await again.evaluate(() => window.dispatchEvent(new Event('online')));
  check(await waitForLine(againLog, 'board: sent ', 20000), 'online again, it is sent',
    againLog.lines.filter((l) => l.startsWith('board: ')).join(' | '));
  const last = againLog.lines.find((l) => l.startsWith('board: sent ')) || '';
  const kept = await (await fetch(`${origin}/api/runs/${last.split(' ')[2]}`)).json().catch(() => null);
  check(kept && kept.name === 'Web Player', 'with the name kept', JSON.stringify(kept));

  // A name outside the rule reaching the page's queue is refused in words, and nothing is queued.
  for (const bad of ['Zoë 🚀', '<b>bold</b>', 'x'.repeat(40), ' Ada', 'Ada  L']) {
    await again.evaluate((name) => Module.board.queueRun('1-2', name, new Uint8Array(4)), bad);
    check(await waitForLine(againLog, `board: the name "${bad.slice(0, 40)}" is not taken (`, 5000),
      `the name ${bad} is refused in words`, againLog.lines.slice(-3).join(' | '));
    check(await again.evaluate(() => Module.board.pending()) === 0, `and ${bad} queues nothing`);
  }
});
