// The page as an app that plays offline, in headless Chromium: the manifest
// and its icons; a first visit caches the build and says so; offline, a reload
// starts the game from the cache; a rebuilt page whose files arrive broken
// leaves the cached build playing, and once whole it replaces it; on plain
// HTTP away from this machine the page plays without offline support.
// Usage: node offline.mjs BUILD_WEB_FOLDER WEB_SOURCE_FOLDER
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  captureConsole, check, countFrames, frames, launch, meanDifference, runTest, screenshot, sleep, waitForLine,
} from './harness.mjs';

const [buildFolder, webSource] = process.argv.slice(2);
if (!buildFolder || !webSource) {
  console.error('usage: node offline.mjs BUILD_WEB_FOLDER WEB_SOURCE_FOLDER');
  process.exit(2);
}

// The page served from a folder of the test's own, so that it can be rebuilt.
const PAGE = ['glowchain.html', 'glowchain.js', 'glowchain.wasm', 'glowchain.data', 'glowchain.webmanifest',
  'glowchain-192.png', 'glowchain-512.png', 'glowchain-sw.js', 'glowchain-course.js', 'glowchain-course.wasm'];
const site = mkdtempSync(path.join(tmpdir(), 'glowchain-offline-'));
for (const name of PAGE) copyFileSync(path.join(buildFolder, name), path.join(site, name));
// The build step that writes the worker, run again over the site.
process.on('exit', () => rmSync(site, { recursive: true, force: true }));
// The page's address on the test's server.
let pageUrl = '';
const writeWorker = () => execFileSync('cmake', [`-DPAGE_DIR=${site}`,
  `-DTEMPLATE=${path.join(webSource, 'offline-worker.js')}`, '-P', path.join(webSource, 'offline.cmake')]);

// Loads (or reloads) the page, clicks "Click to play" as soon as it shows and
// waits for the start-up lines and the first frame; the times from navigation.
async function startGame(page, log, reload) {
  const from = log.lines.length;
  if (reload) await page.reload({ waitUntil: 'domcontentloaded' });
  else await page.goto(pageUrl, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
  const readyMs = await page.evaluate(() => performance.now());
  await page.click('#play');
  let lines = true;
  for (const line of ['hello world!', 'hahah HAI', 'ait:10']) {
    const end = Date.now() + 20000;
    while (Date.now() < end && !log.lines.slice(from).some((l) => l.includes(line))) await sleep(50);
    lines = lines && log.lines.slice(from).some((l) => l.includes(line));
  }
  await page.waitForFunction(() => window.__firstFrameAt > 0, { timeout: 20000 });
  const firstFrameMs = await page.evaluate(() => window.__firstFrameAt);
  return { readyMs, firstFrameMs, lines };
}

// What the worker last told the page: the build it keeps, or '' while none is whole.
const cachedBuild = (page) => page.evaluate(() => {
  const note = document.getElementById('offline');
  return navigator.serviceWorker.controller && !note.hidden ? note.dataset.build : '';
});

async function waitForCachedBuild(page, other, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const build = await cachedBuild(page).catch(() => '');
    if (build && build !== other) return build;
    await sleep(200);
  }
  return '';
}

// Asks for the worker now on the server and waits for its install to end: its state.
const tryUpdate = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update().catch(() => {});
  const worker = registration.installing || registration.waiting;
  if (!worker) return 'none';
  const end = Date.now() + 60000;
  while (worker.state === 'installing' && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  return worker.state;
});

