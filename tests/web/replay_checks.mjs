// The desktop's headless replay check and the web build's under Node.js, run
// on one file with the same player folders, for tests that compare the two.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// Player folders of their own, so that both checks read the same (empty) table.
export function playerEnv(extra = {}) {
  const home = mkdtempSync(path.join(tmpdir(), 'glowchain-players-'));
  process.on('exit', () => rmSync(home, { recursive: true, force: true }));
  return {
    ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CONFIG_HOME: path.join(home, 'config'),
    SDL_AUDIODRIVER: 'dummy', ...extra,
  };
}

// Runs a command in the game folder; its output, exit status and the CPU
// seconds it took (from the shell's own account of its children).
function run(gameFolder, env, command, args) {
  const quoted = [command, ...args].map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
  const r = spawnSync('bash', ['-c', `${quoted}; s=$?; times >&2; exit $s`], {
    cwd: gameFolder, env, encoding: 'utf8', maxBuffer: 64 << 20, timeout: 600000,
  });
  const stderr = r.stderr || '';
  // times: the shell's user and system time, then its children's.
  const all = [...stderr.matchAll(/(\d+)m([\d.]+)s/g)].map((m) => Number(m[1]) * 60 + Number(m[2]));
  const cpu = all.length >= 4 ? all[2] + all[3] : NaN;
  const lines = stderr.split('\n').filter((l) => l && !/^\d+m[\d.]+s \d+m[\d.]+s$/.test(l));
  return { status: r.status, stdout: r.stdout || '', stderr: lines.join('\n'), cpu };
}

export function desktopCheck(hostFolder, gameFolder, env, file, extra = ['--check', '--digests']) {
  return run(gameFolder, env, path.resolve(hostFolder, 'glowchain'), ['--replay', path.resolve(file), ...extra]);
}

export function nodeCheck(webFolder, gameFolder, env, file, extra = ['--check', '--digests']) {
  return run(gameFolder, env, process.execPath,
    ['--no-experimental-fetch', path.resolve(webFolder, 'glowchain-check.js'), '--replay', path.resolve(file), ...extra]);
}

export const digestLines = (out) => out.split('\n').filter((l) => /^digest \d+ [0-9a-f]{16}$/.test(l));
export const resultLine = (out) => out.split('\n').filter((l) => l.startsWith('result: ')).pop() || '';

// Both checks of one replay: each runs to its end (exit 0) with the same
// output, every per-second digest among it, and the recorded game's result.
export function checkBoth(check, what, hostFolder, webFolder, gameFolder, env, file) {
  const desktop = desktopCheck(hostFolder, gameFolder, env, file);
  const node = nodeCheck(webFolder, gameFolder, env, file);
  check(desktop.status === 0, `${what}: the desktop check plays it to its end`, `${desktop.status} ${desktop.stderr}`);
  check(node.status === 0, `${what}: the Node.js check plays it to its end`, `${node.status} ${node.stderr}`);
  const d = digestLines(desktop.stdout), n = digestLines(node.stdout);
  check(d.length > 0 && JSON.stringify(d) === JSON.stringify(n), `${what}: every digest equal`,
    `${d.length} desktop, ${n.length} Node.js digests; first difference: ${d.find((l, i) => l !== n[i]) || n[d.length] || ''}`);
  check(desktop.stdout === node.stdout, `${what}: the same lines, the result line last`,
    `${resultLine(desktop.stdout)} | ${resultLine(node.stdout)}`);
  return { desktop, node };
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A short game of the desktop binary under the test's X server, played with
// xdotool: the splash clicked, the ship flown, sweeps held round the spawns'
// orbit, Escape. Its console output and the replay it saved.
export async function playDesktopGame(hostFolder, gameFolder, env) {
  const game = spawn(path.resolve(hostFolder, 'glowchain'), [], { cwd: gameFolder, env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  game.stdout.on('data', (d) => { out += d; });
  const ended = new Promise((r) => game.on('exit', (code) => r(code)));
  const xdo = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8', timeout: 30000 });
  const win = xdo('search', '--sync', '--name', '^Glowchain$').stdout.trim().split('\n')[0];
  const click = async () => { xdo('mousedown', '1'); await pause(300); xdo('mouseup', '1'); };
  await pause(2000);
  xdo('mousemove', '--window', win, '512', '384');
  await click();
  await pause(1500);
  xdo('keydown', 'd');
  await pause(800);
  xdo('keyup', 'd');
  // Round the spawns' orbit, where the waves come out.
  await pause(4000);
  for (let sweep = 0; sweep < 4; ++sweep) {
    xdo('mousedown', '1');
    for (let i = 0; i < 24; ++i) {
      const angle = (i / 24) * 2 * Math.PI, radius = 180 + sweep * 30;
      xdo('mousemove', '--window', win, String(Math.round(512 + radius * Math.cos(angle))),
        String(Math.round(384 + radius * Math.sin(angle))));
      await pause(80);
    }
    xdo('mouseup', '1');
    await pause(1500);
  }
  xdo('keydown', 'Escape');
  await pause(300);
  xdo('keyup', 'Escape');
  const status = await Promise.race([ended, pause(20000).then(() => { game.kill(); return 'killed'; })]);
  return { status, out, file: path.join(env.XDG_DATA_HOME, 'glowchain', 'replays', 'last') };
}
