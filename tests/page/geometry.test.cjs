// The page's geometry at the window's real sizes: every view, in the normal
// window (320 x 154) and the overlay (560 x 112), over a table of awkward
// states, judged from the elements' boxes:
//   - no control overlaps another, and none is cut by an edge;
//   - a list shows whole rows only: no row is cut at an edge of the main area,
//     and rows below the last one shown are announced by the more-rows sign
//     (which is shown only then);
//   - every text fits its box, or is cut with an ellipsis (or, for the few
//     texts that wrap, a clamp); numbers (ranks, ratings, scores) always fit.
// Each case is saved as a picture in screenshots/views/ for a person to look at
// (the sync journal's view: views/<state>-journal-<size>.png).
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, stateOf: published } = require('./harness.cjs');

let browser;
const pages = {};

before(async () => {
  browser = await Browser.launch();
  for (const size of ['normal', 'overlay', 'normalCollapsed', 'overlayCollapsed']) {
    pages[size] = await browser.open({ size });
    await pages[size].logo();
  }
});
after(async () => { if (browser) await browser.close(); });

const clone = (s) => JSON.parse(JSON.stringify(s));
// Each situation asked of the program once.
const asked = new Map();
const stateOf = (name) => {
  if (!asked.has(name)) asked.set(name, published(name));
  return asked.get(name);
};

