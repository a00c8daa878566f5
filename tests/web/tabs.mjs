// Two tabs of the page share the browser's storage: what one saves, the other
// must not erase. Each round opens two pages, starts play in both, and ends
// them (Escape), one after the other with a volume change in the second tab in
// between, or both at nearly the same moment (also with the storage slowed); a fresh page then has to find
// every game's row in the table, each row's replay and the last volume. Last,
// a page whose first load fails must leave the stored files alone.
// Usage: node tabs.mjs BUILD_WEB_FOLDER
import { captureConsole, check, countFrames, frames, runTest, sleep } from './harness.mjs';

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node tabs.mjs BUILD_WEB_FOLDER');
  process.exit(2);
}

const kData = '/home/web_user/.local/share/glowchain';
const kConfig = '/home/web_user/.config/glowchain';

// The page, loaded, with the game started on "Click to play" (its splash
// screen). Each in a window of its own: a tab behind another is hidden, and a
// hidden page stands still.
async function openTab(browser, url) {
  const page = await browser.newPage({ type: 'window' });
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(url);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 300);
  return { page, log };
}

const savedCount = (tab) => tab.page.evaluate(() => Module.playerFilesSaved);

// Holds a key across frames: the game reads keys once a frame.
async function hold(tab, key) {
  await tab.page.keyboard.down(key);
  await frames(tab.page, 2, 150);
  await tab.page.keyboard.up(key);
}

// A click on the splash screen starts play (and the recording).
async function startPlay(tab) {
  await tab.page.mouse.move(900, 700);
  await tab.page.mouse.down();
  await frames(tab.page, 2, 150);
  await tab.page.mouse.up();
  await frames(tab.page, 3, 300);
}

// Escape ends the game; resolves once the end panel shows and the save that
// followed reached the storage.
async function endGame(tab) {
  const before = await savedCount(tab);
  await tab.page.keyboard.down('Escape');
  await tab.page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await tab.page.keyboard.up('Escape');
  await tab.page.waitForFunction((n) => Module.playerFilesSaved > n, { timeout: 20000 }, before);
}

// The id of the game this tab just ended: the row whose replay is this tab's
// replays/last, as the tab's own files show right after its save.
function ownRowId(tab) {
  return tab.page.evaluate((data) => {
    const read = (p) => { try { return FS.readFile(p); } catch (e) { return null; } };
    const last = read(`${data}/replays/last`);
    const table = read(`${data}/scores.txt`);
    if (!last || !table) return null;
    const ids = new TextDecoder().decode(table).trim().split('\n').slice(1).map((l) => l.split(' ')[5]);
    for (const id of ids) {
      const kept = read(`${data}/replays/${id}`);
      if (kept && kept.length === last.length && kept.every((b, i) => b === last[i])) return id;
    }
    return null;
  }, kData);
}

// Each load of the storage into the page (FS.syncfs(true)) reports 400 ms late.
function slowLoads() {
  const sync = FS.syncfs.bind(FS);
  FS.syncfs = (load, done) => sync(load, (err) => setTimeout(() => done(err), load ? 400 : 0));
}

// What a fresh page finds in the storage: the table's row ids, the replays
// kept and the settings file.
async function storedFiles(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  const files = await page.evaluate((data, config) => {
    const text = (p) => { try { return FS.readFile(p, { encoding: 'utf8' }); } catch (e) { return ''; } };
    let replays = [];
    try { replays = FS.readdir(`${data}/replays`).filter((n) => n !== '.' && n !== '..'); } catch (e) { /* none */ }
    return { scores: text(`${data}/scores.txt`), replays, settings: text(`${config}/settings.txt`) };
  }, kData, kConfig);
  await page.close();
  files.ids = files.scores.trim().split('\n').slice(1).filter((l) => l).map((l) => l.split(' ')[5]);
  return files;
}

