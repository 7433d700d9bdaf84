// A check of the web build in headless Chromium, driven over the DevTools protocol: the page
// loads, the select screen shows, a finger starts a stage and the touch buttons show, and the
// stores survive a reload. Screenshots go to OUT_DIR.
//   usage: node --experimental-websocket web/browser-check.mjs URL OUT_DIR [WIDTHxHEIGHT]
// Optional steps, by environment: KEYS=1 (Enter starts the first stage), SELECT_BOX=x,y (a
// finger on the first stage's box; then WALK_BUTTON=x,y, a finger held on walk-right, and a
// hidden tab), PUBLISHED_BUTTON=x,y (the published stages, from ?server=), SOUND_BUTTON=x,y
// (a store flush that must survive the reload). `make web-check` gives them for 390x844.
import { join } from 'node:path';
import { emulatePhone, gameReady, screenshot, setHidden, sleep, startBrowser, tap } from './harness.mjs';

const [url, outDir, size = '390x844'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
let failed = false;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failed = true; };
const page = await startBrowser(width, height);
const send = page.send;
const evaluate = page.evaluate;
const shot = (name) => screenshot(page, join(outDir, name));
const ready = () => gameReady(page);

try {
  await send('Page.enable');
  await send('Runtime.enable');
  await emulatePhone(page, width, height, 1);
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
    await tap(page, box[0], box[1]);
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
    await setHidden(page, true);
    await sleep(500);
    await shot('hidden.png');
    await setHidden(page, false);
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
    await tap(page, published[0], published[1]);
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
    await tap(page, sound[0], sound[1]);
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
  if (page.exceptions.length) failed = true;
  await page.close();
}
process.exit(failed ? 1 : 0);