await runTest('web offline', { folder: site }, async ({ browser, server }) => {
  pageUrl = `${server.url}glowchain.html`;
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.evaluateOnNewDocument(countFrames);

  // The first visit, from the server.
  const online = await startGame(page, log, false);
  check(online.lines, 'online: "Click to play" starts the game with its three start-up lines');
  const build = await waitForCachedBuild(page, '', 60000);
  check(build !== '', 'the worker controls the page and says the build is cached', build);
  const note = await page.$eval('#offline', (n) => [n.textContent, n.title]);
  check(note[0] === 'Ready to play offline', 'the page says so quietly', note.join(' / '));

  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const files = [];
    for (const name of names) {
      const cache = await caches.open(name);
      for (const request of await cache.keys())
        files.push([name, new URL(request.url).pathname.split('/').pop(),
          (await (await cache.match(request)).arrayBuffer()).byteLength]);
    }
    return { names, files };
  });
  const bytes = cached.files.reduce((sum, f) => sum + f[2], 0);
  const expectedFiles = PAGE.filter((n) => n !== 'glowchain-sw.js');
  check(cached.names.length === 1 && cached.names[0] === `glowchain-${build}`, 'one cache, named after the build',
    cached.names.join(', '));
  check(expectedFiles.every((n) => cached.files.some((f) => f[1] === n)) && cached.files.length === expectedFiles.length,
    'the cache holds the page, script, module, data, manifest and icons', `${cached.files.length} files, ${bytes} bytes`);
  console.log(`cached: ${bytes} bytes in ${cached.files.map((f) => `${f[1]} ${f[2]}`).join(', ')}`);

  // The manifest as Chromium reads it, and its icons.
  const cdp = await page.target().createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.url.endsWith('/glowchain.webmanifest') && manifest.errors.length === 0,
    'Chromium fetches and parses the manifest without errors', JSON.stringify(manifest.errors));
  const app = JSON.parse(manifest.data || '{}');
  check(app.name === 'Glowchain' && app.short_name === 'Glowchain', 'the manifest names the game');
  check(['fullscreen', 'standalone'].includes(app.display), 'it opens as an app', app.display);
  check(new URL(app.start_url, manifest.url).pathname.endsWith('/glowchain.html'), 'it starts the game page', app.start_url);
  const theme = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(app.theme_color || '');
  check(theme && theme.slice(1).every((c) => parseInt(c, 16) < 64), 'its theme colour is dark', app.theme_color);
  const icons = await page.evaluate(async (list, base) => Promise.all(list.map(async (icon) => {
    const response = await fetch(new URL(icon.src, base));
    const image = await createImageBitmap(await response.blob());
    return [icon.sizes, icon.type, response.headers.get('content-type'), `${image.width}x${image.height}`];
  })), app.icons || [], manifest.url);
  for (const size of ['192x192', '512x512'])
    check(icons.some((i) => i[0] === size && i[1] === 'image/png' && i[3] === size), `a ${size} icon loads at its size`,
      JSON.stringify(icons));
  await cdp.detach();

  // Offline: the page, the game and play come from the cache.
  await page.setOfflineMode(true);
  const offline = await startGame(page, log, true);
  check(offline.lines, 'offline: the page loads and "Click to play" starts the game with its three start-up lines');
  check(await cachedBuild(page) === build, 'offline, the page is the cached build');
  await sleep(800);
  const splash = await screenshot(page);
  await page.mouse.move(900, 700);
  await page.mouse.down();
  await frames(page, 2, 200);
  await page.mouse.up();
  await frames(page, 2, 1500);
  const playing = await screenshot(page);
  const change = meanDifference(splash, playing);
  check(change > 10, 'offline, a click starts play', `picture change ${change.toFixed(1)}`);
  console.log(`timing: page ready ${online.readyMs.toFixed(0)} ms, first frame ${online.firstFrameMs.toFixed(0)} ms ` +
    `after navigation from the server; from the cache ${offline.readyMs.toFixed(0)} ms and ` +
    `${offline.firstFrameMs.toFixed(0)} ms`);

  // A rebuilt page whose data arrives cut short: the update fails, the page
  // goes on as the cached build, online and offline.
  await page.setOfflineMode(false);
  const html = readFileSync(path.join(site, 'glowchain.html'), 'utf8');
  writeFileSync(path.join(site, 'glowchain.html'), html.replace('<head>', '<head>\n<meta name="rebuilt" content="yes">'));
  writeWorker();
  const data = readFileSync(path.join(site, 'glowchain.data'));
  writeFileSync(path.join(site, 'glowchain.data'), data.subarray(0, data.length >> 1));
  check(await tryUpdate(page) === 'redundant', 'an update with a file cut short does not install');
  await page.setOfflineMode(true);
  const kept = await startGame(page, log, true);
  check(kept.lines && await cachedBuild(page) === build && !(await page.$('meta[name=rebuilt]')),
    'offline after the failed update, the cached build still plays');
  check(await page.evaluate(async () => (await caches.keys()).join(',')) === `glowchain-${build}`,
    'the failed update leaves no cache behind');

  // Whole again on the server: the rebuilt page replaces the cached one. The
  // file keeps the cut one's date, as a file replaced within the same second
  // does for a server that dates in whole seconds: no stale copy may be taken.
  await page.setOfflineMode(false);
  const cut = statSync(path.join(site, 'glowchain.data'));
  writeFileSync(path.join(site, 'glowchain.data'), data);
  utimesSync(path.join(site, 'glowchain.data'), cut.atime, cut.mtime);
  await page.reload({ waitUntil: 'domcontentloaded' });
  await tryUpdate(page);
  const rebuilt = await waitForCachedBuild(page, build, 60000);
  check(rebuilt !== '', 'online again, the rebuilt page is picked up', `${build} -> ${rebuilt}`);
  await page.setOfflineMode(true);
  const updated = await startGame(page, log, true);
  check(updated.lines && !!(await page.$('meta[name=rebuilt]')), 'offline, the rebuilt page plays from the cache');
  check(await page.evaluate(async () => (await caches.keys()).join(',')) === `glowchain-${rebuilt}`,
    'the old build\'s cache is gone');
  await page.setOfflineMode(false);

  check(log.errors.length === 0, 'no console error', log.errors.slice(0, 5).join(' | '));
  await page.close();

  // Plain HTTP under another name than this machine's: no worker, no note, no
  // error, and the game plays.
  const away = await launch([`--host-resolver-rules=MAP glowchain.test 127.0.0.1`]);
  try {
    const page = await away.newPage();
    const log = captureConsole(page);
    await page.evaluateOnNewDocument(countFrames);
    const port = new URL(server.url).port;
    await page.goto(`http://glowchain.test:${port}/glowchain.html`, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#play:not([hidden])', { timeout: 60000 });
    await page.click('#play');
    check(await waitForLine(log, 'ait:10', 20000), 'on plain HTTP elsewhere the game starts');
    await sleep(1000);
    const state = await page.evaluate(() => [window.isSecureContext, 'serviceWorker' in navigator,
      document.getElementById('offline').hidden]);
    check(!state[0] && state[2], 'without offline support and without the note', JSON.stringify(state));
    check(log.errors.length === 0, 'and without a console error', log.errors.slice(0, 5).join(' | '));
  } finally {
    await away.close();
  }
});
