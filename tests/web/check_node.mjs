// The web build's replay check under Node.js (glowchain-check.js) against the
// desktop's headless check: a whole game of autoplay's steady player recorded
// on the desktop checks out on both with every per-second digest equal and
// the same lines; a file that is no replay and one of another version are
// refused with the same line; both say the same version. Prints the Node.js
// check's speed in game seconds per CPU second.
// Usage: node check_node.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, failureCount } from './harness.mjs';
import { checkBoth, desktopCheck, nodeCheck, playerEnv } from './replay_checks.mjs';

const [webFolder, hostFolder] = process.argv.slice(2).map((f) => path.resolve(f));
if (!webFolder || !hostFolder) {
  console.error('usage: node check_node.mjs BUILD_WEB_FOLDER HOST_BUILD_FOLDER');
  process.exit(2);
}
const gameFolder = path.join(hostFolder, 'game');
const env = playerEnv();
const steady = path.join(env.HOME, 'steady.replay');

// autoplay draws through the real frame: it needs the test's X server.
const played = spawnSync(path.join(hostFolder, 'tools', 'autoplay'), ['steady', '--record', steady],
  { cwd: gameFolder, env, encoding: 'utf8', timeout: 600000 });
if (!check(played.status === 0 && existsSync(steady), 'autoplay records a whole steady game', `${played.status} ${played.error || ''} ${played.stderr}`)) {
  process.exit(1);
}

const { desktop, node } = checkBoth(check, 'a whole steady game', hostFolder, webFolder, gameFolder, env, steady);
const gameSeconds = 306;
console.log(`Node.js check: ${node.cpu.toFixed(2)} CPU s for ${gameSeconds} game s, ` +
  `${(gameSeconds / node.cpu).toFixed(0)} game s per CPU s (desktop: ${desktop.cpu.toFixed(2)} CPU s, ` +
  `${(gameSeconds / desktop.cpu).toFixed(0)} game s per CPU s)`);

const dv = desktopCheck(hostFolder, gameFolder, env, steady, ['--version']);
const nv = nodeCheck(webFolder, gameFolder, env, steady, ['--version']);
check(dv.stdout.startsWith('glowchain ') && dv.stdout === nv.stdout, 'both builds say the same version', `${dv.stdout.split('\n')[0]} | ${nv.stdout.split('\n')[0]}`);
const version = dv.stdout.split('\n')[0].slice('glowchain '.length);

// Refused alike: no replay at all, and the same game under another version
// (the version is a length byte and text right after the file's magic).
const bytes = readFileSync(steady);
const notReplay = path.join(env.HOME, 'not-a-replay');
writeFileSync(notReplay, 'glowchain scores 1\n');
const older = path.join(env.HOME, 'older.replay');
const other = version.replace(/\d/g, '0');
const at = bytes.indexOf(Buffer.from(version));
check(at > 0, 'the replay names its version');
const changed = Buffer.from(bytes);
changed.write(other, at);
// The file's own check last: FNV-1a over everything before it.
let h = 0xcbf29ce484222325n;
for (const b of changed.subarray(0, changed.length - 8)) h = ((h ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
changed.writeBigUInt64LE(h, changed.length - 8);
writeFileSync(older, changed);
for (const file of [notReplay, older]) {
  const d = desktopCheck(hostFolder, gameFolder, env, file), n = nodeCheck(webFolder, gameFolder, env, file);
  check(d.status === 2 && n.status === 2, `${path.basename(file)}: both refuse it`, `${d.status} ${n.status}`);
  check(d.stderr.length > 0 && d.stderr === n.stderr, `${path.basename(file)}: with the same line`, `${d.stderr} | ${n.stderr}`);
  if (file === older) check(d.stderr.endsWith(`recorded by glowchain ${other}, this is glowchain ${version}`), 'an older game is refused by its version', d.stderr);
}


const failures = failureCount();
console.log(failures === 0 ? 'Node.js check: all checks passed' : `Node.js check: ${failures} check(s) failed`);
process.exit(failures === 0 ? 0 : 1);
