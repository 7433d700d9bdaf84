// The browser test of the web build (`make test-web`): headless Chromium on a phone's viewport
// loads the page from a loopback server, a finger starts stage 1 (and the sound, which is
// heard at the mixer's output), its solution is played as the page's key events and the game
// says it won; after a reload the progress is still there
// (read back from IndexedDB); the published stages are listed from a stage server of the
// test's own, and a listing of 100 MB from a hostile one is cut off. Then the screenshots of a
// phone held both ways. Exits non-zero on a failure.
//   usage: node --experimental-websocket web/test-web.mjs PAGE_DIR STAGE_SERVER OUT_DIR
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { canvasToPage, emulatePhone, gameReady, playInputs, readInputs, screenshot, servePage,
  setHidden, sleep, startBrowser, startStageServer, tap } from './harness.mjs';

const [pageDir, serverBinary, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: test-web.mjs PAGE_DIR STAGE_SERVER OUT_DIR');
  process.exit(2);
}
const top = new URL('..', import.meta.url).pathname;
const PORTRAIT = [390, 844], LANDSCAPE = [844, 390];
// Places on the game's canvas (1024 x 912 units): the first stage's box, the published stages.
const BOX1 = [197, 560], GLOBE = [547, 430];
// The slot tools' button, and on their panel the copy fields and the copy button.
const SLOTSBUTTON = [652, 430], COPYFROM = [377, 488], COPYTO = [377, 530], COPYBUTTON = [839, 509];
const WIN_SECONDS = 20;     // stage 1's solution is under 9 s
const SETTINGS = '/halvo/vostrelHalvos.json';
const EDITORSTAGES = '/halvo/vostrelHalvosEditorStage.json';

// A listing of `megabytes` MB of letters, sent as fast as the loopback takes it, with no length
// given beforehand.
async function serveHostileListing(megabytes) {
  const chunk = Buffer.alloc(1024 * 1024, 'a');
  const server = createServer(async (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    for (let i = 0; i < megabytes && !res.destroyed; ++i) {
      if (!res.write(chunk)) await new Promise((r) => { res.once('drain', r); res.once('close', r); });
    }
    res.end();
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.closeAllConnections() || server.close() };
}

// The page's sound (SDL's Web Audio output): its state, and the loudest sample it sends out
// over a second.
const AUDIOSTATE = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
const LISTEN = `new Promise((done) => {
  const sdl = Module.SDL2, ear = sdl.audioContext.createAnalyser();
  sdl.audio.scriptProcessorNode.connect(ear);
  const samples = new Float32Array(ear.fftSize);
  let peak = 0, looks = 0;
  const look = () => {
    ear.getFloatTimeDomainData(samples);
    for (const v of samples) peak = Math.max(peak, Math.abs(v));
    if (++looks < 20) setTimeout(look, 50); else { sdl.audio.scriptProcessorNode.disconnect(ear); done({ state: sdl.audioContext.state, peak }); }
  };
  look();
})`;

let failures = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) ++failures; };
mkdirSync(outDir, { recursive: true });
const scratch = mkdtempSync(join(tmpdir(), 'halvo-test-web-'));
let site, stages, hostile, page;

async function reload() {
  await page.send('Page.reload', { ignoreCache: true });
  await sleep(300);
  return gameReady(page);
}
const at = (place, [w, h]) => canvasToPage(place[0], place[1], w, h);
const progress = () => page.evaluate(`(() => { try { return JSON.parse(Module.FS.readFile('${SETTINGS}',
  { encoding: 'utf8' })).progress ?? null; } catch (e) { return null; } })()`);

