// How the page behaves between states: what it keeps across updates (scroll,
// hover, typed text, indexes), which views and labels a state chooses, the
// ready handshake, and the small rules of its controls.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, DDRAGON, stateOf } = require('./harness.cjs');

let browser;
let v;  // one page for the tests that only render

before(async () => {
  browser = await Browser.launch();
  v = await browser.open({ size: 'normal' });
});
after(async () => { if (browser) await browser.close(); });

const clone = (s) => JSON.parse(JSON.stringify(s));
const footLabel = (p) => p.text('#foot .fl');

test('without loaded data every tab but Profil shows the loading view', async () => {
  for (const tab of [0, 1, 2, 3, 5]) {
    await v.update({ tab });
    assert.equal(await v.text('#main .empty b'), 'Se încarcă…', `tab ${tab}`);
    assert.equal(await v.text('#main .empty span'), 'Datele apar automat.');
  }
  await v.update({ tab: 4 });
  assert.equal(await v.text('#main .ptitle'), 'Profilul tău');
  assert.deepEqual(v.errors, []);
});

test('an update with the same markup keeps scroll, hover and the node itself', async () => {
  const s = stateOf('last10');
  await v.update(s);
  await v.page.evaluate(() => { document.getElementById('main').scrollTop = 40; });  // lists rest on whole rows
  const row = v.page.locator('#main .brow').nth(3);
  await row.hover();
  await row.evaluate((e) => { e.__kept = true; });
  const changed = clone(s);
  changed.status = 'Alt status';  // only the footer's tooltip uses it here
  await v.update(changed);
  assert.equal(await v.page.evaluate(() => document.getElementById('main').scrollTop), 40);
  assert.equal(await row.evaluate((e) => e.__kept === true && e.matches(':hover')), true);
  assert.equal(await v.page.getAttribute('#foot .fl', 'title'), 'Alt status');
});

test('the typed pairing code survives every update, with its focus and selection', async () => {
  const s = stateOf('unpaired');
  await v.update(s);
  await v.page.click('#pairCode');
  await v.page.keyboard.type('A7A0-00');
  await v.page.evaluate(() => document.getElementById('pairCode').setSelectionRange(2, 4));
  const status = clone(s);
  status.status = 'Verific…';
  await v.update(status);
  const owner = clone(s);
  owner.owner = 'Ana';  // the title changes: the view's markup is replaced
  await v.update(owner);
  assert.equal(await v.text('#main .ptitle'), 'Ana');
  assert.deepEqual(await v.page.evaluate(() => {
    const input = document.getElementById('pairCode');
    return [input.value, document.activeElement === input, input.selectionStart, input.selectionEnd];
  }), ['A7A0-00', true, 2, 4]);
});

test('each view keeps its own scroll position', async () => {
  const last10 = stateOf('last10');
  const overall = stateOf('overall');
  const scroll = (top) => v.page.evaluate((t) => { document.getElementById('main').scrollTop = t; }, top);
  const scrolled = () => v.page.evaluate(() => document.getElementById('main').scrollTop);
  await v.update(last10);
  await scroll(40);
  await v.update(overall);
  assert.equal(await scrolled(), 0);
  await scroll(20);
  await v.update(last10);
  assert.equal(await scrolled(), 40);
  await v.update(overall);
  assert.equal(await scrolled(), 20);
});

