// Plays every shipped level of the browser build by touch, as a player on a phone would: in a
// phone-sized headless Chromium (390x844 points at 3 device pixels each) it taps where the game
// says its buttons are (the option that passes each stage, the win popup's Next, the menu's start
// area, the rating prompt's Close) until the last level is won. The page runs a test-only fast
// clock (?record&fast=N: N fixed game frames for each animation frame), so the ~40 minutes of game
// time take a few minutes. A picture of each level's first option popup and the figures
// (levels.json) land in OUT.
// With --dravik (the native executable) the page's input is replayed headless there too, for the
// game side's cost of a frame natively against in the page, over the same play.
//   node tools/web/play-levels.mjs --url URL --content DIR --out DIR --modules DIR [--fast N] [--dravik EXE]
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const arg = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  if (i < 0 || i + 1 >= process.argv.length) {
    if (fallback !== undefined) return fallback;
    throw new Error('missing --' + name);
  }
  return process.argv[i + 1];
};
const url = arg('url');
const content = arg('content');
const out = arg('out');
const fast = Number(arg('fast', '16'));
const dravik = arg('dravik', '');
const require = createRequire(path.resolve(arg('modules')) + '/');
const puppeteer = require('puppeteer-core');
fs.mkdirSync(out, { recursive: true });

