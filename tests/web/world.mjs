// The world page in the browser, against the board that serves the page: the
// name typed in the game (a doubled space refused in words), a game sent and
// listed, the world view with its rank for each period, a world run watched
// to the board's total; the browser closed and started again on the same
// profile, offline, still knows its board and sends its next game once
// online; on another device a board that never answers holds no frame, a
// game without a name is not sent, a name held by the desktop's key is
// refused in words, and the desktop's identity code typed in the game makes
// that name this player's; a watch link says whose run it is, ends with the
// board's rank, and its New game is the plain page.
// Usage: node world.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  captureConsole, check, countFrames, frames, launch, meanDifference, playAndEnd, runTest, screenshot, sleep, startBoard,
  sweepUntil, typeInGame, waitForLine,
} from './harness.mjs';
import { playerEnv } from './replay_checks.mjs';

const [webFolder, hostGiven] = process.argv.slice(2);
const host = hostGiven && resolve(hostGiven);
if (!webFolder || !host) {
  console.error('usage: node world.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}

// Where the World page draws a refusal: the right column, below the
// player's runs (window rows, top down).
const kRefusalRows = [540, 330, 1024, 430];
// Where the identity code shows: the rows above the keys' line.
const kCodeRows = [0, 640, 1024, 700];
const here = dirname(fileURLToPath(import.meta.url));
// The name typed in the game: letters beyond ASCII, as a keyboard that has them types them.
const kTyped = 'Wéb Plàyer Zoë';
const since = (log, from) => ({ get lines() { return log.lines.slice(from); } });

async function key(page, name) {
  await page.keyboard.press(name);
  await frames(page, 3, 200);
}

// A fresh page at url with the game started on its button; its console.
async function openGame(page, url) {
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(url);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  return log;
}
async function clickPlay(page, log) {
  const from = log.lines.length;
  await page.click('#play');
  check(await waitForLine(since(log, from), 'hahah HAI', 20000), 'the game starts');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 500);
}

// The id of the run the last "board: sent" line names.
function sentId(log, from) {
  const line = log.lines.slice(from).filter((l) => l.startsWith('board: sent ')).pop();
  return line ? line.split(' ')[2] : '';
}

async function runOnBoard(origin, id) {
  for (let i = 0; i < 240; ++i) {
    const run = await (await fetch(`${origin}/api/runs/${id}`)).json().catch(() => null);
    if (run && run.status !== 'pending') return run;
    await sleep(500);
  }
  return null;
}

// The desktop game sends what waits in its queue when it starts: its key is
// made then, in its own player folders. Its window opens on an X server of
// its own, so that a test sharing this one finds only its own windows.
async function desktopSends(origin, name, replay) {
  const env = playerEnv();
  const outbox = join(env.XDG_DATA_HOME, 'glowchain', 'outbox');
  mkdirSync(outbox, { recursive: true });
  writeFileSync(join(outbox, '20270102120000-1'), Buffer.concat([Buffer.from(`glowchain run 1\nname ${name}\n`), replay]));
  const game = spawn(join(here, '..', 'with_xvfb.sh'), [join(host, 'glowchain'), '--board', origin, '--name', name],
    { cwd: join(host, 'game'), env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let out = '';
  game.stdout.on('data', (d) => { out += d; });
  for (let i = 0; i < 300 && !out.includes('board: '); ++i) await sleep(100);
  try { process.kill(-game.pid, 'SIGTERM'); } catch (e) { /* ended */ }
  const key = readFileSync(join(env.XDG_DATA_HOME, 'glowchain', 'board-key.txt'), 'utf8').split('\n')[1] || '';
  return { out, key };
}

const board = await startBoard(host, webFolder);
const origin = board.origin, play = `${origin}/play/glowchain.html`;
const profile = mkdtempSync(join(tmpdir(), 'glowchain-profile-'));
process.on('exit', () => { board.stop(); rmSync(profile, { recursive: true, force: true }); });

await runTest('web world', {}, async ({ browser: other }) => {
  // The first device, on a profile kept for its return visit.
  let browser = await launch([], { userDataDir: profile });
  let page = await browser.newPage();
  let log = await openGame(page, play);
  check(await page.$('#board-name') === null, 'the page has no name field of its own');
  check(await page.$eval('#world', (e) => !e.hidden && e.textContent.includes(location.origin)),
    'the start panel names its board');
  await clickPlay(page, log);

  // The page's rule (the game's compiled tables) and the board's (ICU) agree on
  // every name of a table: taken by both, or refused by both.
  const names = ['Ann', 'José', 'Zoë', 'Łódź Æsir', 'Ελένη', 'Иван 3', '.Alice', 'Straße', 'a'.repeat(24), 'é'.repeat(24),
    '', 'a'.repeat(25), 'é'.repeat(25), 'Jose\u0301', '\u0410lice', 'Ivan Иван', 'a/b', '<b>', '€uro', 'a\u200bb',
    '\ud83d\ude00', ' Ann', 'Ann ', 'Ca  rol', 'ǅ', '\ud800'];
  for (const name of names) {
    const words = await page.evaluate((n) => Module.ccall('glowchain_name_problem', 'string', ['string'], [n]), name);
    // (A lone surrogate has no UTF-8: the page's code gets its three bytes, and so does the board.)
    const query = name === '\ud800' ? '%ED%A0%80' : encodeURIComponent(name);
    const status = (await fetch(`${origin}/api/runs?name=${query}`).catch(() => ({ status: 0 }))).status;
    check((words === '') === (status === 200) && (status === 200 || status === 400),
      `the page and the board agree on ${JSON.stringify(name)}`, `page: "${words}", board: ${status}`);
  }

  // W on the splash: the world page, which asks for the name.
  let from = log.lines.length;
  await key(page, 'KeyW');
  check(await waitForLine(since(log, from), `world: 0 rows from ${origin} (all)`, 10000), 'W reads the board',
    log.lines.slice(from).join(' | '));
  await typeInGame(page, 'Web  P');
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), 'world: name "Web  P" not taken (no two spaces in a row)', 5000),
    'a doubled space is refused in words', log.lines.slice(from).join(' | '));
  for (let i = 0; i < 6; ++i) await key(page, 'Backspace');
  // Letters of two scripts (a Cyrillic А among Latin letters): refused in words.
  await typeInGame(page, 'Wéb \u0410l');
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), 'world: name "Wéb \u0410l" not taken (letters of one script', 5000),
    'letters of two scripts are refused in words', log.lines.slice(from).join(' | '));
  for (let i = 0; i < 6; ++i) await key(page, 'Backspace');
  await typeInGame(page, kTyped);
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), `world: name ${kTyped} kept for ${origin}`, 5000), 'the name typed is kept',
    log.lines.slice(from).join(' | '));
  await key(page, 'Escape');

  // A game with a chain, sent and listed under that name.
  from = log.lines.length;
  await page.mouse.click(900, 700);
  await frames(page, 3, 1000);
  check(await sweepUntil(page, log, 'collision'), 'a chain scores');
  await playAndEnd(page);
  check(await waitForLine(since(log, from), 'board: sent ', 20000), 'the game is sent', log.lines.slice(from).join(' | '));
  const first = sentId(log, from);
  const run = await runOnBoard(origin, first);
  check(run && run.status === 'listed' && run.name === kTyped && run.total > 0, 'and listed under the typed name',
    JSON.stringify(run));

  // The next page: the world view with that run first, for every period, and watched from its row.
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await clickPlay(page, log);
  for (const [press, period] of [['KeyW', 'all'], ['Digit2', 'week'], ['Digit3', 'day'], ['Digit1', 'all']]) {
    const at = log.lines.length;
    await key(page, press);
    check(await waitForLine(since(log, at), `world: 1 rows from ${origin} (${period})`, 10000), `the view reads ${period}`,
      log.lines.slice(at).join(' | '));
  }
  from = log.lines.length;
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), `world: watching ${first} (${kTyped}, rank 1)`, 10000),
    'Enter watches the first row with its name and rank', log.lines.slice(from).join(' | '));
  check(await waitForLine(since(log, from), 'result: ', 120000), 'the world run plays to its end');
  const watched = log.lines.slice(from).find((l) => l.startsWith('result: ')) || '';
  check(run && watched.includes(` total ${run.total} `), 'to the board\'s total', `${watched} vs ${run && run.total}`);
  await frames(page, 5, 500);
  await key(page, 'Escape');
  // The page kept whole for offline play before the browser closes.
  await page.waitForSelector('#offline:not([hidden])', { timeout: 60000 });
  await browser.close();

  // Started again on the same profile, offline: the page from its cache
  // knows its board, and its game waits, then goes once online.
  browser = await launch([], { userDataDir: profile });
  try {
    page = await browser.newPage();
    await page.setOfflineMode(true);
    log = await openGame(page, play);
    check(await page.$eval('#world', (e) => !e.hidden), 'from the offline cache the page knows its board');
    await clickPlay(page, log);
    from = log.lines.length;
    // Its World page says at once that the board is not reached.
    const asked = Date.now();
    await key(page, 'KeyW');
    check(await waitForLine(since(log, from), `world: ${origin} not reached (`, 5000), 'offline, the World page says so',
      `${Date.now() - asked} ms: ${log.lines.slice(from).join(' | ')}`);
    await key(page, 'Escape');
    from = log.lines.length;
    await playAndEnd(page);
    check(await waitForLine(since(log, from), `board: ${origin} not reached (`, 20000), 'offline, its game waits with its line',
      log.lines.slice(from).join(' | '));
    check(await page.evaluate(() => Module.board.pending()) === 1, 'in the page\'s queue');
    await page.setOfflineMode(false);
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    check(await waitForLine(since(log, from), 'board: sent ', 20000), 'online again, it is sent');
    const again = await runOnBoard(origin, sentId(log, from));
    check(again && again.name === kTyped, 'under the name typed before', JSON.stringify(again));
  } finally {
    await browser.close();
  }

  // Another device. A board that never answers holds no frame: the World
  // page draws on, and says so once the read's 15 s are up.
  const device = await (other.createBrowserContext || other.createIncognitoBrowserContext).call(other);
  page = await device.newPage();
  log = await openGame(page, play);
  await clickPlay(page, log);
  check(await page.evaluate(() => Module.board.present()), 'the other device knows the board that served it');
  // Once the offline worker takes the page (as soon as its cache is whole), the
  // page's requests go through it and this page's interception never sees them.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  const held = [], passed = [];
  const hold = (r) => {
    if (r.isInterceptResolutionHandled()) return;
    if (r.url().includes('/api/board?')) return held.push(r);
    passed.push(r.url());
    r.continue();
  };
  page.on('request', hold);
  from = log.lines.length;
  await key(page, 'KeyW');
  // The read goes out in the frame that takes W, but a loaded machine can
  // bring the browser's word of it late: the frames are counted once it is held.
  for (let i = 0; i < 200 && held.length === 0; ++i) await sleep(50);
  const before = await page.evaluate(() => window.__frames);
  await sleep(2000);
  const drawn = await page.evaluate(() => window.__frames) - before;
  const worker = await page.evaluate(() => (navigator.serviceWorker.controller ? 'the offline worker\'s' : 'no worker\'s'));
  check(held.length === 1 && drawn >= 10 && !log.lines.slice(from).some((l) => l.startsWith('world: ')),
    'a board that does not answer holds no frame', `${held.length} reads held, ${drawn} frames in 2 s; ` +
    `a page of ${worker}; let through: ${passed.join(' ') || 'none'}; ${log.lines.slice(from).join(' | ')}`);
  check(await waitForLine(since(log, from), `world: ${origin} not reached (no answer within 15 s)`, 20000),
    'and the World page says so after 15 s', log.lines.slice(from).join(' | '));
  page.off('request', hold);
  await page.setRequestInterception(false);
  await page.setBypassServiceWorker(false);
  await key(page, 'Escape');
  await key(page, 'Escape');
  // A game without a name is not sent, and says so.
  from = log.lines.length;
  await playAndEnd(page);
  check(await waitForLine(since(log, from), 'board: no name yet, so this game is not sent', 10000),
    'without a name the game is not sent, with its line', log.lines.slice(from).join(' | '));
  const unsent = Buffer.from(await page.evaluate(() => localStorage.getItem('glowchain-last-replay')), 'base64');

  // The desktop holds "Ada L." with its key.
  const desktop = await desktopSends(origin, 'Ada L.', unsent);
  check(desktop.out.includes(`board: sent `) && /^[0-9a-f]{64}$/.test(desktop.key), 'the desktop sends under Ada L.',
    desktop.out);

  // Here the same name is another key's: refused, in words.
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await clickPlay(page, log);
  from = log.lines.length;
  await key(page, 'KeyW');
  await typeInGame(page, 'Ada L.');
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), `world: name Ada L. kept for ${origin}`, 5000), 'Ada L. typed');
  await waitForLine(since(log, from), `world: 2 rows from ${origin} (all)`, 10000);
  await frames(page, 3, 300);
  const unrefused = await screenshot(page);
  await key(page, 'Escape');
  await playAndEnd(page);
  check(await waitForLine(since(log, from), 'refused run ', 20000) &&
    log.lines.slice(from).some((l) => l.includes('(this name is held by another key)')),
  'a name held by another key is refused with the board\'s words', log.lines.slice(from).join(' | '));
  check((await page.evaluate(() => Module.board.refusal())) === 'Ada L.: this name is held by another key',
    'the world view has the words to show');
  // The next page's World view draws them below the player's runs.
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await clickPlay(page, log);
  from = log.lines.length;
  await key(page, 'KeyW');
  await waitForLine(since(log, from), `world: 2 rows from ${origin} (all)`, 10000);
  await frames(page, 3, 300);
  const refused = await screenshot(page);
  const there = kRefusalRows, elsewhere = [0, 0, 520, 768];
  check(meanDifference(unrefused, refused, there) > 4 && meanDifference(unrefused, refused, elsewhere) < 2,
    'the World page shows the refusal beside the name', `${meanDifference(unrefused, refused, there).toFixed(1)} there, ` +
    `${meanDifference(unrefused, refused, elsewhere).toFixed(1)} elsewhere`);

  // The desktop's identity code typed in the game (K in that World page): the
  // name is this player's now.
  await key(page, 'KeyK');
  await typeInGame(page, desktop.key.match(/.{1,4}/g).join(' '));
  await key(page, 'Enter');
  check(await waitForLine(since(log, from), 'world: identity code kept; runs go as that player\'s', 5000),
    'the identity code is taken', log.lines.slice(from).join(' | '));
  check(await page.evaluate(() => localStorage.getItem('glowchain-board-key')) === desktop.key, 'as this page\'s secret');
  // I shows it, at the foot of the page.
  await frames(page, 3, 300);
  const hidden = await screenshot(page);
  await key(page, 'KeyI');
  await frames(page, 3, 300);
  const shown = await screenshot(page);
  check(meanDifference(hidden, shown, kCodeRows) > 4, 'I shows the identity code in the page',
    meanDifference(hidden, shown, kCodeRows).toFixed(1));
  await key(page, 'KeyI');
  await key(page, 'Escape');
  from = log.lines.length;
  await playAndEnd(page);
  check(await waitForLine(since(log, from), 'board: sent ', 20000), 'the next game is sent', log.lines.slice(from).join(' | '));
  const carried = await runOnBoard(origin, sentId(log, from));
  check(carried && carried.name === 'Ada L.' && carried.status === 'listed', 'and listed under the desktop\'s name',
    JSON.stringify(carried));

  // A watch link: whose run, then its board rank at the end, and a New game on the plain page.
  const now = await runOnBoard(origin, first);
  page = await device.newPage();
  log = await openGame(page, `${play}?watch=${first}`);
  const said = await page.$eval('#watched', (e) => (e.hidden ? '' : e.textContent));
  const date = now.date.replace('T', ' ').replace(/:\d\dZ$/, ' UTC');
  check(said === `A run by ${kTyped}: total ${now.total}, rank ${now.rank} on the board, played ${date}`,
    'the panel says whose run it is', said);
  from = log.lines.length;
  await page.click('#play');
  check(await waitForLine(since(log, from), `world: watching ${first} (${kTyped}, rank ${now.rank})`, 20000),
    'the link watches the run with its line', log.lines.slice(from).join(' | '));
  await page.waitForSelector('#end:not([hidden])', { timeout: 120000 });
  const words = await page.$eval('#result', (e) => e.textContent);
  check(words.startsWith(`Total ${now.total}, `) && words.endsWith(`rank ${now.rank} on the board.`),
    'the end panel gives the board\'s rank', words);
  check(!log.lines.some((l) => l.startsWith('board: sent')), 'a watched run is not sent again');
  await page.click('#again');
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  check(await page.evaluate(() => location.search === '' && document.getElementById('play').textContent === 'Click to play'),
    'New game opens the plain page', await page.evaluate(() => location.href));
  await device.close();
});
