// The offline worker of the browser-only build. It keeps the application's own files, and nothing
// else, so the page opens without a network. Each file is fetched fresh when the network answers and
// taken from the cache when it does not; every other request passes by untouched.
"use strict";

// The page registers the worker with its version ("sw.js?v=0.4.0"), so each version keeps its own cache.
var CACHE = "sorvane-app-" + (new URL(self.location.href).searchParams.get("v") || "unversioned");
var APP_FILES = [
  "./",
  "index.html",
  "app.css",
  "theme-boot.js",
  "native.js",
  "demo-data.js",
  "base.js",
  "state.js",
  "match_columns.js",
  "ranking.js",
  "search.js",
  "core_link.js",
  "folders.js",
  "sidebar.js",
  "search_bar.js",
  "rows.js",
  "results.js",
  "lane_map.js",
  "preview.js",
  "privacy.js",
  "cleanup.js",
  "tour.js",
  "dialogs.js",
  "keyboard.js",
  "app.js",
  "icon.svg",
  "privacy.html",
  "download.html",
  "manifest.webmanifest"
];

function appAddress(url) {
  var clean = new URL(url);
  clean.search = "";
  clean.hash = "";
  return clean.href;
}

var APP_ADDRESSES = new Set(
  APP_FILES.map(function (file) {
    return new URL(file, self.registration.scope).href;
  })
);

self.addEventListener("install", function (event) {
  event.waitUntil(
    caches
      .open(CACHE)
      .then(function (cache) {
        return cache.addAll(APP_FILES);
      })
      .then(function () {
        return self.skipWaiting();
      })
  );
});

// A new version drops the caches of earlier ones, so the cache never holds more than one copy.
self.addEventListener("activate", function (event) {
  event.waitUntil(
    caches
      .keys()
      .then(function (keys) {
        return Promise.all(
          keys
            .filter(function (key) {
              return key !== CACHE && key.indexOf("sorvane-app-") === 0;
            })
            .map(function (key) {
              return caches.delete(key);
            })
        );
      })
      .then(function () {
        return self.clients.claim();
      })
  );
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var address = appAddress(request.url);
  if (!APP_ADDRESSES.has(address)) return;
  event.respondWith(
    fetch(request).then(
      function (response) {
        if (response.ok && response.type === "basic") {
          var copy = response.clone();
          event.waitUntil(
            caches.open(CACHE).then(function (cache) {
              return cache.put(address, copy);
            })
          );
        }
        return response;
      },
      function () {
        return caches.match(address).then(function (kept) {
          return kept || Response.error();
        });
      }
    )
  );
});
