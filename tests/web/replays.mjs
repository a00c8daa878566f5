// Replays in the page: a replay file of a scripted game (the desktop build's
// autoplayer) dropped onto the page is watched on the click; the viewer's
// keys work there as on the desktop (Space pauses, Home starts again, Left
// and Right seek 10 s, "." steps a frame while paused, Up and Down change
// the speed), each seek and speed change with its line, and the watching ends with the result line the desktop's check of
// the same file prints.
// Usage: node replays.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { captureConsole, check, countFrames, frames, meanDifference, runTest, screenshot, waitForLine } from './harness.mjs';

const [folder, host] = process.argv.slice(2);
if (!folder || !host) {
  console.error('usage: node replays.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}

// 45 s of a steady game, and its result as the desktop's check finds it.
const scratch = mkdtempSync(join(tmpdir(), 'glowchain-replays-'));
const file = join(scratch, 'steady.glowchain-replay');
const env = { ...process.env, SDL_AUDIODRIVER: 'dummy' };
const made = spawnSync(join(host, 'tools', 'autoplay'), ['steady', '--record', file, '--seconds', '45'],
  { cwd: join(host, 'game'), env, encoding: 'utf8', timeout: 300000 });
const checked = spawnSync(join(host, 'glowchain'), ['--replay', file, '--check'],
  { cwd: join(host, 'game'), env: { ...env, DISPLAY: '' }, encoding: 'utf8', timeout: 300000 });
const expected = (checked.stdout || '').split('\n').filter((l) => l.startsWith('result: ')).pop() || '';
const bytes = made.status === 0 ? [...readFileSync(file)] : [];
rmSync(scratch, { recursive: true, force: true });

await runTest('web replays', { folder }, async ({ browser, server }) => {
  check(made.status === 0 && expected !== '', 'the scripted game was recorded and checks out', `${made.stderr}${expected}`);
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${server.url}glowchain.html`);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.evaluate((data) => {
    const dropped = new File([new Uint8Array(data)], 'steady.glowchain-replay');
    const transfer = new DataTransfer();
    transfer.items.add(dropped);
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => document.getElementById('play').textContent.startsWith('Watch '), { timeout: 5000 });
  check(await page.$eval('#play', (b) => b.textContent) === 'Watch steady.glowchain-replay', 'the button names the dropped file');
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 500);

  const watchLines = () => log.lines.filter((l) => l.startsWith('watch: '));
  async function key(name, line) {
    const before = watchLines().length;
    await page.keyboard.press(name);
    const end = Date.now() + 10000;
    while (Date.now() < end && watchLines().length === before) await frames(page, 1, 200);
    const now = watchLines();
    check(now.length === before + 1 && now[now.length - 1] === line, `${name}: ${line}`, now.slice(before).join(' | '));
  }
  await page.keyboard.press('Space');
  await frames(page, 3, 300);
  await key('Home', 'watch: at 0 s, speed 1');
  await key('ArrowRight', 'watch: at 10 s, speed 1');
  await key('ArrowRight', 'watch: at 20 s, speed 1');
  await key('ArrowLeft', 'watch: at 10 s, speed 1');
  // Paused, the picture stands; "." plays one frame of it.
  const still = await screenshot(page);
  await frames(page, 10, 500);
  const stillLater = await screenshot(page);
  await page.keyboard.press('Period');
  await frames(page, 5, 500);
  const stepped = await screenshot(page);
  check(meanDifference(still, stillLater) < 0.05 && meanDifference(still, stepped) > 0.1,
    'paused, the picture stands and "." steps one frame',
    `${meanDifference(still, stillLater).toFixed(2)} standing, ${meanDifference(still, stepped).toFixed(2)} after "."`);
  check(watchLines().length === 4, 'a frame stepped is no seek', watchLines().slice(4).join(' | '));
  for (const speed of ['2', '4', '8']) await key('ArrowUp', `watch: at 10 s, speed ${speed}`);
  await key('ArrowDown', 'watch: at 10 s, speed 4');
  await page.keyboard.press('Space');
  check(await waitForLine(log, 'result: ', 120000), 'the watching ends');
  const result = log.lines.filter((l) => l.startsWith('result: ')).pop() || '';
  check(result === expected, 'with the result line of the desktop\'s check', `${result} / ${expected}`);
  check(!log.lines.some((l) => l.includes('diverged')), 'the seeks kept the game as it went');
  check(log.errors.length === 0, 'no page errors', log.errors.join(' | '));
});