// Runs in the page: what breaks the rules, as readable lines.
function geometryProblems() {
  const out = [];
  const W = innerWidth;
  const H = innerHeight;
  const name = (e) => {
    const text = (e.innerText || e.value || e.getAttribute('aria-label') || '').replace(/\s+/g, ' ').slice(0, 24);
    return `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''}.${[...e.classList].join('.')} "${text}"`;
  };
  const shown = (e) => e.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true });
  const rect = (r) => ({ l: r.left, t: r.top, r: r.right, b: r.bottom });
  const cut = (a, b) => ({ l: Math.max(a.l, b.l), t: Math.max(a.t, b.t), r: Math.min(a.r, b.r), b: Math.min(a.b, b.b) });
  const area = (a) => Math.max(0, a.r - a.l) * Math.max(0, a.b - a.t);
  const inside = (a, b, slack = 0.5) => a.l >= b.l - slack && a.t >= b.t - slack && a.r <= b.r + slack && a.b <= b.b + slack;
  // The part of an element's box the clipping ancestors and the window let through.
  const clipsX = (cs) => cs.overflowX !== 'visible';
  const clipsY = (cs) => cs.overflowY !== 'visible';
  function seen(e, box) {
    let s = box || rect(e.getBoundingClientRect());
    for (let a = e.parentElement; a; a = a.parentElement) {
      const cs = getComputedStyle(a);
      if (!clipsX(cs) && !clipsY(cs)) continue;
      const r = a.getBoundingClientRect();
      const c = { l: r.left + a.clientLeft, t: r.top + a.clientTop, r: r.left + a.clientLeft + a.clientWidth,
        b: r.top + a.clientTop + a.clientHeight };
      s = cut(s, { l: clipsX(cs) ? c.l : -1e9, r: clipsX(cs) ? c.r : 1e9, t: clipsY(cs) ? c.t : -1e9, b: clipsY(cs) ? c.b : 1e9 });
    }
    return cut(s, { l: 0, t: 0, r: W, b: H });
  }

  // Rows of lists, and where they may be seen: the main area below what
  // stays in place over the list.
  const main = document.getElementById('main');
  const mainShown = shown(main);
  const m = main.getBoundingClientRect();
  const zone = { l: m.left, r: m.right, t: m.top + main.clientTop + (parseFloat(getComputedStyle(main).scrollPaddingTop) || 0),
    b: m.top + main.clientTop + main.clientHeight };
  const rows = mainShown ? [...main.querySelectorAll('.list > *')] : [];
  const rowSet = new Set(rows);
  const inRow = (e) => { for (let a = e; a; a = a.parentElement) if (rowSet.has(a)) return a; return null; };
  let more = false;
  for (const row of rows) {
    const r = rect(row.getBoundingClientRect());
    if (area(cut(r, zone)) > 0 && !inside(r, zone)) out.push(`row cut at an edge: ${name(row)}`);
    if (r.t >= zone.b - 0.5) more = true;
  }
  for (const list of mainShown ? main.querySelectorAll('.list') : []) {
    if (list.getBoundingClientRect().bottom > zone.b + 0.5) more = true;
  }
  // What stays over a scrolling list is seen at the top of the main area.
  for (const top of mainShown ? main.querySelectorAll('.ltop') : []) {
    const r = top.getBoundingClientRect();
    if (r.top < m.top - 0.5 || r.bottom > m.bottom + 0.5) out.push(`${name(top)} scrolled away`);
  }
  const sign = document.getElementById('more');
  const signShown = !!sign && shown(sign) && sign.textContent.trim() !== '';
  if (more && !signShown) out.push('rows follow below the last one shown, without the more-rows sign');
  if (!more && signShown) out.push(`the more-rows sign without rows below: "${sign.textContent}"`);

  // Controls: whole, inside the window, none over another.
  const controls = [...document.querySelectorAll('button, input, label, [data-action]')].filter(shown)
    .filter((e) => !(e.tagName === 'INPUT' && e.closest('label')));
  const boxes = [];
  for (const c of controls) {
    const r = rect(c.getBoundingClientRect());
    if (r.r - r.l < 1 || r.b - r.t < 1) continue;
    // A row under what stays over the list is covered, not shown.
    const s = inRow(c) ? cut(seen(c), zone) : seen(c);
    if (area(s) === 0) continue;  // scrolled out of sight
    if (!inRow(c) && !inside(r, s)) out.push(`control cut: ${name(c)}`);
    boxes.push([c, s]);
  }
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, ra] = boxes[i];
      const [b, rb] = boxes[j];
      if (a.contains(b) || b.contains(a)) continue;
      if (area(cut(ra, rb)) > 0.5) out.push(`controls overlap: ${name(a)} / ${name(b)}`);
    }
  }

  // Boxes stay inside their parents (a row of buttons that does not fit its
  // column would run into the next one), unless the parent clips them.
  for (const e of document.body.querySelectorAll('*')) {
    if (e.closest('svg') && e.tagName.toLowerCase() !== 'svg') continue;
    let parent = e.parentElement;
    while (parent && getComputedStyle(parent).display === 'contents') parent = parent.parentElement;
    if (!parent || !shown(e) || ['inline', 'contents'].includes(getComputedStyle(e).display)) continue;
    const r = rect(e.getBoundingClientRect());
    if (r.r - r.l < 1 || r.b - r.t < 1 || area(seen(e)) === 0) continue;
    const cs = getComputedStyle(parent);
    const p = rect(parent.getBoundingClientRect());
    const wide = !clipsX(cs) && (r.l < p.l - 1 || r.r > p.r + 1);
    const tall = !clipsY(cs) && (r.t < p.t - 1 || r.b > p.b + 1);
    if (wide || tall) out.push(`box spills out of its parent: ${name(e)} in ${name(parent)}`);
  }

  // Texts: inside their box, or cut with an ellipsis or a clamp.
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    if (!t.data.trim()) continue;
    const parent = t.parentElement;
    if (!parent || parent.closest('script, style') || !shown(parent)) continue;
    range.selectNodeContents(t);
    const r = rect(range.getBoundingClientRect());
    if (r.r - r.l === 0) continue;
    const visible = seen(parent);
    if (area(visible) === 0) continue;  // a row scrolled out of sight
    const row = inRow(parent);
    if (row && !inside(rect(row.getBoundingClientRect()), zone)) continue;  // judged as a row above
    let box = parent;
    while (box && ['inline', 'contents'].includes(getComputedStyle(box).display)) box = box.parentElement;
    const limit = cut(visible, rect(box.getBoundingClientRect()));
    if (inside(r, limit, 1)) continue;
    // Cut: by whom, and does it say so?
    let handled = false;
    for (let a = parent; a; a = a.parentElement) {
      const cs = getComputedStyle(a);
      if (!clipsX(cs) && !clipsY(cs)) continue;
      const wide = r.r > limit.r + 1 || r.l < limit.l - 1;
      const tall = r.b > limit.b + 1 || r.t < limit.t - 1;
      handled = (!wide || (cs.textOverflow === 'ellipsis' && cs.whiteSpace.startsWith('nowrap'))
        || cs.webkitLineClamp !== 'none')
        && (!tall || cs.webkitLineClamp !== 'none');
      // The clipping box itself must be whole where it is seen.
      if (handled && !inside(rect(a.getBoundingClientRect()), seen(a), 1) && a !== main) handled = false;
      break;
    }
    if (!handled) out.push(`text cut without an ellipsis: ${name(parent)} "${t.data.slice(0, 30)}"`);
  }

  // Numbers never end in an ellipsis.
  for (const n of document.querySelectorAll('#main .rk, #main .wr, #main .rt, #main .kd, #main .kda, #main .clock b, #main .sc, #main .fig b')) {
    if (!shown(n) || area(seen(n)) === 0) continue;
    if (n.scrollWidth > n.clientWidth + 0.5 && getComputedStyle(n).display !== 'inline') {
      out.push(`number does not fit: ${name(n)}`);
    }
  }
  return out;
}