test('history and recommendation indexes stay inside their lists', async () => {
  const history = stateOf('history');
  await v.update(history);
  // At either end the arrow that would leave the list is unavailable, and a
  // click on it changes nothing.
  const prev = v.page.locator('#foot [data-action=historyPrev]');
  const next = v.page.locator('#foot [data-action=historyNext]');
  assert.deepEqual([await prev.isDisabled(), await next.isDisabled()], [true, false]);
  await prev.click({ force: true });
  assert.equal(await footLabel(v), 'Meci 1 / 4');
  for (let i = 0; i < 3; i++) await next.click();
  assert.deepEqual([await prev.isDisabled(), await next.isDisabled()], [false, true]);
  await next.click({ force: true });
  assert.equal(await footLabel(v), 'Meci 4 / 4');
  assert.equal(await v.page.locator('#main .meta .note').textContent(), 'Build final · ');  // no timestamp
  const shorter = clone(history);
  shorter.builds = shorter.builds.slice(0, 2);
  await v.update(shorter);
  assert.equal(await footLabel(v), 'Meci 2 / 2');
  assert.equal(await v.text('#main .phead .cn'), 'Caitlyn');
  shorter.builds = null;
  await v.update(shorter);
  assert.equal(await v.text('#main .empty b'), 'Istoricul se încarcă');
  assert.equal(await v.text('#main .empty span'), 'Buildurile apar după sincronizarea meciurilor.');

  const live = stateOf('live');
  await v.update(live);
  assert.equal(await v.page.locator('#foot [data-action=recPrev]').isDisabled(), true);
  for (let i = 0; i < 2; i++) await v.click('#foot [data-action=recNext]');
  assert.equal(await v.page.locator('#foot [data-action=recNext]').isDisabled(), true);
  await v.page.locator('#foot [data-action=recNext]').click({ force: true });
  assert.equal(await footLabel(v), 'Build 3/3 · BO3 1–0');
  const fewer = clone(live);
  fewer.recommendations.builds = fewer.recommendations.builds.slice(0, 1);
  await v.update(fewer);
  assert.equal(await footLabel(v), 'Build 1/1 · BO3 1–0');
  fewer.recommendations.builds = [];
  await v.update(fewer);
  assert.equal(await v.text('#main .c2 > .note'), 'Nu avem încă builduri câștigătoare pentru acest erou.');
  assert.equal(await footLabel(v), 'BO3 1–0');
});

// Which rows are the user's is the program's decision (its case folding is
// the panel's); the page marks exactly the names it lists.
test('the user\'s rows are the ones ownNames lists, whatever the case of playerKey', async () => {
  const s = stateOf('own-name-case');
  assert.equal(s.playerKey, 'ANA');
  assert.deepEqual(s.ownNames, ['ana']);
  await v.update(s);
  await v.settle();  // Last 10 opens where an earlier test left it: rows above it come after the first frame
  assert.deepEqual(await v.texts('#main .brow .nm.me'), ['ana']);
  assert.equal(await v.page.locator('#main .brow').nth(1).locator('.nm').getAttribute('class'), 'nm me');
  const championship = clone(s);
  championship.tab = 1;
  await v.update(championship);
  await v.settle();
  assert.deepEqual(await v.texts('#main .trow .nm.me'), ['ana']);

  // Nothing listed, nothing marked: not even a name equal to playerKey.
  const none = clone(s);
  none.ownNames = [];
  none.playerKey = 'ana';
  await v.update(none);
  await v.settle();
  assert.equal(await v.count('#main .trow .nm.me'), 0);
  none.tab = 2;
  await v.update(none);
  await v.settle();
  assert.equal(await v.count('#main .brow .nm.me'), 0);
  // A list of something else marks nothing and breaks nothing.
  for (const odd of ['ana', { ana: true }, [7, null, ['ana']], null]) {
    await v.update({ ...s, ownNames: odd });
    await v.settle();
    assert.equal(await v.count('#main .brow .nm.me'), 0, JSON.stringify(odd));
  }
  assert.deepEqual(v.errors, []);
});

