// The browser benchmark of the web build (`make bench-web`): in headless Chromium on a phone's
// viewport, the time from the page's navigation to the game's first frame (the select screen),
// then 30 seconds of stage 20's solution played as the page's key events, each in step with the
// game's frames (so that it wins every time): the game's frames a second and
// the longest frame. Prints one JSON line. Goals: a steady 30 frames a second, no frame over
// 33 ms, the select screen within 3 s from a local server.
//   usage: node --experimental-websocket web/bench-web.mjs PAGE_DIR [WIDTHxHEIGHT[@SCALE]]
import { join } from 'node:path';
import { canvasToPage, emulatePhone, gameReady, key, playInputsInStep, readInputs, servePage, sleep,
  startBrowser, tap } from './harness.mjs';

const [pageDir, size = '844x390@2'] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: bench-web.mjs PAGE_DIR [WIDTHxHEIGHT[@SCALE]]');
  process.exit(2);
}
const [, width, height, scale = 2] = size.match(/^(\d+)x(\d+)(?:@([\d.]+))?$/).map(Number);
const top = new URL('..', import.meta.url).pathname;
const BOX20 = [827, 625];   // stage 20's box on the canvas (1024 x 912 units); locked on fresh data
const LOADS = 3;            // the first on a fresh profile, then reloads
const MEASURE_MS = 30000;
const FRAME_BUDGET_MS = 1000 / 30;

// Page-side: every animation frame's time and the game's tick count, from now on.
const RECORD = `(() => {
  Module.halvoStats = {};
  window.halvoTrace = [];
  const step = (t) => { halvoTrace.push([t, Module.halvoStats.ticks || 0]); if (!window.halvoStopTrace) requestAnimationFrame(step); };
  requestAnimationFrame(step);
  return true;
})()`;
// Page-side: what the trace says, with the game's own counters (src/platform/web/web_run.cpp):
// the longest a game frame stayed on the screen (between two refreshes that ran game frames,
// by the refreshes' own time stamps), the longest time one run of its loop took.
const SUMMARY = `(() => {
  window.halvoStopTrace = true;
  const t = halvoTrace, s = Module.halvoStats;
  const seconds = (t[t.length - 1][0] - t[0][0]) / 1000;
  let longestRefresh = 0, over = 0, lastTick = null;
  for (let i = 1; i < t.length; ++i) {
    longestRefresh = Math.max(longestRefresh, t[i][0] - t[i - 1][0]);
    if (t[i][1] === t[i - 1][1]) continue;
    if (lastTick !== null && t[i][0] - lastTick > ${FRAME_BUDGET_MS} + 1) ++over;
    lastTick = t[i][0];
  }
  // The game's ticks in each whole second: how steady its 30 a second is.
  const perSecond = [];
  for (let i = 1, mark = 0; i < t.length; ++i) {
    if (t[i][0] - t[mark][0] < 1000) continue;
    perSecond.push((t[i][1] - t[mark][1]) * 1000 / (t[i][0] - t[mark][0]));
    mark = i;
  }
  return { seconds, animationFrames: t.length - 1, animationFramesPerSecond: (t.length - 1) / seconds,
    gameFramesPerSecond: (t[t.length - 1][1] - t[0][1]) / seconds,
    gameFramesInASecondMin: Math.min(...perSecond), gameFramesInASecondMax: Math.max(...perSecond),
    drawsPerSecond: s.draws / seconds, longestFrameMs: s.longestTickGapMs, framesOver33ms: over,
    longestRefreshGapMs: longestRefresh, longestFrameWorkMs: s.longestWorkMs, longestDrawMs: s.longestDrawMs };
})()`;

const round = (v) => (typeof v === 'number' ? Math.round(v * 10) / 10 : v);
let site, page, status = 0;
try {
  site = await servePage(pageDir);
  page = await startBrowser(width, height);
  page.quiet = true;
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await emulatePhone(page, width, height, scale);
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const since = page.console.length;
    if (i === 0) await page.send('Page.navigate', { url: site.url });
    else await page.send('Page.reload', { ignoreCache: true });
    const line = await page.waitForConsole(/first frame presented \d+ ms/, 20000, since);
    if (!line) throw new Error('the game showed no first frame');
    loads.push(Number(line.match(/presented (\d+) ms/)[1]));
  }
  if (!(await gameReady(page))) throw new Error('the page did not get ready');
  await sleep(1000);

  // Stage 20 from the select screen: Control held opens a locked box.
  await key(page, 'CONTROL', true);
  await tap(page, ...canvasToPage(...BOX20, width, height));
  await key(page, 'CONTROL', false);
  await sleep(200);
  const since = page.console.length;
  await page.evaluate(RECORD);
  const playing = playInputsInStep(page, readInputs(join(top, 'data/stage20.inputs')));
  await sleep(MEASURE_MS);
  const frames = await page.evaluate(SUMMARY);
  await playing;
  const won = await page.waitForConsole(/^stage 20 won in /, 3000, since);
  const result = { viewport: `${width}x${height}@${scale}`, firstFrameMs: loads[0],
    firstFrameReloadMs: Math.min(...loads.slice(1)), ...frames, stage20Won: won !== null,
    goalsMet: frames.gameFramesInASecondMin >= 29 && frames.longestFrameMs <= FRAME_BUDGET_MS + 1 && loads[0] < 3000 };
  for (const k of Object.keys(result)) result[k] = round(result[k]);
  console.log(JSON.stringify(result));
} catch (e) {
  console.error('bench-web:', e.message);
  status = 1;
} finally {
  await page?.close();
  site?.close();
}
process.exit(status);