// The awkward states: each is a whole state the views below are cut from.
function nulls() {
  const s = clone(stateOf('big-board'));
  s.players = s.players.slice(0, 9);
  s.players.splice(1, 0, null, 7, 'text', { name: null, rating: 'x', wins: null, games: '10', champion: {} });
  s.playerKey = null;
  s.ownNames = [null, 5, 'player0001', ['ana']];
  s.series.teams = [null, { number: 2, players: [null, { name: 5, avg_rating: 'x' }, 'Ioana'] }];
  s.game.allPlayers.splice(2, 0, null, 'x', { scores: null, items: [null, 'x', { itemID: 'y' }] });
  s.game.allPlayers[0].items = [null, { itemID: null }, 3089];
  s.game.allPlayers[0].scores = { kills: 'many', deaths: null };
  s.game.gameData = null;
  s.estimates = { Ana: null };
  s.recommendations = { builds: [null, { items: null, wins: 'x', appearances: null, player: 7 }] };
  s.builds = [null, { champion: 42, items: [null, 3089], rating: null, timestamp: 'x', win: 'yes' }];
  s.itemNames = null;
  s.owner = 12;
  s.discord = null;
  s.status = { text: 'x' };
  s.gameScore = null;
  s.randomMessage = ['not', 'a', 'text'];
  s.journal = [null, 5, { id: 7, when: null, champion: {}, outcome: ['x'], tone: 'x" onclick="y', reason: 12, canRetry: 'yes' },
    ...s.journal.slice(0, 3)];
  s.journalLine = null;
  return s;
}
function emptyLists() {
  const s = clone(stateOf('live'));
  s.players = [];
  s.series.teams = [];
  s.game.allPlayers = [];
  s.activeName = '';
  s.estimates = {};
  s.recommendations.builds = [];
  s.builds = [];
  s.profile = null;
  s.journal = [];
  return s;
}
function tenPlayers() {
  const s = clone(stateOf('big-board'));
  s.players = s.players.slice(0, 10);
  return s;
}
const STATES = {
  ordinary: () => {
    const s = clone(stateOf('live'));
    const board = stateOf('last10');
    s.players = board.players;
    s.profile = board.profile;
    s.builds = stateOf('history').builds;
    return s;
  },
  long: () => clone(stateOf('long-texts')),
  fourDigitRanks: () => clone(stateOf('big-board')),
  tenPlayers,
  emptyLists,
  nulls,
};

// Every view: how the state is turned, and what the page is asked to show.
const VIEWS = [
  { name: 'live-build', tab: 0, game: 'build' },
  { name: 'live-score', tab: 0, game: 'score' },
  { name: 'live-me', tab: 0, game: 'me' },
  { name: 'live-player', tab: 0, game: 'score', pick: true },
  { name: 'live-none', tab: 0, set: { game: null } },
  { name: 'championship', tab: 1, set: { randomMessage: '' } },
  { name: 'random', tab: 1, random: true },
  { name: 'no-series', tab: 1, set: { randomMessage: '', series: null } },
  // The lobby helper over the drawn teams: no client, and a lobby with
  // every mark, the credentials, the note and the change of side.
  { name: 'lobby-no-client', tab: 1, set: { randomMessage: '' }, lobby: 'lobby-no-client' },
  { name: 'lobby', tab: 1, set: { randomMessage: '' }, lobby: 'lobby' },
  { name: 'last10', tab: 2 },
  { name: 'overall', tab: 3 },
  { name: 'profile', tab: 4, set: { connected: true, showPair: false } },
  { name: 'unpaired', tab: 4, set: { connected: false, showPair: true }, badCode: true },
  { name: 'pairing-open', tab: 4, set: { connected: true, showPair: true }, badCode: true },
  { name: 'journal', tab: 4, set: { connected: true, showPair: false, journalOpen: true } },
  { name: 'journal-empty', tab: 4,
    set: { connected: true, showPair: false, journalOpen: true, journal: [], journalLine: 'Niciun joc găsit încă.' } },
  { name: 'history', tab: 5 },
  { name: 'loading', tab: 3, set: { loaded: false } },
];

async function check(p, label) {
  await p.settle();
  const problems = await p.page.evaluate(geometryProblems);
  assert.deepEqual(problems, [], label);
}