await runTest('web tabs', { folder }, async ({ browser, server }) => {
  const url = `${server.url}glowchain.html`;
  const games = [];  // every game's row id, in the order they ended
  let volume = 10;
  // together: both tabs end at nearly the same moment; slow: with the storage
  // slowed, so that each save's load lasts long enough for the other's to
  // start. Ten games in all: the table's ten rows.
  const rounds = [{}, { together: true }, {}, { together: true, slow: true }, { together: true, slow: true }];
  for (const [round, { together, slow }] of rounds.entries()) {
    const a = await openTab(browser, url);
    const b = await openTab(browser, url);
    if (slow) for (const tab of [a, b]) await tab.page.evaluate(slowLoads);
    await startPlay(a);
    await startPlay(b);
    if (together) {
      await Promise.all([endGame(a), endGame(b)]);
    } else {
      // A ends and saves; B, which loaded the files before that, then changes
      // the volume and ends its own game.
      await endGame(a);
      const before = await savedCount(b);
      await hold(b, 'Minus');  // the main row's "-" (puppeteer's '-' is the keypad's)
      volume = Math.max(0, volume - 1);
      check(b.log.lines.includes(`volume ${volume}`), `round ${round + 1}: "-" in the second tab turns the volume down`);
      const kept = await b.page.waitForFunction((n) => Module.playerFilesSaved > n, { timeout: 20000 }, before)
        .then(() => true, () => false);
      check(kept, `round ${round + 1}: the volume reached the storage`);
      await endGame(b);
    }
    for (const tab of [a, b]) {
      const result = tab.log.lines.find((l) => l.startsWith('result: level ')) || '';
      check(/ rank [1-9]\d*$/.test(result), `round ${round + 1}: each game enters the table`, result);
      games.push(await ownRowId(tab));
    }
    await a.page.close();
    await b.page.close();

    const stored = await storedFiles(browser, url);
    const ids = games.filter((id) => id);
    check(ids.length === games.length && new Set(ids).size === ids.length,
      `round ${round + 1}: every game has a row of its own`, games.join(' '));
    check(stored.ids.length === games.length && ids.every((id) => stored.ids.includes(id)),
      `round ${round + 1}: a fresh page finds every game's row`, `stored ${stored.ids.join(' ')}; games ${ids.join(' ')}`);
    const missing = ids.filter((id) => !stored.replays.includes(id));
    check(missing.length === 0 && stored.replays.includes('last'), `round ${round + 1}: every row's replay is stored`,
      `missing ${missing.join(' ')}; stored ${stored.replays.join(' ')}`);
    check(stored.settings.includes(`\nvolume ${volume}\n`), `round ${round + 1}: the volume set in a tab is stored`,
      JSON.stringify(stored.settings));
  }

  // A page whose first load of the storage fails stores nothing after it,
  // however it ends: storing its empty view would delete every game above.
  const before = await storedFiles(browser, url);
  const page = await browser.newPage({ type: 'window' });
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.evaluateOnNewDocument(() => {
    const open = IDBFactory.prototype.open;
    let refused = false;
    IDBFactory.prototype.open = function (...args) {
      if (refused) return open.apply(this, args);
      refused = true;
      throw new DOMException('refused by the test', 'UnknownError');
    };
  });
  await page.goto(url);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 300);
  const failed = { page, log };
  await startPlay(failed);
  await hold(failed, 'Minus');
  await failed.page.keyboard.down('Escape');
  await failed.page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await failed.page.keyboard.up('Escape');
  await sleep(1000);
  const notSaved = log.lines.filter((l) => l.includes('not saved this time'));
  check(notSaved.length === 1, 'a failed first load says once that the files are not saved', notSaved.join(' | '));
  check(log.lines.some((l) => l.startsWith('volume ')) && log.lines.some((l) => l.startsWith('result: level ')),
    'the game still takes the volume key and ends with its result');
  check(await page.evaluate(() => Module.playerFilesSaved) === 0, 'nothing reaches the storage after a failed load');
  await page.close();
  const after = await storedFiles(browser, url);
  check(after.scores === before.scores && after.settings === before.settings &&
    JSON.stringify(after.replays) === JSON.stringify(before.replays), 'the stored files are as they were',
    `rows ${before.ids.length} then ${after.ids.length}, replays ${before.replays.length} then ${after.replays.length}`);
});
