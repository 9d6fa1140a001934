// How long the page takes to take in a state, in headless Chromium: from
// quarvelinUpdate through the style and layout it forces ("update + layout",
// the page's own work, measured synchronously) and until a task after the
// next frame ("to next paint", which includes waiting for that frame). Goal
// for every case: update + layout at most 4 ms median and one frame (16 ms)
// at p95.
//
// Cases: a leaderboard of 5,000 rows (first render, and one rating changed),
// a ten-player live game (first render of the build and score views, and the
// clock ticking with one kill), and a board whose eleven names are 100 KB
// each beside the same board with names of 20 characters.
//
// With BEFORE=<page> (run.sh makes one from the main branch's page) the same
// cases run on that page too, in the same browser, and each line shows both.
'use strict';

const fs = require('node:fs');
const zlib = require('node:zlib');
const { Browser, pageBytes, stateOf } = require('../../tests/page/harness.cjs');

const RUNS = Number(process.argv[2] || 200);
const BUDGET_MS = Number(process.env.QV_BENCH_BUDGET_MS || 15000);  // per case and page, for slow pages
const before = process.env.BEFORE ? fs.readFileSync(process.env.BEFORE) : null;

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1], n: s.length };
};
const ms = (v) => `${v.toFixed(2)} ms`;
const clone = (s) => JSON.parse(JSON.stringify(s));

// ---- the states ----

function board(rows, tab) {
  const base = stateOf('big-board');
  const s = clone(base);
  s.tab = tab;
  s.players = [];
  for (let i = 0; i < rows; i++) {
    const r = base.players[i % base.players.length];
    s.players.push({ ...r, name: `player${String(i + 1).padStart(5, '0')}`, rating: 9.99 - i / rows });
  }
  return s;
}
function ratingChanged(s, n) {
  const t = clone(s);
  t.players[n % t.players.length].rating += 0.01;
  return t;
}
function liveTick(s, n) {
  const t = clone(s);
  t.game.gameData.gameTime += n;
  t.game.allPlayers[n % 10].scores.kills += 1;
  t.gameScore = `${21 + n}–13`;
  return t;
}
function namesOf(length) {
  const s = clone(stateOf('last10'));
  s.players = s.players.slice(0, 11);
  s.players.forEach((r, i) => { r.name = `${String.fromCharCode(97 + i)}${'W'.repeat(length - 1)}`; });
  return s;
}

// Each case: the states to alternate, what to do first, and which updates
// count (all, or those that render the measured view from scratch).
const CASES = [
  ['board of 5,000 rows, first render (from the Profil tab)', 'normal',
    () => { const a = board(5000, 2); const b = clone(a); b.tab = 4; return [a, b]; }, null, 'even'],
  ['board of 5,000 rows, Last 10 <-> Overall', 'normal',
    () => [board(5000, 2), board(5000, 3)], null, 'all'],
  ['board of 5,000 rows, one rating changed', 'normal',
    () => { const a = board(5000, 2); return [a, ratingChanged(a, 7)]; }, null, 'all'],
  ['board of 5,000 rows, one rating changed, overlay', 'overlay',
    () => { const a = board(5000, 2); a.overlay = true; return [a, ratingChanged(a, 7)]; }, null, 'all'],
  ['live game, first render of the build view', 'normal',
    () => { const a = stateOf('live'); const b = clone(a); b.game = null; return [a, b]; }, null, 'even'],
  ['live game, clock and a kill, build view', 'normal',
    () => { const a = stateOf('live'); return [a, liveTick(a, 1)]; }, null, 'all'],
  ['live game, clock and a kill, score view (10 rows)', 'normal',
    () => { const a = stateOf('live'); return [a, liveTick(a, 1)]; }, 'score', 'all'],
  ['live game, clock and a kill, score view, overlay', 'overlay',
    () => { const a = stateOf('live+overlay'); return [a, liveTick(a, 1)]; }, 'score', 'all'],
  ['eleven names of 20 characters, one rating changed', 'normal',
    () => { const a = namesOf(20); return [a, ratingChanged(a, 3)]; }, null, 'all'],
  ['eleven names of 100 KB, one rating changed', 'normal',
    () => { const a = namesOf(100000); return [a, ratingChanged(a, 3)]; }, null, 'all'],
];

async function measure(browser, html, size, states, view, which) {
  const p = await browser.open({ size, html });
  try {
    await p.page.bringToFront();
    await p.update(states[0]);
    if (view) await p.click(`#main [data-action=gameview][data-value=${view}]`);
    await p.settle();
    // The states go into the page once; each run hands one to the page as
    // the program does, a fresh object.
    await p.page.evaluate((texts) => { window.__qvBench = texts; }, states.map((s) => JSON.stringify(s)));
    const runs = await p.page.evaluate(async ([n, budget, even]) => {
      const nextPaint = () => new Promise((done) => requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => done();
        channel.port2.postMessage(0);
      }));
      const sync = [];
      const paint = [];
      const start = performance.now();
      for (let i = 0; i < n; i++) {
        const state = JSON.parse(window.__qvBench[(i + 1) % 2]);
        const t0 = performance.now();
        window.quarvelinUpdate(state);
        void document.body.offsetHeight;  // style and layout now
        const t1 = performance.now();
        await nextPaint();
        if (!even || (i + 1) % 2 === 0) {
          sync.push(t1 - t0);
          paint.push(performance.now() - t0);
        }
        await nextPaint();  // settle before the next run
        if (performance.now() - start > budget && sync.length >= 5) break;
      }
      return { sync, paint };
    }, [RUNS, BUDGET_MS, which === 'even']);
    if (p.errors.length) throw new Error(`page errors: ${p.errors.join('; ')}`);
    return { sync: stats(runs.sync), paint: stats(runs.paint) };
  } finally {
    await p.close();
  }
}

const line = (r) => `update + layout median ${ms(r.sync.median)}, p95 ${ms(r.sync.p95)}, max ${ms(r.sync.max)}; ` +
  `to next paint median ${ms(r.paint.median)}, p95 ${ms(r.paint.p95)} (${r.sync.n} runs)`;

(async () => {
  const browser = await Browser.launch();
  let failed = false;
  try {
    console.log(`largest published state: ${Buffer.byteLength(JSON.stringify(stateOf('live')))} bytes of JSON (live game); ` +
      `5,000-row board ${Buffer.byteLength(JSON.stringify(board(5000, 2)))} bytes`);
    const only = process.env.QV_BENCH_ONLY || '';
    for (const [label, size, make, view, which] of CASES.filter(([l]) => l.includes(only))) {
      const states = make();
      console.log(`${label}, ${size}:`);
      if (before) {
        const r = await measure(browser, before, size, states, view, which);
        console.log(`  before: ${line(r)}`);
      }
      const r = await measure(browser, pageBytes, size, states, view, which);
      const met = r.sync.median <= 4 && r.sync.p95 <= 16;
      if (!met) failed = true;
      console.log(`  after:  ${line(r)}${met ? '' : '  <- over the goal (4 ms median, 16 ms p95)'}`);
    }
    console.log(`page: ${pageBytes.length} bytes (${zlib.gzipSync(pageBytes, { level: 9 }).length} gzipped)` +
      (before ? `; before ${before.length} bytes (${zlib.gzipSync(before, { level: 9 }).length} gzipped)` : ''));
  } finally {
    await browser.close();
  }
  if (failed) process.exitCode = 1;
})();
