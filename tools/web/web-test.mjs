// Plays the browser build in Debian's headless Chromium as a player would: taps where the game says
// its buttons are, plays level 1 to its end, compares the option popup with the native renderer's
// picture of the same moment, reloads and expects the progress kept, hides the page and expects
// the game clock to stop. Prints figures (start time, frame cost, dropped frames) as JSON.
//   node tools/web/web-test.mjs --url URL --dravik BUILD/src/dravik --out DIR --modules DIR
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const arg = (name) => {
  const i = process.argv.indexOf('--' + name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('missing --' + name);
  return process.argv[i + 1];
};
const url = arg('url');
const dravik = arg('dravik');
const out = arg('out');
const require = createRequire(path.resolve(arg('modules')) + '/');
const puppeteer = require('puppeteer-core');
fs.mkdirSync(out, { recursive: true });

const failures = [];
const check = (ok, what) => {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const figures = {};
try {
  const page = await browser.newPage();
  // A phone in portrait: 360x760 points at 3 device pixels each (1080x2280, the game's design size).
  await page.setViewport({ width: 360, height: 760, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

  const call = (fn) => page.evaluate((f) => Module.ccall(f, 'string', [], []), fn);
  const number = (fn) => page.evaluate((f) => Module.ccall(f, 'number', [], []), fn);
  const readFile = (file) => page.evaluate((f) => {
    try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
  }, file);
  const trace = async () => ((await readFile('/tmp/trace.jsonl')) || '').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  const load = async () => {
    await page.goto(url + '?record', { waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.dravikFirstFrame > 0, { timeout: 30000 });
  };

  await load();
  figures.first_frame_ms = Math.round(await page.evaluate(() => Module.dravikFirstFrame));
  // Where the start goes: scripts run, content and saves in, runtime up, main done, first frame.
  const marks = async () => page.evaluate(() => {
    const m = Object.assign({}, Module.dravikMarks, { start: Module.dravikStart, frame: Module.dravikFirstFrame });
    for (const k of Object.keys(m)) m[k] = Math.round(m[k]);
    return m;
  });
  figures.start_marks_ms = await marks();
  figures.gzip_bytes = JSON.parse(fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '../../build/web/build.json'))).files;

  // Frame pacing: game frames against animation frames over a few seconds of play.
  const pacing = await page.evaluate(() => new Promise((resolve) => {
    const f0 = Module.ccall('dravik_frame', 'number', [], []);
    let raf = 0, worst = 0, last = performance.now();
    const t0 = last;
    const step = () => {
      const now = performance.now();
      worst = Math.max(worst, now - last);
      last = now;
      if (++raf < 180) requestAnimationFrame(step);
      else resolve({ raf, frames: Module.ccall('dravik_frame', 'number', [], []) - f0, ms: now - t0, worst_ms: worst });
    };
    requestAnimationFrame(step);
  }));
  // Frames the fixed 1/60 s clock owed but did not run (it drops lost time after a stall).
  pacing.dropped = Math.max(0, Math.round(pacing.ms / (1000 / 60)) - pacing.frames);
  figures.pacing = pacing;
  check(pacing.frames > 0, `the game advances with the page's frames (${pacing.frames} game frames in ${pacing.raf} animation frames)`);

  // Level 1 by taps: each option popup, once it has settled, gets a tap on an option that passes.
  let popups = 0, shotAt = -1, won = false, lastTry = -1;
  const presses = async () => ((await readFile('/tmp/input.jsonl')) || '').split('\n').filter((l) => l.includes('press_xy')).length;
  const deadline = Date.now() + 150000;
  // Frame pacing over the level: real time against game frames, the hidden moment left out.
  const mark = () => page.evaluate(() => ({ ms: performance.now(), frames: Module.ccall('dravik_frame', 'number', [], []) }));
  const level = { ms: 0, frames: 0 };
  const addSince = async (from) => {
    const to = await mark();
    level.ms += to.ms - from.ms;
    level.frames += to.frames - from.frames;
  };
  let segment = await mark();
  while (!won && Date.now() < deadline) {
    const records = await trace();
    won = records.some((r) => r.k === 'popup' && r.name === 'WinPopup' && r.open);
    if (won) break;
    const opened = records.filter((r) => r.k === 'popup' && r.name === 'ChooseStagePopup' && r.open);
    const options = JSON.parse(await call('dravik_options'));
    const now = await number('dravik_game_time');
    // A popup is tapped once it has settled; again a second later if the tap did not reach the
    // game (a full-screen ad over it takes the taps).
    if (options.length && opened.length > popups && now > opened[opened.length - 1].t + 1.0 && now > lastTry + 1.0) {
      if (shotAt < 0) {
        // The first popup: frozen (the page hidden) so that its frame and game time are one moment.
        await addSince(segment);
        await page.evaluate(() => Module.ccall('dravik_set_hidden', null, ['number'], [1]));
        shotAt = await number('dravik_game_time');
        await sleep(600);
        const after = await number('dravik_game_time');
        check(after === shotAt, `a hidden page stops the game clock (${shotAt} -> ${after})`);
        await page.screenshot({ path: path.join(out, 'web-popup.png') });
        await page.evaluate(() => Module.ccall('dravik_set_hidden', null, ['number'], [0]));
        segment = await mark();
        await sleep(300);
        check((await number('dravik_game_time')) > after, 'the game clock runs again when the page is shown');
        continue;
      }
      const before = await presses();
      const pick = options.find((o) => o.passes) || options[0];
      await page.touchscreen.tap(pick.at[0], pick.at[1]);
      await sleep(200);
      lastTry = await number('dravik_game_time');
      if ((await presses()) > before) popups = opened.length;
    }
    await sleep(100);
  }
  await addSince(segment);
  figures.level_pacing = { ms: Math.round(level.ms), frames: level.frames,
    dropped: Math.max(0, Math.round(level.ms / (1000 / 60)) - level.frames) };
  check(won, `level 1 is won by taps (${popups} option popups)`);
  const records = await trace();
  const chosen = records.filter((r) => r.k === 'script' && r.ok === false);
  check(chosen.length === 0, 'every tap was applied');
  figures.level_game_seconds = await number('dravik_game_time');
  figures.level_frames = await number('dravik_frame');

  // The drawn tick with the sprites baked into textures and with their triangles, on the same
  // screen in the same page: which way draws faster in this browser.
  const stats = async () => JSON.parse(await call('dravik_frame_stats'));
  const drawnTick = async (baking) => {
    await page.evaluate((on) => Module.ccall('dravik_set_sprite_baking', null, ['number'], [on]), baking ? 1 : 0);
    await sleep(300);  // the bakes of this screen made, or the triangles in use
    const a = await stats();
    await sleep(1500);
    const b = await stats();
    const ticks = b.drawn_ticks - a.drawn_ticks;
    return { ticks, ms: ticks ? Math.round((100 * (b.drawn_ms - a.drawn_ms)) / ticks) / 100 : null,
      bakes_made: b.bakes_made - a.bakes_made, baked_per_tick: ticks ? Math.round((b.baked_sprites - a.baked_sprites) / ticks) : 0 };
  };
  const whole = await stats();
  figures.level_drawn_tick_ms = whole.drawn_ticks ? Math.round((100 * whole.drawn_ms) / whole.drawn_ticks) / 100 : null;
  figures.level_bakes_made = whole.bakes_made;
  figures.drawn_tick = { triangles: await drawnTick(false), baked: await drawnTick(true) };
  figures.drawn_tick.triangles_again = await drawnTick(false);
  check(figures.level_bakes_made === 0 && figures.drawn_tick.triangles_again.bakes_made === 0,
    `the page draws vector sprites as triangles (${figures.level_bakes_made} bakes over the level)`);
  console.log('drawn tick ' + JSON.stringify(figures.drawn_tick));

  // The native picture of the same moment: the page's input replayed headless.
  fs.writeFileSync(path.join(out, 'input.jsonl'), (await readFile('/tmp/input.jsonl')) || '');
  fs.writeFileSync(path.join(out, 'trace.jsonl'), records.map((r) => JSON.stringify(r)).join('\n') + '\n');
  const dataDir = fs.mkdtempSync('/tmp/dravik-web-test-');
  execFileSync(dravik, ['screenshot', '--data-dir', dataDir, '--size', '1080x2280', '--script', path.join(out, 'input.jsonl'),
    '--at', String(shotAt), '--out', path.join(out, 'native-popup.png')], { stdio: 'inherit' });
  fs.rmSync(dataDir, { recursive: true, force: true });
  let same = true;
  try {
    execFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), 'compare.py'),
      [path.join(out, 'web-popup.png'), path.join(out, 'native-popup.png'), '--diff', path.join(out, 'diff-popup.png')],
      { stdio: 'inherit' });
  } catch (e) {
    same = false;
  }
  check(same, `the option popup looks as the native renderer draws it at game time ${shotAt}`);

  // Progress kept: what the last save wrote is what the reloaded page reads from IndexedDB.
  const levelSaves = records.filter((r) => r.k === 'prefs' && r.key === 'DataLevelNormal');
  const lastLevel = levelSaves.length ? levelSaves[levelSaves.length - 1].value : null;
  await sleep(500);
  await load();
  const stored = JSON.parse((await readFile('/data/prefs.json')) || '{}');
  check(lastLevel !== null && stored.DataLevelNormal && stored.DataLevelNormal.string === lastLevel,
    'the reloaded page has the progress of the level won');
  check((await page.evaluate(() => Module.dravikStorage.ok)) === true, 'the browser stored every save');
  // Offline play: the service worker has this build's files in one cache named after it.
  const caches = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return { names: await caches.keys(), build: Module.dravikBuild };
  });
  check(caches.names.length === 1 && caches.names[0] === 'dravik-' + caches.build,
    `one cache, this build's (${caches.names.join(', ')})`);
  check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  figures.first_frame_ms_reload = Math.round(await page.evaluate(() => Module.dravikFirstFrame));
  figures.start_marks_ms_reload = await marks();
} finally {
  await browser.close();
}
console.log('figures ' + JSON.stringify(figures));
fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
if (failures.length) {
  console.log(`web-test: ${failures.length} check(s) failed`);
  process.exit(1);
}
