// What the browser test and the browser benchmark share: the page served from the loopback,
// a stage server of its own on the loopback, headless Chromium in a fresh profile driven over
// the DevTools protocol (node 20: `--experimental-websocket`), and the game's inputs files
// played as the page's key events.
import { spawn } from 'node:child_process';
import { createReadStream, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const LOOPBACK = '127.0.0.1';

// The game's canvas: its units, fitted into the viewport whole and centred (as on the desktop).
const CANVAS_W = 1024, CANVAS_H = 912;
export function canvasToPage(x, y, width, height) {
  const scale = Math.min(width / CANVAS_W, height / CANVAS_H);
  return [(width - CANVAS_W * scale) / 2 + x * scale, (height - CANVAS_H * scale) / 2 + y * scale];
}

// The page's folder over HTTP; .wasm must come as application/wasm to be compiled streaming.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };
export async function servePage(dir) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(dir, path.endsWith('/') ? join(path, 'index.html') : path);
    let size;
    try { size = statSync(file).isFile() ? statSync(file).size : -1; } catch { size = -1; }
    if (size < 0) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': size, 'Cache-Control': 'no-store' });
    createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, LOOPBACK, r));
  return { url: `http://${LOOPBACK}:${server.address().port}/`, close: () => server.close() };
}

// Waits for a line of a child's output that matches `pattern`; gives the match.
function awaitLine(child, pattern, what, ms = 10000) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen.trim()}`)), ms);
    const look = (chunk) => {
      seen += chunk;
      const m = seen.match(pattern);
      if (m) { clearTimeout(timer); resolve(m); }
    };
    child.stdout?.on('data', look);
    child.stderr?.on('data', look);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`${what} exited (${code}): ${seen.trim()}`)); });
  });
}

// A stage server with a database of its own in `dir`, the repository's published stages as
// its first ones, on a free loopback port. Its output is kept in `log`.
export async function startStageServer(binary, seedDir, dir) {
  const child = spawn(binary, ['--listen', `${LOOPBACK}:0`, '--db', join(dir, 's.sqlite'), '--seed-dir', seedDir],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const server = { log: '', close: () => child.kill() };
  child.stdout.on('data', (c) => { server.log += c; });
  child.stderr.on('data', (c) => { server.log += c; });
  server.url = (await awaitLine(child, /listening on (http:\/\/[0-9.:]+)/, 'the stage server'))[1];
  return server;
}

// Headless Chromium (Debian's) in a fresh profile, on the loopback only: every host name but
// the loopback's fails to resolve, and the browser's own network chores are off.
export async function startBrowser(width, height) {
  const profile = mkdtempSync(join(tmpdir(), 'halvo-chromium-'));
  const child = spawn(process.env.CHROMIUM || 'chromium', ['--headless', '--no-sandbox', '--disable-gpu',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--disable-extensions',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--remote-debugging-address=127.0.0.1',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    '--touch-events=enabled', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  // Its own process group (so that its helpers go with it), ended with this script too.
  process.on('exit', () => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } });
  for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => process.exit(130));
  const port = (await awaitLine(child, /DevTools listening on ws:\/\/[0-9.]+:(\d+)\//, 'chromium', 20000))[1];
  let pageSocket;
  for (let i = 0; i < 100 && !pageSocket; ++i) {
    const list = await (await fetch(`http://${LOOPBACK}:${port}/json/list`)).json();
    pageSocket = list.find((t) => t.type === 'page')?.webSocketDebuggerUrl;
    if (!pageSocket) await sleep(100);
  }
  if (!pageSocket) throw new Error('chromium shows no page');
  const page = await connect(pageSocket);
  page.close = async () => {
    page.ws.close();
    if (child.exitCode === null) {
      const exited = new Promise((r) => { child.once('exit', r); setTimeout(r, 3000); });
      try { process.kill(-child.pid, 'SIGTERM'); } catch { child.kill(); }
      await exited;
    }
    // A helper may still be writing the profile for a moment after the browser has gone.
    for (let tries = 0; ; ++tries) {
      try { rmSync(profile, { recursive: true, force: true }); break; } catch (e) {
        if (tries === 25) { console.error(`cannot remove ${profile}: ${e.message}`); break; }
        await sleep(200);
      }
    }
  };
  return page;
}

// One page over the DevTools protocol: commands, its console lines (kept, and handed to
// whoever waits for one), its exceptions, and its network replies.
async function connect(socketUrl) {
  const ws = new WebSocket(socketUrl);
  await new Promise((resolve, reject) => { ws.addEventListener('open', resolve); ws.addEventListener('error', reject); });
  const page = { ws, console: [], exceptions: [], responses: [], listeners: new Set(), quiet: false };
  let nextId = 1;
  const waiting = new Map();
  ws.addEventListener('message', (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && waiting.has(msg.id)) { waiting.get(msg.id)(msg); waiting.delete(msg.id); }
    if (msg.method === 'Runtime.consoleAPICalled') {
      const line = msg.params.args.map((a) => a.value ?? a.description).join(' ');
      page.console.push(line);
      if (!page.quiet) console.log('  console:', line);
      for (const l of page.listeners) l(line);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      page.exceptions.push(d.exception?.description || d.text);
      console.log('  exception:', d.exception?.description || d.text);
    } else if (msg.method === 'Network.responseReceived') {
      page.responses.push({ requestId: msg.params.requestId, url: msg.params.response.url, status: msg.params.response.status });
    }
  });
  page.send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, (msg) => (msg.error ? reject(new Error(`${method}: ${msg.error.message}`)) : resolve(msg.result)));
    ws.send(JSON.stringify({ id, method, params }));
  });
  page.evaluate = async (expression) => {
    const r = await page.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  };
  // The first console line (from now on, or already seen when `since` is an index) that matches.
  page.waitForConsole = (pattern, ms, since = page.console.length) => new Promise((resolve) => {
    const old = page.console.slice(since).find((l) => pattern.test(l));
    if (old) { resolve(old); return; }
    const listener = (line) => { if (pattern.test(line)) done(line); };
    const timer = setTimeout(() => done(null), ms);
    function done(line) { clearTimeout(timer); page.listeners.delete(listener); resolve(line); }
    page.listeners.add(listener);
  });
  return page;
}

