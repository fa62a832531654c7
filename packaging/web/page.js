// The page around the game: the data folder kept in IndexedDB, the loading bar, sound unlocked at
// the first touch, the service worker for offline play. Read by dravik.js as `Module`.
'use strict';
var Module = (function () {
  const build = document.querySelector('meta[name="dravik-build"]').content;
  const bar = document.getElementById('loading-bar');
  const text = document.getElementById('loading-text');

  // The data folder /data lives in memory and is written through to IndexedDB at each save the game
  // makes durable. A write the browser refuses (quota, private mode, storage cleared) makes the
  // game's next save fail as a full disk would on the desktop, and is retried until it takes.
  const storage = {
    ok: true, running: false, again: false, retryMs: 1000, timer: 0, syncs: 0,
    sync() {
      if (this.running) this.again = true;
      else this.start();
      return this.ok ? 1 : 0;
    },
    start() {
      this.running = true;
      this.again = false;
      Module.FS.syncfs(false, (err) => {
        this.running = false;
        this.syncs++;
        if (err) {
          this.ok = false;
          console.error('dravik: the browser did not store the save: ' + err);
          clearTimeout(this.timer);
          this.timer = setTimeout(() => this.sync(), this.retryMs);
          this.retryMs = Math.min(this.retryMs * 2, 30000);
        } else {
          this.ok = true;
          this.retryMs = 1000;
        }
        if (this.again) this.start();
      });
    },
  };

  function showProgress(status) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
    if (m) {
      bar.value = Number(m[1]) / Number(m[2]);
      text.textContent = 'Loading ' + Math.round(100 * bar.value) + ' %';
    } else if (status) {
      text.textContent = status.replace(/\.\.\.$/, '…');
    }
  }

  // Browsers keep sound off until the player touches the page.
  function unlockSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  for (const kind of ['pointerdown', 'touchend', 'keydown']) document.addEventListener(kind, unlockSound, true);

  // The back gesture of an installed app and Escape both come to the game as its Escape key; the
  // page keeps one history entry of its own so the gesture does not leave the game.
  history.pushState({ dravik: true }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ dravik: true }, '');
    const canvas = document.getElementById('canvas');
    for (const type of ['keydown', 'keyup'])
      canvas.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, bubbles: true }));
  });
  window.addEventListener('pagehide', () => storage.sync());

  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('dravik: no offline play: ' + e));

  return {
    canvas: document.getElementById('canvas'),
    dravikBuild: build,
    dravikStorage: storage,
    dravikStart: performance.now(),
    dravikFirstFrame: 0,
    // Milliseconds from navigation to each step of the start, for the web test's figures.
    dravikMarks: {},
    locateFile: (path) => path + '?v=' + build,
    setStatus: showProgress,
    print: (t) => console.log(t),
    printErr: (t) => console.error(t),
    onRuntimeInitialized: () => { Module.dravikMarks.runtime = performance.now(); },
    preRun: [function () {
      Module.dravikMarks.preRun = performance.now();
      const FS = Module.FS;
      FS.mkdir('/data');
      FS.mount(FS.filesystems.IDBFS, {}, '/data');
      Module.addRunDependency('dravik-data');
      FS.syncfs(true, (err) => {
        if (err) {
          storage.ok = false;
          console.error('dravik: the saved game could not be read from the browser: ' + err);
        }
        Module.dravikMarks.saves = performance.now();
        Module.removeRunDependency('dravik-data');
      });
    }],
    postRun: [function () {
      Module.dravikMarks.main = performance.now();
      document.getElementById('loading').classList.add('done');
      requestAnimationFrame(() => { Module.dravikFirstFrame = performance.now(); });
    }],
  };
})();
