// Racing in the page: a short game ended, its end panel's curve ending at its
// total; on the next page the records' arrow keys move the row (G on each row
// names the row chosen), G chooses the best row as the ghost, whose course a
// worker finds before the click; the game prints the ghost's line and a pace
// line at 30 s that is the difference of the two games' totals at that second,
// as the desktop's checks of both replays find them; the pace shows in the
// corner; the end panel draws this game's curve beside the ghost's, and a
// game after it without a ghost beside the best game's.
// Usage: node race.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  captureConsole, check, countFrames, frames, key, runTest, screenshot, sleep, startPage, waitForLine,
} from './harness.mjs';

const [folder, hostArg] = process.argv.slice(2);
const host = hostArg ? resolve(hostArg) : '';
if (!folder || !hostArg) {
  console.error('usage: node race.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}

const kData = '/home/web_user/.local/share/glowchain';
const resultTotal = (lines) => {
  const m = /^result: level \d+ cleared \d+ total (-?\d+) rank \d+$/.exec(lines.filter((l) => l.startsWith('result: ')).pop() || '');
  return m ? Number(m[1]) : null;
};
const scratch = mkdtempSync(join(tmpdir(), 'glowchain-race-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

// The desktop's check of a replay: its course as [ms, total] points.
function checkedCourse(name, bytes) {
  const file = join(scratch, name);
  writeFileSync(file, Buffer.from(bytes));
  const out = `${file}.course`;
  const run = spawnSync(join(host, 'glowchain'), ['--replay', file, '--check', '--course', out],
    { cwd: join(host, 'game'), env: { ...process.env, DISPLAY: '', SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', timeout: 300000 });
  if (run.status !== 0 || !run.stdout.includes('result: ')) return { points: [], total: null, why: `${run.status} ${run.stdout}${run.stderr}`.slice(-600) };
  const points = readFileSync(out, 'utf8').split('\n').slice(1).filter(Boolean).map((l) => l.split(' ').map(Number))
    .map(([ms, , , total]) => [ms, total]);
  return { points, total: resultTotal(run.stdout.split('\n')) };
}

// The total at ms: the last point at or before it (the first when none is).
function totalAt(points, ms) {
  let found = points[0];
  for (const p of points) {
    if (p[0] > ms) break;
    found = p;
  }
  return found[1];
}

// The end panel's curve of a kind: its points as [second, total].
const curvePoints = (page, kind) => page.evaluate((k) => {
  const line = document.querySelector(`#curve polyline.${k}`);
  if (!line || document.getElementById('curve').hidden) return [];
  return line.getAttribute('points').split(' ').map((p) => p.split(',').map(Number)).map(([s, y]) => [s, -y]);
}, kind);

// Bright pixels in the corner where the pace and the ghost's level show, the
// same in two pictures a moment apart: text that stands, not an enemy
// passing. (Their colours change with the world's state; the backdrop's few
// stars stand too.)
function cornerText([a, b]) {
  const bright = (shot, x, y) => Math.max(...shot.at(x, y)) > 110;
  let n = 0;
  for (let y = 768 - 80; y < 768 - 8; ++y)
    for (let x = 820; x < 1020; ++x) {
      const p = a.at(x, y), q = b.at(x, y);
      if (bright(a, x, y) && Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) < 30) ++n;
    }
  return n;
}
const twoShots = async (page) => [await screenshot(page), await frames(page, 20, 1000).then(() => screenshot(page))];

// Holds the button and sweeps the aim over the arena row by row (flying
// about with fly), until done() (or ms went by).
async function sweepWhile(page, done, ms, fly = ['KeyD', 'KeyW', 'KeyA', 'KeyS']) {
  const end = Date.now() + ms;
  for (let round = 0; Date.now() < end && !done(); ++round) {
    if (fly.length) await page.keyboard.down(fly[round % fly.length]);
    await page.mouse.move(40, 40);
    await page.mouse.down();
    for (let row = 0; row < 8 && !done(); ++row)
      for (let col = 0; col <= 10 && !done(); ++col) {
        await page.mouse.move(row % 2 ? 1000 - col * 96 : 24 + col * 96, 40 + row * 96);
        await frames(page, 1);
      }
    await page.mouse.up();
    if (fly.length) await page.keyboard.up(fly[round % fly.length]);
    await frames(page, 2, 300);
  }
  return done();
}
const hits = (lines) => lines.filter((l) => l === 'enemy colliding with outsent projectile').length;

await runTest('web race', { folder }, async ({ browser, server }) => {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${server.url}glowchain.html`);

  // A short game with a chain, ended with Escape.
  await startPage(page);
  await page.mouse.click(900, 700);
  await frames(page, 3, 1000);
  // A few hits, so that the ghost has a total to be paced by.
  check(await sweepWhile(page, () => hits(log.lines) >= 3, 60000), 'the first game scores');
  await frames(page, 10, 2000);
  const plainShot = await twoShots(page);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await page.waitForFunction(() => Module.playerFilesSaved > 0, { timeout: 20000 });
  await waitForLine(log, 'result: ', 10000);
  const firstTotal = resultTotal(log.lines);
  const firstCurve = await curvePoints(page, 'game');
  const firstLast = firstCurve[firstCurve.length - 1] || [];
  check(firstTotal !== null && firstCurve.length > 3 && firstLast[1] === firstTotal,
    'the end panel holds the game\'s curve, its last point at the game\'s total', `${firstLast} / ${firstTotal}`);
  check((await curvePoints(page, 'other')).length === 0, 'the first game has no other curve beside it');

  // The next page: the records' rows, the best and the last game's, moved
  // through with the arrow keys.
  await startPage(page);
  await key(page, 'Tab');
  const chosen = async (what) => {
    const from = log.lines.length;
    await key(page, 'g');
    const end = Date.now() + 10000;
    while (Date.now() < end && !log.lines.slice(from).some((l) => l.startsWith('ghost chosen: '))) await sleep(50);
    return (log.lines.slice(from).find((l) => l.startsWith('ghost chosen: ')) || `(${what}: none)`).slice(14);
  };
  const best = await chosen('first row');
  await key(page, 'ArrowDown');
  const second = await chosen('after Down');
  await key(page, 'ArrowUp');
  const back = await chosen('after Up');
  check(/^[0-9a-z-]+$/.test(best) && best !== 'last' && second === 'last' && back === best,
    'Down and Up move the records\' row, G races the row chosen', `${best}, ${second}, ${back}`);
  await key(page, 'Escape');
  // Its course is found by the worker while the splash screen shows.
  await sleep(3000);

  const from = log.lines.length;
  await page.mouse.click(900, 700);
  const raced = { get lines() { return log.lines.slice(from); } };
  check(await waitForLine(raced, 'ghost: ', 20000), 'the game starts with the ghost\'s line');
  const ghostLine = raced.lines.find((l) => l.startsWith('ghost: ')) || '';
  check(ghostLine === `ghost: ${best} (you, total ${firstTotal})`, 'the ghost\'s line names the row and its total', ghostLine);
  await sweepWhile(page, () => raced.lines.some((l) => l.startsWith('pace: ')), 90000, []);
  check(await waitForLine(raced, 'pace: ', 60000), 'a pace line after 30 s of play');
  const racedShot = await twoShots(page);
  check(cornerText(racedShot) > 2 * cornerText(plainShot) + 60,
    'the corner shows the ghost\'s pace and level', `${cornerText(racedShot)} pixels, ${cornerText(plainShot)} without a ghost`);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  // The files are written in the page's save, after the panel shows; the
  // console's lines reach the test a moment after the page printed them.
  await page.waitForFunction(() => Module.playerFilesSaved > 0, { timeout: 20000 });
  await waitForLine(raced, 'result: ', 10000);
  const secondTotal = resultTotal(raced.lines);

  // Both replays out of the page, checked by the desktop's game.
  const [ghostBytes, lastBytes] = await page.evaluate((data, id) => [Array.from(FS.readFile(`${data}/replays/${id}`)),
    Array.from(FS.readFile(`${data}/replays/last`))], kData, best);
  const ghost = checkedCourse('ghost.glowchain-replay', ghostBytes);
  const played = checkedCourse('played.glowchain-replay', lastBytes);
  check(ghost.total === firstTotal && played.total === secondTotal && played.points.length > 0,
    'both replays check out on the desktop with the page\'s totals', `${ghost.total}/${firstTotal} ${played.total}/${secondTotal} ${ghost.why || ''}${played.why || ''}`);
  const paces = raced.lines.filter((l) => l.startsWith('pace: '));
  const at = played.points.find((p) => p[0] >= 30000);
  const expected = at && ghost.points.length ? `pace: ${at[1] - totalAt(ghost.points, at[0]) >= 0 ? '+' : ''}${at[1] - totalAt(ghost.points, at[0])} at 30 s` : '';
  console.log(`# at 30 s: this game ${at ? at[1] : '?'}, the ghost ${at && ghost.points.length ? totalAt(ghost.points, at[0]) : '?'}`);
  check(paces.length === 1 && paces[0] === expected, 'the pace is the two games\' totals apart at that second', `${paces.join(' | ')} / ${expected}`);

  // The end panel: this game's curve to its total beside the ghost's to its own.
  const mine = await curvePoints(page, 'game');
  const theirs = await curvePoints(page, 'other');
  check(mine.length > 30 && mine[mine.length - 1][1] === secondTotal, 'the raced game\'s curve ends at its total',
    `${mine[mine.length - 1]} / ${secondTotal}`);
  check(theirs.length === 307 && theirs[theirs.length - 1][1] === firstTotal && theirs[0][0] === 0,
    'beside it the ghost\'s curve over the whole game, ending at the ghost\'s total', `${theirs.length} points, last ${theirs[theirs.length - 1]}`);
  const label = await page.$eval('#curve figcaption .other', (e) => (e.hidden ? '' : e.textContent));
  check(label === 'ghost', 'named as the ghost\'s', label);

  // A game without a ghost: beside its curve the best game's, found at the click.
  await startPage(page);
  const plainFrom = log.lines.length;
  await page.mouse.click(900, 700);
  await frames(page, 10, 6000);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  await waitForLine({ get lines() { return log.lines.slice(plainFrom); } }, 'result: ', 10000);
  const bestTotal = Math.max(firstTotal, secondTotal);
  const plain = log.lines.slice(plainFrom);
  const bestCurve = await curvePoints(page, 'other');
  const bestLabel = await page.$eval('#curve figcaption .other', (e) => (e.hidden ? '' : e.textContent));
  check(!plain.some((l) => l.startsWith('ghost: ') || l.startsWith('pace: ')) && bestLabel === 'best' &&
    bestCurve.length === 307 && bestCurve[306][1] === bestTotal,
    'without a ghost the best game\'s curve is beside the game\'s', `${bestLabel}, ${bestCurve.length} points, last ${bestCurve[bestCurve.length - 1]} / ${bestTotal}`);
  check(log.errors.length === 0, 'no console error', log.errors.slice(0, 5).join(' | '));
});
