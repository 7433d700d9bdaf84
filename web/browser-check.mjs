// A check of the web build in headless Chromium, driven over the DevTools protocol: the page
// loads, the select screen shows, a finger starts a stage and the touch buttons show, and the
// stores survive a reload. Screenshots go to OUT_DIR.
//   usage: node --experimental-websocket web/browser-check.mjs URL OUT_DIR [WIDTHxHEIGHT]
// Optional steps, by environment: KEYS=1 (Enter starts the first stage), SELECT_BOX=x,y (a
// finger on the first stage's box; then WALK_BUTTON=x,y, a finger held on walk-right, and a
// hidden tab), PUBLISHED_BUTTON=x,y (the published stages, from ?server=), SOUND_BUTTON=x,y
// (a store flush that must survive the reload). `make web-check` gives them for 390x844.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, outDir, size = '390x844'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const port = 9300 + Math.floor(Math.random() * 500);
const profile = mkdtempSync(join(tmpdir(), 'halvo-chromium-'));
const browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`, `--remote-debugging-port=${port}`, `--window-size=${width},${height}`,
  '--touch-events=enabled', 'about:blank'], { stdio: 'ignore' });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failed = false;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failed = true; };

async function target() {
  for (let i = 0; i < 100; ++i) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = list.find((t) => t.type === 'page');
      if (page) return page.webSocketDebuggerUrl;
    } catch { /* not up yet */ }
    await sleep(100);
  }
  throw new Error('chromium did not start');
}

const ws = new WebSocket(await target());
await new Promise((r) => ws.addEventListener('open', r));
let nextId = 1;
const waiting = new Map();
ws.addEventListener('message', (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id && waiting.has(msg.id)) { waiting.get(msg.id)(msg); waiting.delete(msg.id); }
  if (msg.method === 'Runtime.consoleAPICalled') {
    console.log('  console:', msg.params.args.map((a) => a.value ?? a.description).join(' '));
  }
  if (msg.method === 'Runtime.exceptionThrown') {
    console.log('  exception:', msg.params.exceptionDetails.exception?.description);
    failed = true;
  }
});
const send = (method, params = {}) => new Promise((resolve) => {
  const id = nextId++;
  waiting.set(id, resolve);
  ws.send(JSON.stringify({ id, method, params }));
});
const evaluate = async (expression) =>
  (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result?.result?.value;
const shot = async (name) => {
  const r = await send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(outDir, name), Buffer.from(r.result.data, 'base64'));
};
const ready = async () => {
  for (let i = 0; i < 200; ++i) {
    if (await evaluate("document.readyState === 'complete' && !document.getElementById('loading')")) return true;
    await sleep(100);
  }
  return false;
};
const tap = async (x, y) => {
  await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await sleep(150);
  await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
};

try {
  await send('Page.enable');
  await send('Runtime.enable');
  await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: true });
  await send('Page.navigate', { url });
  check(await ready(), 'the page loads and the loading line goes');
  await sleep(1000);
  await shot('select.png');
  const stores = await evaluate("JSON.stringify(Module.FS.readdir('/halvo').filter(n => n[0] !== '.'))");
  check(stores && stores !== '[]', `stores in the data dir: ${stores}`);
  const scrolls = await evaluate('document.scrollingElement.scrollHeight <= innerHeight');
  check(scrolls, 'the page does not scroll');
  // Keys reach the game: Enter on the select screen starts the focused first stage.
  if (process.env.KEYS === '1') {
    for (const type of ['keyDown', 'keyUp']) {
      await send('Input.dispatchKeyEvent', { type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
      await sleep(100);
    }
    await sleep(1000);
    await shot('enter.png');
    await send('Page.reload');
    await sleep(500);
    await ready();
  }
  // The first stage's box: found on the screenshot of the select screen (see SELECT_BOX).
  const box = (process.env.SELECT_BOX || '').split(',').map(Number);
  if (box.length === 2) {
    await tap(box[0], box[1]);
    await sleep(1500);
    await shot('stage.png');
    // A finger held on the walk-right button (WALK_BUTTON=x,y) moves the player.
    const walk = (process.env.WALK_BUTTON || '').split(',').map(Number);
    if (walk.length === 2) {
      await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: walk[0], y: walk[1], id: 2 }] });
      await sleep(1500);
      await shot('walked.png');
      await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    // A hidden tab is the app in the background: the game pauses (told by faking the page's
    // visibility, which headless Chromium never changes by itself).
    const visibility = (hidden) => evaluate(`Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
      document.dispatchEvent(new Event('visibilitychange')); true`);
    await visibility(true);
    await sleep(500);
    await shot('hidden.png');
    await visibility(false);
    await sleep(500);
    await shot('shown-again.png');
    // Back to the select screen for what follows.
    await send('Page.reload');
    await sleep(500);
    await ready();
  }
  // The published stages come from the stage server through fetch (PUBLISHED_BUTTON=x,y; the
  // page's ?server= names the server).
  const published = (process.env.PUBLISHED_BUTTON || '').split(',').map(Number);
  if (published.length === 2) {
    await tap(published[0], published[1]);
    await sleep(2500);
    await shot('published.png');
    await send('Page.reload');
    await sleep(500);
    await ready();
  }
  // What a flush writes comes back after a reload, from IndexedDB: the sound button's tap
  // changes the settings store (the button: found on the select screen, SOUND_BUTTON=x,y).
  const listing = "Module.FS.readdir('/halvo').filter(n => n.endsWith('.json')).sort()" +
    ".map(n => n + ':' + Module.FS.readFile('/halvo/' + n, { encoding: 'utf8' })).join('|')";
  const sound = (process.env.SOUND_BUTTON || '').split(',').map(Number);
  const first = await evaluate(listing);
  if (sound.length === 2) {
    await send('Page.reload');
    await sleep(500);
    await ready();
    await sleep(500);
    await tap(sound[0], sound[1]);
    await sleep(1000);
    await shot('tapped.png');
  }
  const before = await evaluate(listing);
  if (sound.length === 2) check(before !== first, 'the tap changed a store');
  await send('Page.reload');
  await sleep(500);
  check(await ready(), 'the page loads again');
  await sleep(500);
  const after = await evaluate(listing);
  check(before && before === after, 'the stores survive a reload');
  if (before !== after) console.log(`  before: ${before.slice(0, 300)}\n  after: ${after.slice(0, 300)}`);
  await shot('reloaded.png');
} catch (e) {
  console.log('FAIL', e.message);
  failed = true;
} finally {
  ws.close();
  browser.kill();
  await sleep(300);
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