// The page in use comes to the front: a page behind others gets no frames
// to speak of, and every wait for one would take seconds.
async function front(size) {
  const p = pages[size];
  await p.page.bringToFront();
  return p;
}

async function walk(stateName, size) {
  const p = await front(size);
  const overlay = size === 'overlay';
  for (const v of VIEWS) {
    const s = STATES[stateName]();
    s.tab = v.tab;
    s.overlay = overlay;
    s.collapsed = false;
    s.loaded = true;
    Object.assign(s, v.set || {});
    if (v.lobby) s.lobby = clone(stateOf(v.lobby).lobby);
    if (v.random && !(typeof s.randomMessage === 'string' && s.randomMessage)) {
      s.randomMessage = 'Campionat #43 creat. Echipele sunt în canalul Discord configurat.';
    }
    await p.update(s);
    if (v.tab === 0 && v.game) {
      const button = p.page.locator(`#main [data-action=gameview][data-value=${v.game}]`);
      if (await button.count()) await button.click();
      if (v.pick && await p.count('#main .lrow')) await p.page.locator('#main .lrow').first().click();
    }
    if (v.badCode) {
      await p.page.fill('#pairCode', 'A7A0 0000 0001');
      await p.page.press('#pairCode', 'Enter');
    }
    const label = `${stateName} / ${v.name} / ${size}`;
    await check(p, label);
    await p.shot(`views/${stateName}-${v.name}-${size}`);
    // Lists again halfway through a row's scroll (the area settles on a
    // whole row) and at their end.
    if (await p.page.evaluate(() => document.getElementById('main').scrollHeight > document.getElementById('main').clientHeight)) {
      for (const where of ['30', 'end']) {
        await p.page.evaluate((w) => {
          const main = document.getElementById('main');
          main.scrollTop = w === 'end' ? main.scrollHeight : Number(w);
        }, where);
        // Let the area settle on a row (it does once the scroll has ended).
        await p.page.evaluate(() => new Promise((done) => setTimeout(done, 400)));
        await check(p, `${label} scrolled to ${where}`);
      }
      await p.shot(`views/${stateName}-${v.name}-${size}-end`);
    }
    if (v.badCode) await p.page.fill('#pairCode', '');
    if (v.tab === 0) {
      // Back to the build view for the next state.
      if (await p.count('#foot [data-action=backGame]')) await p.click('#foot [data-action=backGame]');
      const build = p.page.locator('#main [data-action=gameview][data-value=build]');
      if (await build.count()) await build.click();
    }
    assert.deepEqual(p.errors, [], `${label}: page errors`);
    assert.deepEqual((await p.posted()).filter((m) => m.includes('uiError')), [], `${label}: script errors`);
  }
}

for (const stateName of Object.keys(STATES)) {
  test(`${stateName}: every view in the normal window`, () => walk(stateName, 'normal'));
  test(`${stateName}: every view in the overlay`, () => walk(stateName, 'overlay'));
}

test('collapsed: the header row and its line, in both modes', async () => {
  for (const stateName of Object.keys(STATES)) {
    for (const size of ['normalCollapsed', 'overlayCollapsed']) {
      const p = await front(size);
      const s = STATES[stateName]();
      s.collapsed = true;
      s.overlay = size === 'overlayCollapsed';
      await p.update(s);
      await check(p, `${stateName} / collapsed / ${size}`);
      await p.shot(`views/${stateName}-collapsed-${size}`);
      s.series = null;  // the line then tells of the game, or the owner
      await p.update(s);
      await check(p, `${stateName} / collapsed without a series / ${size}`);
      assert.deepEqual(p.errors, []);
    }
  }
});

test('four-digit ranks are shown whole at the end of a long board', async () => {
  for (const size of ['normal', 'overlay']) {
    const p = await front(size);
    const s = stateOf(size === 'overlay' ? 'big-board+overlay' : 'big-board');
    await p.update(s);
    await p.page.evaluate(() => { const m = document.getElementById('main'); m.scrollTop = m.scrollHeight; });
    await p.page.waitForFunction(() => [...document.querySelectorAll('#main .brow .rk')].some((e) => e.textContent === '1234'));
    await check(p, `big board at its end / ${size}`);
    const last = await p.page.evaluate(() => {
      const rk = [...document.querySelectorAll('#main .brow .rk')].find((e) => e.textContent === '1234');
      return { fits: rk.scrollWidth <= rk.clientWidth, sign: document.getElementById('more').hidden };
    });
    assert.deepEqual(last, { fits: true, sign: true }, size);
  }
});