// What the game ships: its levels are the LevelNormal/LevelN prefabs.
const shipped = fs.readdirSync(path.join(content, 'LevelNormal')).filter((f) => /^Level\d+\.json$/.test(f)).length;
if (shipped === 0) throw new Error(`no levels under ${content}/LevelNormal`);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
// Game seconds of a whole play-through are about 30 a level; the real time allowed follows the
// fast clock, with room for a slow machine.
const budgetMs = Math.max(300000, (shipped * 45 * 1000) / Math.max(1, fast / 4));

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const failures = [];
const figures = { levels_shipped: shipped, fast };
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${url}?record&fast=${fast}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.dravikFirstFrame > 0, { timeout: 30000 });

  const str = (fn, ...args) => page.evaluate((f, a) => Module.ccall(f, 'string', a.map(() => 'string'), a), fn, args);
  const num = (fn) => page.evaluate((f) => Module.ccall(f, 'number', [], []), fn);
  const pointOf = async (node) => JSON.parse(await str('dravik_point_of', node));
  // The trace as it grows: only whole new lines are read, from where the last read ended.
  let offset = 0;
  const newRecords = async () => {
    const chunk = await page.evaluate((from) => {
      const FS = Module.FS;
      let size;
      try { size = FS.stat('/tmp/trace.jsonl').size; } catch (e) { return { end: from, text: '' }; }
      if (size <= from) return { end: from, text: '' };
      const bytes = new Uint8Array(size - from);
      const stream = FS.open('/tmp/trace.jsonl', 'r');
      FS.read(stream, bytes, 0, bytes.length, from);
      FS.close(stream);
      const last = bytes.lastIndexOf(10);
      if (last < 0) return { end: from, text: '' };
      return { end: from + last + 1, text: new TextDecoder().decode(bytes.subarray(0, last + 1)) };
    }, offset);
    offset = chunk.end;
    return chunk.text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
  };

  const open = {};  // popup name -> game time it opened, while it is open
  const levels = [];  // level ids in the order they started
  const tracedErrors = [];
  let lastLevel = null, stagesChosen = 0, shotOfLevel = -1, lastTap = -1, taps = 0;
  // An option popup stays open while the chosen clip plays: it is tapped once, and again only
  // when a full-screen ad took that tap (the game traces it) or nothing came of it for a while.
  let openings = 0, tappedOpening = -1, coveredTaps = 0, coveredAtTap = 0;
  const settle = 1.0;  // game seconds a popup is left to come in before it is tapped
  while (!lastLevel && Date.now() - started < budgetMs) {
    for (const r of await newRecords()) {
      if (r.k === 'popup') {
        if (r.open) {
          open[r.name] = r.t;
          if (r.name === 'ChooseStagePopup') openings++;
        }
        else delete open[r.name];
      } else if (r.k === 'level') levels.push(r.id);
      else if (r.k === 'last_level') lastLevel = r;
      else if (r.k === 'script' && /interstitial covers the game/.test(r.error || '')) coveredTaps++;
      else if (r.k === 'error' || (r.k === 'script' && r.error)) tracedErrors.push(r);
    }
    if (lastLevel) break;
    const now = await num('dravik_game_time');
    // A tap that did not take (a full-screen ad over the game, a popup still coming in) is made
    // again a second of game time later.
    if (now < lastTap + 1.0) { await sleep(50); continue; }
    const settled = (name) => open[name] !== undefined && now > open[name] + settle;
    let at = null, what = '';
    const retry = coveredTaps > coveredAtTap || now > lastTap + 8.0;
    const options = settled('ChooseStagePopup') && (tappedOpening !== openings || retry)
      ? JSON.parse(await str('dravik_options')) : [];
    if (options.length) {
      const level = levels.length ? levels[levels.length - 1] : -1;
      if (shotOfLevel !== level) {
        shotOfLevel = level;
        await page.screenshot({ path: path.join(out, `level-${String(level + 1).padStart(2, '0')}.png`) });
      }
      const pick = options.find((o) => o.passes);
      if (!pick) { failures.push(`level ${level + 1}: an option popup with no passing option`); break; }
      at = pick.at;
      what = 'option';
    } else if (settled('RatingPopup') && (at = await pointOf('Main/UI/RatingPopup/Stars/Close'))) {
      what = 'rating';
    } else if (settled('WinPopup') && (at = await pointOf('Main/UI/WinPopup/Content/Continue/Next'))) {
      what = 'next';
    } else if ((at = await pointOf('Main/UI/Menu/StartArea'))) {
      what = 'start';
    }
    if (at) {
      await page.touchscreen.tap(at[0], at[1]);
      lastTap = now;
      taps++;
      coveredAtTap = coveredTaps;
      if (what === 'option') {
        if (tappedOpening !== openings) stagesChosen++;
        tappedOpening = openings;
      }
    }
    await sleep(50);
  }
  figures.wall_seconds = Math.round((Date.now() - started) / 100) / 10;
  figures.game_seconds = Math.round(await num('dravik_game_time'));
  figures.frames = await num('dravik_frame');
  figures.levels_started = levels.length;
  figures.stages_chosen = stagesChosen;
  figures.taps = taps;
  const stats = JSON.parse(await str('dravik_frame_stats'));
  figures.web_game_us_per_frame = stats.game_frames ? Math.round((1000 * stats.game_ms) / stats.game_frames) : null;
  figures.web_tick_ms = stats.ticks ? Math.round((100 * stats.tick_ms) / stats.ticks) / 100 : null;
  figures.taps_under_ads = coveredTaps;
  figures.option_popups = openings;
  const expected = Array.from({ length: shipped }, (_, i) => i);
  const check = (ok, what) => {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures.push(what);
  };
  check(lastLevel !== null, `the last level is won (${levels.length} levels in ${figures.game_seconds} game seconds, ` +
    `${figures.wall_seconds} s)`);
  check(JSON.stringify([...new Set(levels)].sort((a, b) => a - b)) === JSON.stringify(expected),
    `every one of the ${shipped} shipped levels was played (${[...new Set(levels)].length})`);
  check(tracedErrors.length === 0, 'no errors traced' + (tracedErrors.length ? ': ' + JSON.stringify(tracedErrors.slice(0, 3)) : ''));
  check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''));
  await page.screenshot({ path: path.join(out, 'end.png') });
  for (const f of ['trace.jsonl', 'input.jsonl'])
    fs.writeFileSync(path.join(out, f), await page.evaluate((file) => {
      try { return Module.FS.readFile(file, { encoding: 'utf8' }); } catch (e) { return ''; }
    }, '/tmp/' + f));
  if (dravik) {
    // The same input, natively and headless (no drawing): a short run's time is taken off as the
    // process's start.
    const run = (until) => {
      const dataDir = fs.mkdtempSync('/tmp/dravik-web-levels-');
      const t0 = process.hrtime.bigint();
      // A trace as the page writes one, so both sides do the same work.
      execFileSync(dravik, ['play', '--headless', '-q', '--data-dir', dataDir, '--script', path.join(out, 'input.jsonl'),
        '--until', String(until), '--trace', path.join(dataDir, 'trace.jsonl')], { stdio: 'inherit' });
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      fs.rmSync(dataDir, { recursive: true, force: true });
      return ms;
    };
    const startMs = Math.min(run(0.1), run(0.1));
    const wholeMs = run(figures.game_seconds);
    figures.native_game_us_per_frame = Math.round((1000 * Math.max(0, wholeMs - startMs)) / figures.frames);
    if (figures.web_game_us_per_frame !== null && figures.native_game_us_per_frame > 0)
      figures.web_to_native = Math.round((10 * figures.web_game_us_per_frame) / figures.native_game_us_per_frame) / 10;
  }
} finally {
  await browser.close();
}
console.log('figures ' + JSON.stringify(figures));
fs.writeFileSync(path.join(out, 'levels.json'), JSON.stringify(figures, null, 1) + '\n');
if (failures.length) {
  console.log(`play-levels: ${failures.length} check(s) failed: ${failures.join('; ')}`);
  process.exit(1);
}
