// The World page's rows in the page served by a real board: two players' runs
// listed (sent by the desktop game from two player folders); Down and Up move
// the row, G on each row names the run chosen, and the run raced is the next
// game's ghost, its course found by the page's worker before the click.
// Usage: node world_race.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { captureConsole, check, countFrames, frames, runTest, sleep, startBoard, waitForLine } from './harness.mjs';
import { playerEnv } from './replay_checks.mjs';

const [webFolder, hostArg] = process.argv.slice(2);
if (!webFolder || !hostArg) {
  console.error('usage: node world_race.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}
const host = resolve(hostArg);
const here = dirname(fileURLToPath(import.meta.url));
const since = (log, from) => ({ get lines() { return log.lines.slice(from); } });

// A scripted game of a few seconds, recorded by the host's autoplayer.
function recorded(who, seconds) {
  const env = playerEnv();
  const file = join(env.HOME, `${who}.glowchain-replay`);
  const made = spawnSync(join(host, 'tools', 'autoplay'), [who, '--record', file, '--seconds', String(seconds)],
    { cwd: join(host, 'game'), env, encoding: 'utf8', timeout: 300000 });
  return made.status === 0 ? readFileSync(file) : null;
}

// The desktop game of a player folder of its own sends the run queued there
// when it starts; the run's id from its line.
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
  const m = /board: sent (\S+)/.exec(out);
  return m ? m[1] : '';
}

async function listed(origin, id) {
  for (let i = 0; i < 240; ++i) {
    const run = await (await fetch(`${origin}/api/runs/${id}`)).json().catch(() => null);
    if (run && run.status !== 'pending') return run;
    await sleep(500);
  }
  return null;
}

async function key(page, name) {
  await page.keyboard.press(name);
  await frames(page, 3, 300);
}

const board = await startBoard(host, webFolder);
process.on('exit', () => board.stop());

await runTest('web world race', {}, async ({ browser }) => {
  const steady = recorded('steady', 20), casual = recorded('casual', 20);
  check(steady !== null && casual !== null, 'two scripted games recorded');
  const ids = [await desktopSends(board.origin, 'Ann', steady), await desktopSends(board.origin, 'Bob', casual)];
  const runs = [await listed(board.origin, ids[0]), await listed(board.origin, ids[1])];
  check(runs.every((r) => r && r.status === 'listed'), 'both runs listed', JSON.stringify(runs));
  // The board's first place first.
  const order = runs[0].total >= runs[1].total ? [0, 1] : [1, 0];

  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(`${board.origin}/play/glowchain.html`);
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  await page.click('#play');
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  await frames(page, 3, 500);

  let from = log.lines.length;
  await key(page, 'KeyW');
  check(await waitForLine(since(log, from), `world: 2 rows from ${board.origin} (all)`, 10000), 'W reads the board\'s two rows',
    log.lines.slice(from).join(' | '));
  // No name yet: the page asks for one; Escape leaves the typing.
  await key(page, 'Escape');
  const chosen = async () => {
    const at = log.lines.length;
    await key(page, 'KeyG');
    await waitForLine(since(log, at), 'ghost chosen: ', 10000);
    return (since(log, at).lines.find((l) => l.startsWith('ghost chosen: ')) || '').slice(14);
  };
  const first = await chosen();
  await key(page, 'ArrowDown');
  const second = await chosen();
  await key(page, 'ArrowUp');
  const back = await chosen();
  check(first === ids[order[0]] && second === ids[order[1]] && back === first,
    'Down and Up move the World page\'s row, G races the run chosen', `${first}, ${second}, ${back} / ${ids[order[0]]}, ${ids[order[1]]}`);
  await key(page, 'Escape');
  await sleep(3000);

  from = log.lines.length;
  await page.mouse.click(900, 700);
  check(await waitForLine(since(log, from), 'ghost: ', 20000), 'the next game starts with the ghost');
  const line = since(log, from).lines.find((l) => l.startsWith('ghost: ')) || '';
  const best = runs[order[0]];
  check(line === `ghost: ${first} (${order[0] === 0 ? 'Ann' : 'Bob'}, total ${best.total})`,
    'the ghost\'s line names the world run, its player and its total', line);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#end:not([hidden])', { timeout: 20000 });
  check(log.errors.length === 0, 'no console error', log.errors.slice(0, 5).join(' | '));
});