test('an empty slot of a recommended build is never marked owned nor named, though the player has empty slots', async () => {
  const p = await browser.open({ size: 'normal' });
  try {
    const live = stateOf('live');
    // Ana carries an empty slot (item 0) beside Sorcerer's Shoes and Rabadon's Deathcap.
    assert.ok(live.game.allPlayers[0].items.some((it) => it.itemID === 0));
    for (const b of live.recommendations.builds) b.items = [6655, 0, 3020, 0, 3089, -1];
    await p.update(live);
    const cells = p.page.locator('#main .items .cell');
    assert.equal(await cells.count(), 6);
    assert.deepEqual(await cells.evaluateAll((els) => els.map((e) => e.classList.contains('own'))),
      [false, false, true, false, true, false]);
    // Only a real item has a name to show, as on the drawn panel.
    assert.deepEqual(await cells.evaluateAll((els) => els.map((e) => e.hasAttribute('title'))),
      [true, false, true, false, true, false]);
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
});

test('live game labels: no series match, failed recommendations, no local player', async () => {
  const live = stateOf('live');
  const other = clone(live);
  other.seriesMatches = false;
  other.recommendations = null;
  await v.update(other);
  assert.equal(await footLabel(v), 'Actualizare live · 5s');
  assert.deepEqual(await v.texts('#foot .fb'), []);
  other.recommendationsFailed = true;
  await v.update(other);
  assert.equal(await footLabel(v), 'Offline · date păstrate');
  other.activeName = '';
  other.estimates = {};
  await v.update(other);
  assert.equal(await v.text('#main .empty b'), 'Jucătorul local nu este identificat');
  assert.equal(await v.text('#main .empty span'), 'Deschide Scor pentru participanți.');
  // Without an estimate the me view says when one comes.
  const noEstimate = clone(live);
  noEstimate.estimates = {};
  await v.update(noEstimate);
  await v.click('#main [data-action=gameview][data-value=me]');
  assert.equal(await v.count('#main .phead .tag'), 0);
  assert.equal(await v.text('#main .meta .note'), 'Estimarea apare după 3 minute și primele kill-uri');
  await v.click('#main [data-action=gameview][data-value=build]');
});

test('the collapsed line follows series, game and owner', async () => {
  const live = stateOf('live');
  const s = clone(live);
  s.collapsed = true;
  await v.update(s);
  assert.equal(await v.text('#cline'), 'BO3 #42 · 1–0');
  s.series = null;
  await v.update(s);
  assert.equal(await v.text('#cline'), 'Meci în desfășurare · 21–13');
  s.game = null;
  await v.update(s);
  assert.equal(await v.text('#cline'), 'Quarvelin · Ana');
  s.owner = '';
  await v.update(s);
  assert.equal(await v.text('#cline'), 'Quarvelin · League of Legends');
});

// The program cuts what a peer sends (names at 256 bytes, messages at 1024);
// the page's own caps (in UTF-16 units, never fewer than the bytes) must
// never cut any further.
test('texts the program cut arrive whole on the page', async () => {
  const s = clone(stateOf('long-texts'));
  assert.equal(s.series.id.length, 256);
  assert.equal(s.status.length, 1024);
  s.collapsed = true;
  await v.update(s);
  assert.equal(await v.page.getAttribute('#cline', 'title'), `BO3 #${s.series.id} · 1–0`);
  s.collapsed = false;
  s.tab = 4;
  await v.update(s);
  assert.equal(await v.page.getAttribute('#foot .fl', 'title'), s.status);
  s.tab = 2;
  await v.update(s);
  await v.settle();
  assert.deepEqual(await v.page.locator('#main .brow').evaluateAll((rows) => rows.slice(0, 2).map((r) => r.dataset.value)),
    [s.players[0].name, s.players[1].name]);
});

test('numbers: missing ratings, no games, the clock', async () => {
  const s = stateOf('last10');
  s.players[0].rating = null;
  s.players[1].games = 0;
  s.players[1].wins = 0;
  s.players[1].winRate = 0;  // as the program publishes a row without games
  await v.update(s);
  await v.settle();  // the board opens where it was left: rows above it come after the first frame
  assert.equal(await v.text('#main .brow:nth-child(1) .rt'), '—');
  assert.equal(await v.text('#main .brow:nth-child(2) .wr'), '0%');
  const live = stateOf('live');
  live.game.gameData.gameTime = 59.99;
  await v.update(live);
  assert.equal(await v.text('#main .clock b'), '0:59');
  live.game.gameData.gameTime = 3725.2;
  await v.update(live);
  assert.equal(await v.text('#main .clock b'), '62:05');
});

// The program decides what both faces show of these; the page shows its
// decision even where the rest of the state would suggest another.
test('the page shows the program\'s win rate, names, pictures, item texts and offline line', async () => {
  const board = stateOf('last10');
  assert.deepEqual([board.players[0].wins, board.players[0].games, board.players[0].winRate], [8, 10, 80]);
  board.players[0].winRate = 12;
  delete board.players[1].winRate;
  await v.update(board);
  await v.settle();
  assert.equal(await v.text('#main .brow:nth-child(1) .wr'), '12%');
  assert.equal(await v.text('#main .brow:nth-child(2) .wr'), '0%');  // none published: none reckoned

  const live = stateOf('live');
  live.livePlayers[2] = { championImage: 'Custom1', name: 'Altcineva' };
  live.itemLabels['3089'] = 'Eticheta programului';
  delete live.itemLabels['3020'];
  await v.update(live);
  await v.click('#main [data-action=gameview][data-value=score]');
  await v.settle();
  const row = v.page.locator('#main .lrow').nth(2);
  assert.deepEqual(await row.locator('span').allInnerTexts(), ['Altcineva', 'Thresh', '0/4/13']);
  assert.equal(await row.locator('img').getAttribute('src'), `${DDRAGON}/cdn/16.21.1/img/champion/Custom1.png`);
  await row.click();
  assert.equal(await v.text('#main .pline .nm'), 'Altcineva');
  assert.equal(await v.text('#main .phead .cn'), 'Thresh');
  await v.click('#foot [data-action=backGame]');
  await v.click('#main [data-action=gameview][data-value=me]');
  assert.deepEqual(await v.page.locator('#main .items .cell').evaluateAll((els) => els.map((e) => e.title)),
    ['Eticheta programului', '', 'Shadowflame', 'Void Staff', 'Needlessly Large Rod', '']);
  await v.click('#main [data-action=gameview][data-value=build]');

  // A failure is worded by the program, not by the failed flag.
  const failed = clone(stateOf('live'));
  failed.failed = true;
  failed.offlineLine = 'Linia programului';
  await v.update(failed);
  assert.equal(await footLabel(v), 'Linia programului');
  failed.offlineLine = '';
  await v.update(failed);
  assert.equal(await footLabel(v), 'Build 1/3 · BO3 1–0');
  assert.deepEqual(v.errors, []);
});

test('without the program\'s asset version the page asks for no image at all', async () => {
  const p = await browser.open({ size: 'normal' });
  try {
    const s = stateOf('last10');
    delete s.assetVersion;
    await p.update(s);
    await p.settle();
    assert.equal(await p.count('#main img'), 0);
    assert.deepEqual(p.images, []);
    s.assetVersion = '16.22.1';
    await p.update(s);
    await p.settle();
    assert.ok(p.images.length > 0);
    assert.ok(p.images.every((u) => u.startsWith(`${DDRAGON}/cdn/16.22.1/img/`)), p.images.join());
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
});

test('images: only plain ids, the state\'s version, failures hidden', async () => {
  const p = await browser.open({ size: 'normal', brokenImages: true });
  try {
    const s = stateOf('last10');
    s.assetVersion = '15.1.1';
    s.players[0].champion = '../../x';
    await p.update(s);
    await p.settle();
    assert.ok(p.images.length > 0);
    assert.ok(p.images.every((u) => u.startsWith(`${DDRAGON}/cdn/15.1.1/img/champion/`)), p.images.join());
    assert.ok(!p.images.some((u) => /Lee|Kai|\/x\.png|\.\./.test(u)), p.images.join());
    assert.equal(await p.count('#main .brow:nth-child(1) img'), 0);
    // 404s: the images stay in place, hidden.
    const hidden = await p.page.locator('#main img').evaluateAll((imgs) => imgs.filter((i) => i.complete)
      .map((i) => getComputedStyle(i).visibility));
    assert.ok(hidden.length > 0 && hidden.every((x) => x === 'hidden'), hidden.join());
    assert.deepEqual((await p.posted()).filter((m) => m.includes('uiError')), []);
  } finally {
    await p.close();
  }
});

test('the opacity panel: 90 % without a value, shut outside overlay mode, by a press elsewhere and Escape', async () => {
  const p = await browser.open({ size: 'overlay' });
  try {
    const s = stateOf('overlay');
    delete s.opacity;
    await p.update(s);
    await p.click('#opBtn');
    assert.equal(await p.page.inputValue('#opRange'), '90');
    assert.equal(await p.text('#opVal'), '90%');
    await p.page.mouse.click(300, 80);
    assert.equal(await p.page.locator('#opPanel').isVisible(), false);
    await p.click('#opBtn');
    await p.page.keyboard.press('Escape');
    assert.equal(await p.page.locator('#opPanel').isVisible(), false);
    await p.click('#opBtn');
    await p.click('#opPanel .ophead');  // a press inside keeps it open
    assert.equal(await p.page.locator('#opPanel').isVisible(), true);
    s.overlay = false;
    await p.update(s);
    assert.equal(await p.page.locator('#opPanel').isVisible(), false);
    assert.equal(await p.page.isChecked('#ovl'), false);
  } finally {
    await p.close();
  }
});

test('the tab bar is rebuilt only when it changes; Profil is active on tab 5', async () => {
  await v.update(stateOf('profile'));
  await v.page.locator('#tabs .tab.on').evaluate((e) => { e.__kept = true; });
  await v.update(stateOf('history'));
  assert.equal(await v.page.locator('#tabs .tab.on').evaluate((e) => e.__kept === true), true);
  assert.equal(await v.text('#tabs .tab.on'), 'Profil');
});

test('ready every 500 ms until the first state, and when the program asks', async () => {
  const p = await browser.open({ size: 'normal', clock: true });
  try {
    const readies = async () => (await p.posted()).filter((m) => m === '{"action":"ready"}').length;
    assert.equal(await readies(), 1);
    await p.page.clock.runFor(1600);
    assert.equal(await readies(), 4);
    await p.update(stateOf('last10'));
    await p.page.clock.runFor(2000);
    assert.equal(await readies(), 4);
    await p.page.evaluate(() => window.quarvelinReady());
    assert.equal(await readies(), 5);
  } finally {
    await p.close();
  }
});

test('without the message bridge the page still runs and posts nothing', async () => {
  const p = await browser.open({ size: 'normal', bridge: false });
  try {
    await p.update(stateOf('last10'));
    await p.click('#main .brow >> nth=0');
    await p.click('#refBtn');
    assert.deepEqual(p.errors, []);
    await p.settle();  // the rows beyond the visible ones come after the first frame
    assert.equal(await p.count('#main .brow'), 12);
  } finally {
    await p.close();
  }
});

test('dragging, dropping and the context menu are suppressed', async () => {
  await v.update(stateOf('last10'));
  const prevented = await v.page.evaluate(() => ['contextmenu', 'dragstart', 'dragover', 'drop'].map((type) => {
    const e = new Event(type, { bubbles: true, cancelable: true });
    document.querySelector('#main .brow').dispatchEvent(e);
    return e.defaultPrevented;
  }));
  assert.deepEqual(prevented, [true, true, true, true]);
});

// Every change below the main area and the footer from here on, as the
// elements they touched.
async function watchChanges(p) {
  await p.page.evaluate(() => {
    window.__qvChanges = [];
    window.__qvWatch = new MutationObserver((records) => window.__qvChanges.push(...records));
    for (const id of ['main', 'foot', 'tabs']) {
      window.__qvWatch.observe(document.getElementById(id),
        { subtree: true, childList: true, characterData: true, attributes: true });
    }
  });
}
// Where the changes since watchChanges landed: the rows (by rank or name)
// or elements outside rows (by class).
async function changesSince(p) {
  return p.page.evaluate(() => {
    const records = [...window.__qvChanges, ...window.__qvWatch.takeRecords()];
    window.__qvWatch.disconnect();
    const where = (node) => {
      const e = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
      const row = e.closest('.brow, .lrow');
      if (row) return `row ${row.dataset.value}`;
      return `${e.id ? `#${e.id}` : ''}.${[...e.classList].join('.')}`;
    };
    return [...new Set(records.map((r) => where(r.target)))].sort();
  });
}

test('an update touches only what changed: other rows keep their elements and are not written', async () => {
  const s = stateOf('last10');
  await v.update(s);
  const rows = v.page.locator('#main .brow');
  await rows.nth(1).evaluate((e) => { e.__kept = 'ana'; });
  await rows.nth(3).evaluate((e) => { e.__kept = 'dana'; });
  await watchChanges(v);
  const changed = clone(s);
  changed.players[3].rating = 6.99;  // dana's rating only
  await v.update(changed);
  assert.deepEqual(await changesSince(v), ['row dana']);
  assert.equal(await rows.nth(1).evaluate((e) => e.__kept), 'ana');
  assert.equal(await rows.nth(3).evaluate((e) => e.__kept), 'dana');
  assert.equal(await rows.nth(3).locator('.rt').innerText(), '6.99');

  // The live game's tick: the clock and one player's score, nothing else.
  const live = stateOf('live');
  await v.update(live);
  await v.click('#main [data-action=gameview][data-value=score]');
  await v.settle();  // the rows beyond the visible ones come after the first frame
  await v.page.locator('#main .lrow').nth(0).evaluate((e) => { e.__kept = 'Ana'; });
  await watchChanges(v);
  const tick = clone(live);
  tick.game.gameData.gameTime += 5;
  tick.game.allPlayers[6].scores.kills += 1;
  tick.gameScore = '21–14';
  await v.update(tick);
  assert.deepEqual(await changesSince(v), ['.', 'row Gelu']);  // the clock's two texts, and Gelu's row
  assert.equal(await v.text('#main .clock'), '23:19 · 21–14');
  assert.equal(await v.page.locator('#main .lrow').nth(0).evaluate((e) => e.__kept), 'Ana');
  await v.click('#main [data-action=gameview][data-value=build]');
});

test('a long list keeps only the rows near the visible ones in the document', async () => {
  const s = stateOf('big-board');
  await v.update(s);
  await v.page.evaluate(() => { document.getElementById('main').scrollTop = 0; });
  await v.page.waitForFunction(() => !document.getElementById('more').hidden
    && document.getElementById('more').textContent === '+1230 ▾');
  const shown = () => v.page.evaluate(() => [...document.querySelectorAll('#main .brow .rk')].map((e) => Number(e.textContent)));
  let ranks = await shown();
  assert.ok(ranks.length >= 4 && ranks.length <= 30, `${ranks.length} rows in the document`);
  assert.equal(ranks[0], 1);
  assert.equal(await v.text('#foot .fr'), '1234 jucători');
  assert.equal(await v.text('#foot #more'), `+${1234 - 4} ▾`);
  await v.page.evaluate(() => { document.getElementById('main').scrollTop = 20 * 600; });
  await v.page.waitForFunction(() => document.querySelector('#main .brow .rk').textContent !== '1');
  ranks = await shown();
  assert.ok(ranks.includes(601) && ranks.includes(604) && ranks.length <= 30, ranks.join());
  assert.equal(await v.text('#foot #more'), `+${1234 - 604} ▾`);
  // The wheel moves whole rows.
  await v.page.mouse.move(150, 80);
  await v.page.mouse.wheel(0, 100);
  await v.page.waitForFunction(() => document.getElementById('main').scrollTop !== 12000);
  const top = await v.page.evaluate(() => document.getElementById('main').scrollTop);
  assert.ok(top > 12000 && top % 20 === 0, `scrolled to ${top}`);
  await v.update(stateOf('last10'));
});

test('a list shown for the first time has the rows in sight at once and its margin after that frame', async () => {
  const p = await browser.open({ size: 'normal' });
  try {
    const ranks = () => [...document.querySelectorAll('#main .brow .rk')].map((e) => Number(e.textContent));
    const atOnce = await p.page.evaluate(([s, read]) => {
      window.quarvelinUpdate(s);
      return (0, eval)(read)();
    }, [stateOf('big-board'), `(${ranks})`]);
    assert.deepEqual(atOnce, [1, 2, 3, 4]);
    await p.settle();
    assert.deepEqual(await p.page.evaluate(ranks), Array.from({ length: 14 }, (_, i) => i + 1));
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
});

test('names of 100 KB are shown cut, as the program publishes them', async () => {
  const s = clone(stateOf('last10'));
  s.players[0].name = `bogdan${'W'.repeat(100000)}`;  // more than the program would send
  await v.update(s);
  const shownName = await v.page.locator('#main .brow').nth(0).locator('.nm').textContent();
  assert.equal(shownName.length, 256);
  assert.ok(shownName.startsWith('bogdanWWW'));
  const published = stateOf('long-texts');
  await v.update(published);
  assert.equal((await v.page.locator('#main .brow').nth(0).getAttribute('data-value')), published.players[0].name);
  assert.deepEqual(v.errors, []);
});

test('a state with nulls and values of other types renders what it can, without a script error', async () => {
  const p = await browser.open({ size: 'normal' });
  try {
    const board = clone(stateOf('last10'));
    board.players[0].rating = 'x';
    board.players[0].wins = null;
    board.players[4].name = { a: 1 };
    board.players.splice(1, 0, null, 7, 'text', [1]);
    await p.update(board);
    await p.settle();
    assert.equal(await p.count('#main .brow'), 12);
    assert.deepEqual((await p.texts('#main .brow .nm')).slice(0, 6), ['bogdan', 'ana', 'cezar.m', 'dana', '', 'flavia']);
    assert.equal(await p.text('#main .brow:nth-child(1) .rt'), '—');
    assert.equal(await p.text('#foot .fr'), '12 jucători');

    const champ = clone(stateOf('championship'));
    champ.series.teams[0].players.splice(2, 0, null);
    champ.series.teams[1] = null;
    champ.series.score1 = 'one';
    await p.update(champ);
    assert.equal(await p.count('#main .team:nth-child(1) .trow'), 5);
    assert.equal(await p.count('#main .team:nth-child(2) .trow'), 0);

    const live = clone(stateOf('live'));
    live.game.allPlayers.splice(1, 0, null, 'x');
    live.game.allPlayers[0].items = [null, { itemID: null }, 'x', 3089];
    live.game.allPlayers[0].scores = null;
    live.game.gameData = null;
    live.estimates = null;
    live.recommendations.builds.unshift(null);
    live.itemNames = null;
    await p.update(live);
    assert.equal(await p.text('#main .clock b'), '0:00');
    assert.equal(await p.count('#main .items .cell'), 6);  // the first real build
    await p.click('#main [data-action=gameview][data-value=score]');
    await p.settle();
    assert.equal(await p.count('#main .lrow'), 10);
    await p.click('#main [data-action=gameview][data-value=me]');
    assert.equal(await p.text('#main .pline .kda'), '0/0/0 · 0 CS');
    assert.equal(await p.count('#main .items .cell'), 4);

    const history = clone(stateOf('history'));
    history.builds = [null, { champion: 42, win: 'yes', items: [null] }, ...history.builds];
    await p.update(history);
    assert.equal(await p.text('#foot .fl'), 'Meci 1 / 5');
    assert.equal(await p.text('#main .phead .cn'), '42');

    // Whole parts of other types.
    await p.update({ tab: 2, loaded: true, players: { not: 'a list' }, series: 'x', game: 7, status: ['x'] });
    assert.equal(await p.text('#main .empty b'), 'Niciun jucător eligibil');
    await p.update({ tab: 0, loaded: true, game: { allPlayers: 'x', gameData: 5 }, activeName: 7 });
    assert.equal(await p.text('#main .empty b'), 'Jucătorul local nu este identificat');
    await p.update(null);
    await p.update('not a state');
    assert.deepEqual(p.errors, []);
    assert.deepEqual((await p.posted()).filter((m) => m.includes('uiError')), []);
  } finally {
    await p.close();
  }
});
