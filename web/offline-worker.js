// Glowchain's offline worker: keeps one copy of the page and everything it
// loads in a cache named after the build, and serves them from there, so the
// game starts without a network. The build step writes the list below.
'use strict';

const BUILD = '@GLOWCHAIN_BUILD@';
const BYTES = @GLOWCHAIN_BYTES@;
// Name, SHA-256 and size of every file of this build.
const FILES = [
@GLOWCHAIN_FILES@];
const PREFIX = 'glowchain-';
const CACHE = PREFIX + BUILD;
const NAMES = new Set(FILES.map((f) => f[0]));

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file as this build made it: a response cut short, or a file of another
// build (a server half way through an update), fails the whole install.
async function fetchChecked([name, digest, size]) {
  // Past the browser's HTTP cache: a server whose dates count whole seconds
  // would otherwise answer "not modified" for a file replaced within the
  // second it was last fetched, and the stale copy would fail every install.
  const response = await fetch(name, { cache: 'reload' });
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  if (body.byteLength !== size || hex(await crypto.subtle.digest('SHA-256', body)) !== digest)
    throw new Error(`${name} is not the file of build ${BUILD}`);
  return new Response(body, { status: 200, headers: response.headers });
}

// Every file is fetched and checked before the cache is written; should
// storing fail, the half-written cache goes. Either way the install fails and
// the previous build stays in use.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(FILES.map(fetchChecked));
    try {
      const cache = await caches.open(CACHE);
      await Promise.all(responses.map((r, i) => cache.put(FILES[i][0], r)));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

async function complete() {
  if (!(await caches.has(CACHE))) return false;
  const cache = await caches.open(CACHE);
  const found = await Promise.all(FILES.map((f) => cache.match(f[0])));
  return found.every(Boolean);
}

async function tell(client) {
  client.postMessage({ glowchain: 'offline', build: BUILD, bytes: BYTES, cached: await complete() });
}

// The new build is complete: the caches of earlier ones go, and the pages
// open now are served from this one.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
    for (const client of await self.clients.matchAll({ type: 'window' })) await tell(client);
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'glowchain-offline' && event.source) event.waitUntil(tell(event.source));
});

// The build's own files come from its cache (the network only if the cache
// lost one); every other request goes its usual way.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  if (!NAMES.has(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(name)) || fetch(request);
  })());
});