try {
  site = await servePage(pageDir);
  stages = await startStageServer(serverBinary, join(top, 'data/published'), scratch);
  page = await startBrowser(...PORTRAIT);
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Network.enable');
  await emulatePhone(page, ...PORTRAIT);
  const url = `${site.url}?server=${encodeURIComponent(stages.url)}`;
  console.log(`page ${url}`);
  await page.send('Page.navigate', { url });
  check(await gameReady(page), 'the page loads and the game shows its first frame');
  await sleep(500);
  await screenshot(page, join(outDir, 'web-phone-portrait.png'));

  // Browsers start sound only after a touch or a key; the first touch here starts stage 1,
  // whose sound is then listened to at the mixer's output for a second while it plays.
  const soundBefore = await page.evaluate(AUDIOSTATE);
  check(soundBefore === 'suspended', `the sound waits for the first touch (${soundBefore})`);

  // Stage 1: a finger on its box, then its solution as key events, timed at 30 frames a second.
  await tap(page, ...at(BOX1, PORTRAIT));
  await sleep(200);
  const listening = page.evaluate(LISTEN);
  const since = page.console.length;
  let won = null;
  const winning = page.waitForConsole(/^stage 1 won in /, WIN_SECONDS * 1000, since).then((l) => { won = l; });
  await playInputs(page, readInputs(join(top, 'data/stage01.inputs')), () => won !== null);
  await winning;
  check(won !== null, `stage 1 is won by its solution played as key events${won ? ` ("${won}")` : ''}`);
  const heard = await listening;
  check(heard.state === 'running' && heard.peak > 0.01,
    `the game sounds after the touch (${heard.state}, loudest sample ${heard.peak.toFixed(3)})`);

  // The progress is saved to IndexedDB: after a reload the game reads it back from there.
  for (let i = 0; i < 50 && !((await progress()) >= 2); ++i) await sleep(100);
  const before = await progress();
  await sleep(1000);  // the copy to IndexedDB runs after the store's flush
  check(await reload(), 'the page loads again');
  const after = await progress();
  check(after >= 2, `progress ${after} after the reload (${before} before it): stage 2 is open`);
  await sleep(500);
  await screenshot(page, join(outDir, 'select-after-win.png'));

  // The published stages, fetched from the test's stage server (the page's ?server=).
  const seen = page.responses.length;
  await tap(page, ...at(GLOBE, PORTRAIT));
  let listing;
  for (let i = 0; i < 50 && !listing; ++i) {
    await sleep(100);
    listing = page.responses.slice(seen).find((r) => r.url.startsWith(stages.url) && r.url.includes('getpublishedstages'));
  }
  check(listing?.status === 200, `the listing is fetched from ${stages.url}: ${listing ? listing.status : 'no request'}`);
  if (listing) {
    const { body } = await page.send('Network.getResponseBody', { requestId: listing.requestId });
    check(body.includes('Chain Reaction') && body.includes('Spring Relay'), 'the listing holds the seed stages');
  }
  await sleep(1000);
  await screenshot(page, join(outDir, 'web-published-portrait.png'));

  // A stage server no real one is: its listing is 100 MB of bytes. The browser's copy is cut
  // off at 4 MiB before it reaches the game's memory; the panel says there was no answer, and
  // the frames go on meanwhile.
  hostile = await serveHostileListing(100);
  await page.send('Page.navigate', { url: `${site.url}?server=${encodeURIComponent(hostile.url)}` });
  check(await gameReady(page), 'the page loads against the hostile server');
  await sleep(300);
  const heapBefore = await page.evaluate('Module.HEAP8.length');
  await page.evaluate('Module.halvoStats = {}; 1');
  const asked = page.console.length;
  await tap(page, ...at(GLOBE, PORTRAIT));
  const cut = await page.waitForConsole(/^stage listing: the reply is larger than 4 MiB/, 10000, asked);
  check(cut !== null, `a 100 MB listing is cut off${cut ? ` ("${cut}")` : ''}`);
  const heapAfter = await page.evaluate('Module.HEAP8.length');
  check(heapAfter - heapBefore < 16 * 1024 * 1024, `the game's memory grew by ${((heapAfter - heapBefore) / 1048576).toFixed(1)} MiB only`);
  const ticks = await page.evaluate('Module.halvoStats.ticks || 0');
  await sleep(1000);
  const more = (await page.evaluate('Module.halvoStats.ticks || 0')) - ticks;
  check(more >= 25, `the game runs on after it: ${more} frames in a second`);
  await screenshot(page, join(outDir, 'web-published-no-answer.png'));

  // The slot tools' text fields with a phone's keyboard: a finger on a field gives the page's
  // own field the focus (so the keyboard shows); what it types reaches the game's field, and a
  // deletion there is a Backspace. Slot 2 is copied to slot 30 by typing "23", deleting the 3,
  // then "30".
  await page.send('Page.navigate', { url });
  check(await gameReady(page), 'the page loads again');
  await sleep(300);
  await tap(page, ...at(SLOTSBUTTON, PORTRAIT));
  await sleep(300);
  await tap(page, ...at(COPYFROM, PORTRAIT));
  await sleep(300);
  const focused = await page.evaluate('document.activeElement && document.activeElement.id');
  check(focused === 'typing', `a finger on a text field brings up the phone's keyboard (focus on ${focused})`);
  await page.send('Input.insertText', { text: '23' });
  await sleep(100);
  await page.evaluate("(() => { const f = document.getElementById('typing'); f.value = ''; f.dispatchEvent(new Event('input')); })()");
  await sleep(100);
  await tap(page, ...at(COPYTO, PORTRAIT));
  await sleep(300);
  await page.send('Input.insertText', { text: '30' });
  await sleep(100);
  const typedAt = page.console.length;
  await tap(page, ...at(COPYBUTTON, PORTRAIT));
  const copied = await page.waitForConsole(/^copying \d+ to \d+$/, 3000, typedAt);
  check(copied === 'copying 2 to 30', `the keyboard's typing reaches the game's fields (${copied})`);
  const slots = await page.evaluate(`(() => { try { return JSON.parse(Module.FS.readFile('${EDITORSTAGES}',
    { encoding: 'utf8' })).stages; } catch (e) { return null; } })()`);
  check(slots && slots['30'] && slots['30'] === slots['2'], 'slot 30 holds slot 2\'s stage');
  await screenshot(page, join(outDir, 'web-slots-typed.png'));
  const blurred = await page.evaluate("document.activeElement && document.activeElement.id");
  check(blurred !== 'typing', `with no field typed in, the keyboard goes (focus on ${blurred || 'the page'})`);

  // Stage 1 in play with its touch buttons, on a phone held upright and then sideways.
  await page.send('Page.navigate', { url });
  check(await gameReady(page), 'the page loads again');
  await tap(page, ...at(BOX1, PORTRAIT));
  await sleep(1500);
  await screenshot(page, join(outDir, 'web-stage1-portrait.png'));
  // A hidden tab is a phone's app gone to the background: the game pauses and its music stops;
  // shown again, both go on.
  await setHidden(page, true);
  await sleep(300);
  const quiet = await page.evaluate(LISTEN);
  await screenshot(page, join(outDir, 'web-hidden.png'));
  await setHidden(page, false);
  await sleep(300);
  const again = await page.evaluate(LISTEN);
  check(quiet.peak < 0.01 && again.peak > 0.01,
    `a hidden tab stops the sound, shown again it plays (loudest ${quiet.peak.toFixed(3)}, then ${again.peak.toFixed(3)})`);
  await emulatePhone(page, ...LANDSCAPE);
  check(await reload(), 'the page loads in landscape');
  await sleep(500);
  await screenshot(page, join(outDir, 'web-phone-landscape.png'));
  await tap(page, ...at(BOX1, LANDSCAPE));
  await sleep(1500);
  await screenshot(page, join(outDir, 'web-stage1-landscape.png'));

  const foreign = page.responses.filter((r) => !/^(http:\/\/127\.0\.0\.1[:/]|data:|blob:)/.test(r.url));
  check(foreign.length === 0, `only the loopback is asked${foreign.length ? `: ${foreign[0].url}` : ''}`);
  check(page.exceptions.length === 0, `no exceptions in the page${page.exceptions.length ? `: ${page.exceptions[0]}` : ''}`);
} catch (e) {
  console.log('FAIL', e.message);
  ++failures;
} finally {
  await page?.close();
  stages?.close();
  hostile?.close();
  site?.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `test-web: ${failures} check(s) failed; screenshots in ${outDir}` : `test-web: passed; screenshots in ${outDir}`);
process.exit(failures ? 1 : 0);
