// dist/native.js against a recording shell: every SV_NATIVE method sends its command with exactly
// its argument keys, and in a plain browser tab (no shell) nothing is defined.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '../../dist/native.js'), 'utf8');

function load(shell) {
  const classes = new Set();
  const window = { __SV_SHELL__: shell };
  window.document = { documentElement: { classList: { add: (c) => classes.add(c) } } };
  vm.runInNewContext(source, { window, document: window.document, Object, Promise, JSON });
  return { window, classes };
}

{
  const { window, classes } = load(undefined);
  assert.equal(window.SV_NATIVE, undefined);
  assert.equal(classes.size, 0);
}

const sent = [];
const listened = [];
const shell = {
  invoke: (command, args) => { sent.push([command, args]); return Promise.resolve('answer'); },
  listen: (event, handler) => listened.push([event, handler]),
  listenForSearch: (handler) => listened.push(['search', handler]),
};
const { window, classes } = load(shell);
const n = window.SV_NATIVE;
assert.ok(classes.has('native'));
// The status is asked for as the script loads; the first status() takes that answer.
assert.equal(JSON.stringify(sent), JSON.stringify([['status', {}]]));
const loadedStatus = n.status();
assert.equal(sent.length, 1);
assert.ok(loadedStatus instanceof Promise);

const scope = { path: '/home/me/Photos', indexed: false };
const items = [{ path: '/a', keep: '/b' }];
const cases = [
  [() => n.locate('budg', ['files', 'proc'], null), 'locate', { query: 'budg', sources: ['files', 'proc'], limit: 400, scope: null }],
  [() => n.locate('budg', ['files'], undefined), 'locate', { query: 'budg', sources: ['files'], limit: 400, scope: null }],
  [() => n.locate('x', [], scope), 'locate', { query: 'x', sources: [], limit: 400, scope }],
  [() => n.places(), 'places', {}],
  [() => n.pickFolder(), 'pick_folder', {}],
  [() => n.placeProgress('/p'), 'place_progress', { path: '/p' }],
  [() => n.forget(), 'forget', {}],
  [() => n.preview('/f'), 'preview', { path: '/f' }],
  [() => n.reveal('/f'), 'reveal', { path: '/f', url: null }],
  [() => n.reveal(null, 'https://example.org/'), 'reveal', { path: null, url: 'https://example.org/' }],
  [() => n.status(), 'status', {}],
  [() => n.setupTabs(), 'setup_tabs', {}],
  [() => n.restore(['/t/files/a']), 'trash_restore', { ids: ['/t/files/a'] }],
  [() => n.openBin(), 'open_bin', {}],
  [() => n.cleanup.scan('/p'), 'cleanup_scan', { path: '/p' }],
  [() => n.cleanup.progress(), 'cleanup_progress', {}],
  [() => n.cleanup.stop(), 'cleanup_stop', {}],
  [() => n.cleanup.trash(items), 'cleanup_trash', { items }],
];
for (const [call, command, args] of cases) {
  sent.length = 0;
  const answer = call();
  assert.ok(answer instanceof Promise, command + ' returns the command promise');
  assert.equal(sent.length, 1, command);
  assert.equal(sent[0][0], command);
  // Compared as the JSON the bridge sends: same keys, same order, same values.
  assert.equal(JSON.stringify(sent[0][1]), JSON.stringify(args), command);
}

const handler = () => {};
n.onFocusRequest(handler);
assert.deepEqual(listened, [['sv-focus', handler]]);
n.onSearchRequest(handler);
assert.deepEqual(listened, [['sv-focus', handler], ['search', handler]]);
// A shell without events: registering a handler is quietly nothing.
const quiet = load({ invoke: shell.invoke }).window.SV_NATIVE;
assert.doesNotThrow(() => quiet.onFocusRequest(handler));
assert.doesNotThrow(() => quiet.onSearchRequest(handler));
console.log('native.js: ' + cases.length + ' calls sent with exactly their keys');
