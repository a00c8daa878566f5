// The board's HTML pages at a phone's width in headless Chromium: the real
// board on loopback, filled with runs (long names, long refusals), its pages
// opened at 390x844; nothing may run off the side. Screenshots are kept to look at.
// Usage: node board_page.mjs GLOWCHAIN_BOARD_BINARY [SCREENSHOT_FOLDER]
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const [boardGiven, shotsGiven] = process.argv.slice(2);
if (!boardGiven) {
  console.error('usage: node board_page.mjs GLOWCHAIN_BOARD_BINARY [SCREENSHOT_FOLDER]');
  process.exit(2);
}
const folder = mkdtempSync(join(tmpdir(), 'glowchain-board-page-'));
const shots = resolve(shotsGiven || folder);
mkdirSync(shots, { recursive: true });
// Served as the web build, so that the play and watch links show as they would.
const web = join(folder, 'web');
mkdirSync(web);
writeFileSync(join(web, 'glowchain.html'), '<!DOCTYPE html><meta name="viewport" ' +
  'content="width=device-width, initial-scale=1"><title>Glowchain</title>\n');

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok || !detail ? '' : `\n  ${detail}`}`);
  if (!ok) ++failures;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const port = 20000 + Math.floor(Math.random() * 20000);
const origin = `http://127.0.0.1:${port}`;
const database = join(folder, 'board.db');
// The game folder and the checker are found beside the board in a build; nothing is checked here.
const board = spawn(resolve(boardGiven), ['--listen', `127.0.0.1:${port}`, '--database', `sqlite:${database}`,
  '--workers', '0', '--web', web], {
  stdio: ['ignore', 'pipe', 'pipe'],
  // The board's clock on the Wednesday the runs were sent, for this week's page.
  env: { ...process.env, GLOWCHAIN_BOARD_TEST_NOW: '1797422460' },
});
let boardLog = '';
board.stdout.on('data', (d) => { boardLog += d; });
board.stderr.on('data', (d) => { boardLog += d; });
for (let i = 0; i < 100 && !boardLog.includes('event=listening '); ++i) await sleep(100);
if (!boardLog.includes('event=listening ')) {
  console.error(`the board did not start:\n${boardLog}`);
  board.kill();
  process.exit(1);
}

// Runs written straight into the board's store, as listed, pending and refused
// runs stand there; each name's best kept as the board keeps it.
const longNames = ['WWWWWWWWWWWWWWWWWWWWWWWW', 'MMMMMMMMMMMM_MMMMMMMMMMM', 'A very long name indeed.', 'Ann Lee'];
const runs = [];
for (let i = 0; i < 60; ++i) {
  const name = i < longNames.length ? longNames[i] : `Player ${i}`;
  runs.push([name, 'listed', '', '', 1234567 - i * 1111, 1797422400 - i * 3600]);
}
runs.push(['Ann Lee', 'listed', '', '', 900, 1797400000]);
runs.push(['Ann Lee', 'pending', '', '', 0, 1797410000]);
// Shown as "replay diverged at frame 1234567: the world was not the recorded one".
runs.push(['Ann Lee', 'refused', 'diverged', '1234567: the world was not the recorded one', 0, 1797420000]);
runs.push(['Ann Lee', 'refused', 'other-version', '', 0, 1797421000]);
const fill = spawnSync('python3', ['-c', `
import sqlite3, sys, json
db = sqlite3.connect(sys.argv[1])
for n, (name, status, refusal, detail, total, at) in enumerate(json.loads(sys.argv[2])):
    rid = '%016x' % (n + 1)
    db.execute("INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
               "refusal, refusal_detail, total, cleared, level) VALUES (?, ?, ?, 'k', ?, 1, 123, ?, ?, ?, ?, ?, 3, 4)",
               (rid, name, name.lower(), 'h' + rid, at, status, refusal, detail, total))
db.execute("DELETE FROM best")
db.execute("INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM (SELECT name_key, total, seq, "
           "ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth FROM runs "
           "WHERE status = 'listed') AS ranked WHERE nth = 1")
db.commit()
`, database, JSON.stringify(runs)], { encoding: 'utf8' });
check(fill.status === 0, 'the store was filled', fill.stderr);

const browser = await puppeteer.launch({
  executablePath: process.env.GLOWCHAIN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // Chromium's sandbox cannot start as root.
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-dev-shm-usage'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
  const errors = [];
  // What the page's policy would block shows as a console error.
  page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) errors.push(m.text()); });
  const pages = [
    ['board', '/', 'WWWWWWWWWWWWWWWWWWWWWWWW'],
    ['board-week', '/?period=week&page=2', 'Player 50'],
    ['name', '/?name=Ann%20Lee', 'waiting to be checked'],
    ['name-long', `/?name=${encodeURIComponent(longNames[1])}`, 'listed, rank 2'],
    ['bad-request', '/?page=0', 'The page number must be'],
    ['no-game', '/play/', null],
  ];
  for (const [label, path, text] of pages) {
    const answer = await page.goto(`${origin}${path}`);
    const seen = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      bodyText: document.body.innerText,
      // Anything whose right edge passes the screen, outside a box that scrolls on its own.
      past: [...document.querySelectorAll('body *')]
        .filter((e) => !e.closest('.scroll') && e.getBoundingClientRect().right > window.innerWidth + 0.5)
        .map((e) => e.tagName + (e.className ? `.${e.className}` : '')),
      tables: [...document.querySelectorAll('.scroll')].map((e) => [e.scrollWidth, e.clientWidth]),
    }));
    const shot = join(shots, `board-page-${label}.png`);
    await page.screenshot({ path: shot, fullPage: true });
    console.log(`${label}: ${path} -> ${answer.status()}, scrollWidth ${seen.scrollWidth}, tables ` +
      `${JSON.stringify(seen.tables)}, screenshot ${shot}`);
    check(seen.scrollWidth <= 390, `${label}: nothing runs off the side at 390 px`, `scrollWidth ${seen.scrollWidth}`);
    check(seen.past.length === 0, `${label}: no element passes the screen's edge`, seen.past.join(', '));
    check(seen.tables.every(([scroll, client]) => scroll <= client), `${label}: each table fits its box`,
      JSON.stringify(seen.tables));
    if (text) check(seen.bodyText.includes(text), `${label}: shows "${text}"`, seen.bodyText.slice(0, 400));
  }
  check(page.url() === `${origin}/play/glowchain.html`, '/play/ leads to the game', page.url());
  check(errors.length === 0, 'the policy blocked nothing the page uses', errors.join('\n'));
} finally {
  await browser.close();
  board.kill('SIGTERM');
}
console.log(failures ? `${failures} check(s) FAILED` : 'all checks passed');
process.exit(failures ? 1 : 0);
