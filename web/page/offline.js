// The page's service worker: it keeps a copy of every file of the page (offline.json
// lists them) so that the page, once loaded, works without a network — another program
// chosen, a run, a reload. While the network answers, every file comes from it and the
// copy is renewed; only when it does not is the copy used.
'use strict';
const CACHE = 'population-processes-page';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const listing = await (await fetch('offline.json', { cache: 'no-store' })).json();
    const cache = await caches.open(CACHE);
    await cache.addAll(listing.files);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (response.ok) {
        const cache = await caches.open(CACHE);
        await cache.put(request, response.clone());
      }
      return response;
    } catch (error) {
      const kept = await caches.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