// A phone: its viewport, touch, its pixel density.
export async function emulatePhone(page, width, height, scale = 2) {
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: true,
    screenOrientation: width < height ? { type: 'portraitPrimary', angle: 0 } : { type: 'landscapePrimary', angle: 90 } });
}

// Until the game has shown its first frame (the loading line is gone).
export async function gameReady(page, ms = 20000) {
  for (let waited = 0; waited < ms; waited += 100) {
    if (await page.evaluate("document.readyState === 'complete' && !document.getElementById('loading')")) return true;
    await sleep(100);
  }
  return false;
}

// Headless Chromium never hides a tab by itself: the page's visibility is faked, as a phone's
// app going to the background (and coming back) tells it.
export const setHidden = (page, hidden) => page.evaluate(`Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
  document.dispatchEvent(new Event('visibilitychange')); true`);

export async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await sleep(120);
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function screenshot(page, file) {
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(file, Buffer.from(data, 'base64'));
}

// The keys of the inputs files (L R U D B) as the page's key events.
const KEYS = {
  L: { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  R: { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 },
  U: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
  D: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
  B: { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 },
  CONTROL: { key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17, location: 1 },
};
export const key = (page, name, down) => page.send('Input.dispatchKeyEvent',
  { type: down ? 'rawKeyDown' : 'keyUp', ...KEYS[name], nativeVirtualKeyCode: KEYS[name].windowsVirtualKeyCode });

// An inputs file's holds: lines of "COUNT KEYS", "-" for none, "#" a comment.
export function readInputs(path) {
  const holds = [];
  for (const raw of readFileSync(path, 'utf8').split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const [count, keys = '-'] = line.split(/\s+/);
    holds.push({ frames: Number(count), keys: keys === '-' ? [] : [...keys] });
  }
  return holds;
}

// Plays the holds as key events at the game's 30 frames a second, each change at its own
// time from the start (so that late events do not add up), until the holds run out or
// `stop()` says so. Gives the seconds played.
export async function playInputs(page, holds, stop = () => false) {
  const FRAME_MS = 1000 / 30;
  const start = performance.now();
  // Waits for the given frame's time, looking at `stop` at least every 50 ms.
  const until = async (frame) => {
    for (let wait; !stop() && (wait = start + frame * FRAME_MS - performance.now()) > 0;) await sleep(Math.min(wait, 50));
  };
  let frames = 0, down = new Set();
  for (const hold of holds) {
    await until(frames);
    if (stop()) break;
    const next = new Set(hold.keys);
    for (const k of down) if (!next.has(k)) await key(page, k, false);
    for (const k of next) if (!down.has(k)) await key(page, k, true);
    down = next;
    frames += hold.frames;
  }
  await until(frames);
  for (const k of down) await key(page, k, false);
  return (performance.now() - start) / 1000;
}

// Plays the holds in the page itself, in step with the game's own frames: after each animation
// frame (the game's runs first) it sets the keys of the next frame to come, as key events of
// the page, so every hold lasts exactly its frames however the refreshes fall. It counts the
// game's frames by Module.halvoStats (set it first); resolves when the holds have run out.
export function playInputsInStep(page, holds) {
  const codes = Object.fromEntries(Object.entries(KEYS).map(([k, v]) => [k, [v.key, v.code, v.windowsVirtualKeyCode]]));
  return page.evaluate(`new Promise((done) => {
    const holds = ${JSON.stringify(holds)}, codes = ${JSON.stringify(codes)};
    const send = (type, k) => {
      const [key, code, keyCode] = codes[k];
      const e = new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true });
      Object.defineProperty(e, 'keyCode', { get: () => keyCode });
      Object.defineProperty(e, 'which', { get: () => keyCode });
      document.dispatchEvent(e);
    };
    const first = Module.halvoStats.ticks || 0;
    let down = new Set(), hold = 0, end = holds.length ? holds[0].frames : 0;
    const step = () => {
      const next = (Module.halvoStats.ticks || 0) - first;  // the frame the game runs next
      while (hold < holds.length && next >= end) { ++hold; if (hold < holds.length) end += holds[hold].frames; }
      const keys = new Set(hold < holds.length ? holds[hold].keys : []);
      for (const k of down) if (!keys.has(k)) send('keyup', k);
      for (const k of keys) if (!down.has(k)) send('keydown', k);
      down = keys;
      if (hold < holds.length) requestAnimationFrame(step); else done(next);
    };
    step();
  })`);
}
