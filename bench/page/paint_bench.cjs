// How long the page takes from quarvelinUpdate to the next paint for the
// largest state the program publishes (a ten-player live game with estimates
// and recommended builds), in headless Chromium, and how big the page is.
//
// Each run alternates two states that differ in the clock and one kill, so
// every update really re-renders the view. Two figures per run:
//   update + layout: quarvelinUpdate plus the style and layout it forces
//                    (the page's own work, measured synchronously);
//   to next paint:   from the call until a task after the next frame's
//                    rendering (includes waiting for that frame).
'use strict';

const zlib = require('node:zlib');
const { Browser, pageBytes, stateOf } = require('../../tests/page/harness.cjs');

const RUNS = Number(process.argv[2] || 300);

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1] };
};
const ms = (v) => `${v.toFixed(2)} ms`;

(async () => {
  const browser = await Browser.launch();
  try {
    const cases = [
      ['build view, 320 x 154', 'normal', 'live', 'build'],
      ['score view (10 rows), 320 x 154', 'normal', 'live', 'score'],
      ['score view (10 rows), overlay 560 x 112', 'overlay', 'live+overlay', 'score'],
    ];
    const text = JSON.stringify(stateOf('live'));
    console.log(`largest state: ${Buffer.byteLength(text)} bytes of JSON`);
    for (const [label, size, situation, view] of cases) {
      const p = await browser.open({ size });
      const a = stateOf(situation);
      const b = JSON.parse(JSON.stringify(a));
      b.game.gameData.gameTime += 1;
      b.game.allPlayers[0].scores.kills += 1;
      b.gameScore = '22–13';
      await p.update(a);
      if (view === 'score') await p.click('#main [data-action=gameview][data-value=score]');
      await p.settle();
      const runs = await p.page.evaluate(async ([first, second, n]) => {
        const nextPaint = () => new Promise((done) => requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done();
          channel.port2.postMessage(0);
        }));
        const sync = [];
        const paint = [];
        for (let i = 0; i < n; i++) {
          const state = i % 2 ? first : second;
          const t0 = performance.now();
          window.quarvelinUpdate(state);
          void document.body.offsetHeight;  // style and layout now
          sync.push(performance.now() - t0);
          await nextPaint();
          paint.push(performance.now() - t0);
          await nextPaint();  // settle before the next run
        }
        return { sync, paint };
      }, [a, b, RUNS]);
      const s = stats(runs.sync);
      const q = stats(runs.paint);
      console.log(`${label}: update + layout median ${ms(s.median)}, p95 ${ms(s.p95)}, max ${ms(s.max)}; ` +
        `to next paint median ${ms(q.median)}, p95 ${ms(q.p95)}, max ${ms(q.max)} (${RUNS} runs)`);
      await p.close();
    }
    console.log(`page: ${pageBytes.length} bytes (${zlib.gzipSync(pageBytes, { level: 9 }).length} gzipped)`);
  } finally {
    await browser.close();
  }
})();
