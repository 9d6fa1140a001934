// The round trip: a click in the page posts an action; the strings posted go
// back through the program's own message callback and handleWebAction
// (webui_tool act); the resulting UI state is checked, and the page renders
// the state the program publishes next.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, act } = require('./harness.cjs');
// The rules both faces check, in the table the program's tests read too.
const SHARED = require('../data/shared_rules.json');

let browser;
const views = {};

before(async () => {
  browser = await Browser.launch();
  views.normal = await browser.open({ size: 'normal' });
  views.overlay = await browser.open({ size: 'overlay' });
});
after(async () => { if (browser) await browser.close(); });

// Renders the situation, does what a user does, and hands back what the page
// posted (as sent) and what the program made of it.
async function roundTrip(situation, doIt, { size = 'normal' } = {}) {
  const v = views[size];
  await v.page.keyboard.press('Escape');
  await v.situation(situation);
  await v.clearPosted();
  await doIt(v);
  const sent = await v.actionTexts();
  for (const m of sent) assert.equal(typeof m, 'string', 'posted as a string');
  const result = sent.length ? act(situation, sent) : null;
  return { v, sent, posted: sent.map((m) => JSON.parse(m)), result };
}

const shellOpen = (r) => r.shell.map((c) => c.replace(/^shellOpen /, ''));

test('a tab button selects the tab and clears the player', async () => {
  const { v, posted, result } = await roundTrip('history', (v) => v.click('#tabs [data-value="3"]'));
  assert.deepEqual(posted, [{ action: 'tab', value: '3' }]);
  assert.equal(result.ui.tab, 3);
  assert.equal(result.ui.buildPlayer, '');
  assert.equal(result.ui.pageIndex, 0);
  assert.equal(result.request.key, 'ranks');
  await v.update(result.state);
  assert.equal(await v.text('#tabs .tab.on'), 'Overall');
});

test('the history footer goes back to the leaderboard', async () => {
  const { posted, result } = await roundTrip('history', (v) => v.click('#foot [data-action=back]'));
  assert.deepEqual(posted, [{ action: 'back', value: '' }]);
  assert.equal(result.ui.tab, 2);
  assert.equal(result.ui.buildPlayer, '');
});

test('a leaderboard row opens that player\'s matches', async () => {
  const { v, posted, result } = await roundTrip('last10', (v) => v.click('#main .brow[data-value="bogdan"]'));
  assert.deepEqual(posted, [{ action: 'player', value: 'bogdan' }]);
  assert.equal(result.ui.tab, 5);
  assert.equal(result.ui.buildPlayer, 'bogdan');
  assert.equal(result.request.key, 'builds:bogdan');
  await v.update(result.state);
  assert.equal(await v.text('#tabs .tab.on'), 'Profil');
  assert.equal(await v.text('#main .empty b'), 'Se încarcă…');  // the player's matches are loading
});

test('a row named like markup posts the name as it is', async () => {
  const name = '<img src=x onerror="window.__qvInjected=1">';
  const { posted, result } = await roundTrip('hostile-name', (v) => v.page.locator('#main .brow').nth(2).click());
  assert.deepEqual(posted, [{ action: 'player', value: name }]);
  assert.equal(result.ui.buildPlayer, name);
  assert.equal(result.ui.tab, 5);
});

test('a row whose long name the program published cut opens that player by the whole name', async () => {
  const cases = [
    // [row, the player's whole name on the board]
    [0, `bogdan${'W'.repeat(100000)}`],                            // 100 KB, cut at 256 bytes
    [1, `\u0218tefan${'\u0219\u021b'.repeat(400)}`],               // two-byte letters: cut at 255 bytes
  ];
  for (const [row, whole] of cases) {
    const { v, posted, result } = await roundTrip('long-texts', (v) => v.page.locator('#main .brow').nth(row).click());
    assert.equal(posted.length, 1, `row ${row}`);
    assert.equal(posted[0].action, 'player');
    const shown = posted[0].value;
    assert.ok(shown.length < whole.length && whole.startsWith(shown), `row ${row}: the name as the page has it`);
    assert.ok(Buffer.byteLength(shown) <= 256, `row ${row}: cut`);
    assert.equal(result.ui.tab, 5, `row ${row}`);
    assert.ok(result.ui.buildPlayer === whole, `row ${row}: opened ${result.ui.buildPlayer.slice(0, 12)}…`);
    assert.ok(result.request.key === `builds:${whole}`, `row ${row}: the request`);
    await v.update(result.state);
    assert.equal(await v.text('#tabs .tab.on'), 'Profil');
  }
});

test('the pairing form posts the trimmed code, which the program queues', async () => {
  const { v, posted, result } = await roundTrip('unpaired', async (v) => {
    await v.page.fill('#pairCode', ' a7a0-00-0001 ');
    await v.click('#main button[type=submit]');
  });
  assert.deepEqual(posted, [{ action: 'pair', value: 'a7a0-00-0001' }]);
  assert.deepEqual(result.commands, ['pair:a7a0-00-0001']);
  assert.equal(await v.page.inputValue('#pairCode'), '');
});

test('the pairing form checks the code by the program\'s table: a good one is sent trimmed, any other stays with a line that says why', async () => {
  const HINT = 'Codul are 12–14 caractere: cifre, A–F și cratime.';
  assert.ok(SHARED.pairingCodes.length >= 10);
  for (const { code: typed, valid, sent, why } of SHARED.pairingCodes) {
    const r = await roundTrip('unpaired', async (v) => {
      await v.page.fill('#pairCode', typed);
      await v.page.press('#pairCode', 'Enter');
    });
    const error = r.v.page.locator('#pairErr');
    if (valid) {
      assert.deepEqual(r.posted, [{ action: 'pair', value: sent }], why);
      assert.deepEqual(r.result.commands, [`pair:${sent}`], why);
      assert.equal(await r.v.page.inputValue('#pairCode'), '', why);
      assert.equal(await error.isVisible(), false, why);
      continue;
    }
    assert.deepEqual(r.posted, [], why);
    assert.equal(await r.v.page.inputValue('#pairCode'), typed, why);
    // The program refuses what was typed, so the page holds back nothing it would take.
    assert.deepEqual(act('unpaired', [JSON.stringify({ action: 'pair', value: typed })]).commands, [], why);
    if (typed === '') {
      assert.equal(await error.isVisible(), false, why);  // a blank field says nothing
      continue;
    }
    assert.equal(await error.isVisible(), true, why);
    assert.equal(await error.innerText(), HINT);
    assert.equal(await r.v.page.getAttribute('#pairCode', 'aria-invalid'), 'true');
    // A state arriving meanwhile keeps the code and the line.
    await r.v.situation('unpaired');
    assert.equal(await r.v.page.inputValue('#pairCode'), typed);
    assert.equal(await error.isVisible(), true);
  }

  // Correcting the code takes the line away; a blank field sends nothing and says nothing.
  const r = await roundTrip('unpaired', async (v) => {
    await v.page.fill('#pairCode', 'A7A0-0000');
    await v.click('#main button[type=submit]');
    assert.equal(await v.page.locator('#pairErr').isVisible(), true);
    await v.page.press('#pairCode', 'End');
    await v.page.type('#pairCode', '-0001');
    assert.equal(await v.page.locator('#pairErr').isVisible(), false);
    await v.click('#main button[type=submit]');
    await v.page.fill('#pairCode', '   ');
    await v.click('#main button[type=submit]');
    assert.equal(await v.page.locator('#pairErr').isVisible(), false);
  });
  assert.deepEqual(r.posted, [{ action: 'pair', value: 'A7A0-0000-0001' }]);
});

test('profile buttons: cancel, change account, my history, licences', async () => {
  let r = await roundTrip('pairing-open', (v) => v.click('#main [data-action=cancelPair]'));
  assert.deepEqual(r.posted, [{ action: 'cancelPair', value: '' }]);
  assert.equal(r.result.ui.showPair, false);
  await r.v.update(r.result.state);
  assert.deepEqual(await r.v.texts('#main .fig b'), ['7.86', '7.40']);

  r = await roundTrip('profile', (v) => v.click('#main [data-action=changeAccount]'));
  assert.deepEqual(r.posted, [{ action: 'changeAccount', value: '' }]);
  assert.equal(r.result.ui.showPair, true);
  await r.v.update(r.result.state);
  assert.equal(await r.v.count('#pairCode'), 1);

  r = await roundTrip('profile', (v) => v.click('#main [data-action=myHistory]'));
  assert.deepEqual(r.posted, [{ action: 'myHistory', value: '' }]);
  assert.equal(r.result.ui.tab, 5);
  assert.equal(r.result.ui.buildPlayer, 'ana');

  r = await roundTrip('profile', (v) => v.click('#main [data-action=licenses]'));
  assert.deepEqual(r.posted, [{ action: 'licenses', value: '' }]);
  assert.equal(shellOpen(r.result).length, 1);
  assert.match(shellOpen(r.result)[0], /Quarvelin-Licenses\.txt$/);
});

test('journal: opened from Profil, Reîncearcă sends the game, the program queues only a game it holds', async () => {
  let r = await roundTrip('profile', (v) => v.click('#main [data-action=journal]'));
  assert.deepEqual(r.posted, [{ action: 'journal', value: '' }]);
  assert.equal(r.result.ui.journalOpen, true);
  assert.equal(r.result.ui.tab, 4);
  await r.v.update(r.result.state);
  await r.v.settle();
  assert.equal(await r.v.count('#main .jrow'), 7);

  r = await roundTrip('journal', (v) => v.click('#main .jrow:nth-child(1) [data-action=retryGame]'));
  assert.deepEqual(r.posted, [{ action: 'retryGame', value: '7411002' }]);
  assert.deepEqual(r.result.commands, ['retry:7411002']);

  // An id the journal does not hold is refused.
  r = await roundTrip('journal', async (v) => {
    await v.page.evaluate(() => { document.querySelector('#main .jrow:nth-child(1) [data-action=retryGame]').dataset.value = '123'; });
    await v.click('#main .jrow:nth-child(1) [data-action=retryGame]');
  });
  assert.deepEqual(r.posted, [{ action: 'retryGame', value: '123' }]);
  assert.deepEqual(r.result.commands, []);

  r = await roundTrip('journal', (v) => v.click('#foot [data-action=tab]'));
  assert.deepEqual(r.posted, [{ action: 'tab', value: '4' }]);
  assert.equal(r.result.ui.journalOpen, false);
  assert.equal(r.result.ui.tab, 4);
});

test('my history without an account opens the pairing form', async () => {
  const r = await roundTrip('unpaired', (v) => v.click('#foot [data-action=myHistory]'));
  assert.deepEqual(r.posted, [{ action: 'myHistory', value: '' }]);
  assert.equal(r.result.ui.tab, 4);
  assert.equal(r.result.ui.showPair, true);
});

test('footer: sync and the site', async () => {
  let r = await roundTrip('profile', (v) => v.click('#foot [data-action=sync]'));
  assert.deepEqual(r.posted, [{ action: 'sync', value: '' }]);
  assert.deepEqual(r.result.commands, ['sync']);
  r = await roundTrip('profile', (v) => v.click('#foot [data-action=site]'));
  assert.deepEqual(r.posted, [{ action: 'site', value: '' }]);
  assert.deepEqual(shellOpen(r.result), ['https://site.example']);
});

test('Random: start, disabled while it runs, dismiss keeps the line only while busy', async () => {
  let r = await roundTrip('championship', (v) => v.click('#foot [data-action=random]'));
  assert.deepEqual(r.posted, [{ action: 'random', value: '' }]);
  assert.deepEqual(r.result.random, { busy: true, message: 'Generez echipele din camera vocală configurată…' });
  assert.equal(r.result.state.randomBusy, true);
  await r.v.update(r.result.state);
  assert.equal(await r.v.page.locator('#foot [data-action=random]').isDisabled(), true);

  r = await roundTrip('random-busy', (v) => v.page.locator('#foot [data-action=random]').click({ force: true }));
  assert.deepEqual(r.posted, []);

  r = await roundTrip('random-busy', (v) => v.click('#foot [data-action=dismissRandom]'));
  assert.deepEqual(r.posted, [{ action: 'dismissRandom', value: '' }]);
  assert.equal(r.result.sent, 0);  // nothing changed, nothing sent
  assert.equal(r.result.state.randomMessage, 'Generez echipele din camera vocală configurată…');
  assert.deepEqual(r.result.random, { busy: true, message: 'Generez echipele din camera vocală configurată…' });

  r = await roundTrip('random-result', (v) => v.click('#main [data-action=dismissRandom]'));
  assert.deepEqual(r.posted, [{ action: 'dismissRandom', value: '' }]);
  assert.equal(r.result.state.randomMessage, '');
  assert.deepEqual(r.result.random, { busy: false, message: '' });
  await r.v.update(r.result.state);
  assert.equal(await r.v.count('#main .scoreline'), 1);
});

test('lobby: the change of side posts the user\'s drawn team; the program asks only what its own lobby offers', async () => {
  // The page shows what the program published; the program here holds no
  // lobby of its own (its task never read a client), so it asks for nothing.
  const r = await roundTrip('lobby', (v) => v.click('#foot [data-action=joinTeam]'));
  assert.deepEqual(r.posted, [{ action: 'joinTeam', value: '1' }]);
  assert.equal(r.result.sent, 0);
  assert.equal(r.result.state.lobby, null);
  assert.deepEqual(r.result.commands, []);
  // No client: no button to press.
  const none = await roundTrip('lobby-no-client', async (v) => {
    assert.equal(await v.count('#foot [data-action=createLobby], #foot [data-action=joinTeam]'), 0);
  });
  assert.deepEqual(none.posted, []);
});

test('header: refresh, collapse, hide', async () => {
  let r = await roundTrip('last10', (v) => v.click('#refBtn'));
  assert.deepEqual(r.posted, [{ action: 'refresh', value: '' }]);
  assert.equal(r.result.request.force, true);
  assert.equal(r.result.sent, 1);
  assert.equal(r.result.state.refreshPending, true);
  await r.v.update(r.result.state);
  assert.equal(await r.v.page.locator('#refBtn').isDisabled(), true);
  assert.ok((await r.v.page.getAttribute('#refBtn', 'class')).split(' ').includes('spin'));

  r = await roundTrip('last10', (v) => v.click('[data-action=collapse]'));
  assert.deepEqual(r.posted, [{ action: 'collapse', value: '' }]);
  assert.equal(r.result.ui.collapsed, true);
  await r.v.update(r.result.state);
  assert.ok((await r.v.bodyClasses()).includes('collapsed'));
  await r.v.situation('last10');

  r = await roundTrip('last10', (v) => v.click('[data-action=hide]'));
  assert.deepEqual(r.posted, [{ action: 'hide', value: '' }]);
  assert.equal(r.result.ui.surfaceVisible, false);
  assert.deepEqual(r.result.window, ['showWindow 0']);
  assert.ok(r.result.lifecycle.includes('syncWebUI'));
  assert.equal(r.result.sent, 0);  // a hidden window publishes nothing
});

test('the Overlay box switches the window mode', async () => {
  let r = await roundTrip('last10', (v) => v.click('.ovl'));
  assert.deepEqual(r.posted, [{ action: 'overlay', value: true }]);
  assert.equal(r.result.ui.overlayMode, true);
  assert.match(r.result.appearance, /"overlay":true/);
  assert.equal(r.result.state.overlay, true);

  r = await roundTrip('overlay', (v) => v.click('.ovl'), { size: 'overlay' });
  assert.deepEqual(r.posted, [{ action: 'overlay', value: false }]);
  assert.equal(r.result.ui.overlayMode, false);
});

test('the brand drags the normal window, not the overlay', async () => {
  let r = await roundTrip('last10', (v) => v.page.locator('#brand').dispatchEvent('pointerdown', { button: 0 }));
  assert.deepEqual(r.posted, [{ action: 'drag' }]);
  assert.deepEqual(r.result.window, ['dragByCaption']);
  r = await roundTrip('overlay', (v) => v.page.locator('#brand').dispatchEvent('pointerdown', { button: 0 }),
    { size: 'overlay' });
  assert.deepEqual(r.posted, []);
});

test('the opacity slider previews while moving and stores on release', async () => {
  // The preview goes out once the slider rests, so wait for the one of where it is.
  const previewOfWhereItIs = (v) => v.page.waitForFunction(() => {
    const value = document.getElementById('opRange').value;
    return window.__qvPosted.some((m) => typeof m === 'string'
      && JSON.parse(m).action === 'opacityPreview' && JSON.parse(m).value === value);
  });
  const r = await roundTrip('overlay', async (v) => {
    await v.click('#opBtn');
    const box = await v.page.locator('#opRange').boundingBox();
    const y = box.y + box.height / 2;
    await v.page.mouse.move(box.x + box.width * 0.45, y);
    await v.page.mouse.down();
    // Held throughout: it rests once on the way, then where it ends.
    await v.page.mouse.move(box.x + box.width * 0.35, y, { steps: 2 });
    await previewOfWhereItIs(v);
    await v.page.mouse.move(box.x + box.width * 0.2, y, { steps: 4 });
    await previewOfWhereItIs(v);
    await v.page.mouse.up();
  }, { size: 'overlay' });
  const previews = r.posted.filter((a) => a.action === 'opacityPreview');
  const stores = r.posted.filter((a) => a.action === 'opacity');
  assert.ok(previews.length >= 2);
  assert.ok(Number(previews[0].value) > Number(previews[previews.length - 1].value));
  assert.equal(stores.length, 1);
  assert.equal(r.posted[r.posted.length - 1].action, 'opacity');
  const percent = Number(stores[0].value);
  assert.equal(typeof stores[0].value, 'string');
  assert.ok(percent >= 50 && percent < 75 && percent % 5 === 0, `slider value ${percent}`);
  assert.equal(previews[previews.length - 1].value, stores[0].value);
  assert.equal(r.result.ui.overlayAlpha, Math.floor((percent * 255 + 50) / 100));
  assert.match(r.result.appearance, new RegExp(`"opacity":${percent}`));
  assert.equal(r.result.state.opacity, percent);
});

test('the opacity slider by keyboard stores each step', async () => {
  const r = await roundTrip('overlay', async (v) => {
    await v.click('#opBtn');
    await v.page.focus('#opRange');
    await v.page.keyboard.press('ArrowRight');
  }, { size: 'overlay' });
  assert.deepEqual(r.posted, [{ action: 'opacity', value: '80' }]);
  assert.equal(r.result.ui.overlayAlpha, 204);
  assert.equal(r.result.state.opacity, 80);
});

test('the opacity slider offers exactly the percents the program takes, by the shared table', async () => {
  assert.ok(SHARED.opacity.length >= 6);
  const v = views.overlay;
  await v.page.keyboard.press('Escape');
  await v.situation('overlay');
  await v.click('#opBtn');
  for (const { percent, valid } of SHARED.opacity) {
    await v.clearPosted();
    // Set as a drag would leave it, then let go.
    await v.page.locator('#opRange').evaluate((range, p) => {
      range.value = String(p);
      range.dispatchEvent(new Event('input', { bubbles: true }));
      range.dispatchEvent(new Event('change', { bubbles: true }));
    }, percent);
    const stores = (await v.actions()).filter((a) => a.action === 'opacity');
    assert.equal(stores.length, 1, `${percent}`);
    assert.equal(stores[0].value === String(percent), valid, `${percent}: the slider gave ${stores[0].value}`);
    // What the slider gives, the program takes.
    const given = act('overlay', [JSON.stringify(stores[0])]);
    assert.equal(given.state.opacity, Number(stores[0].value), `${percent}`);
    // And the program takes the percent itself exactly when the table says so.
    const asked = act('overlay', [JSON.stringify({ action: 'opacity', value: String(percent) })]);
    assert.equal(asked.state.opacity === percent, valid, `${percent}`);
  }
  await v.page.keyboard.press('Escape');
});

test('buttons handled inside the page post nothing', async () => {
  const r = await roundTrip('live', async (v) => {
    await v.click('#foot [data-action=recNext]');
    assert.equal(await v.text('#foot .fl'), 'Build 2/3 · BO3 1–0');
    assert.equal(await v.text('#main .bstat'), '4W / 6 · ana');
    await v.click('#main [data-action=gameview][data-value=score]');
    await v.click('#main .lrow[data-value="Jean"]');
    assert.equal(await v.text('#main .phead .cn'), 'Leona');
    assert.equal(await v.text('#main .pline .nm'), 'Jean');
    assert.deepEqual(await v.texts('#foot .fb'), ['‹ Scor']);
    await v.click('#foot [data-action=backGame]');
    await v.settle();  // the rows beyond the visible ones come after the first frame
    assert.equal(await v.count('#main .lrow'), 10);
    await v.click('#main [data-action=gameview][data-value=build]');
    await v.click('#foot [data-action=recPrev]');
    await v.page.evaluate(() => document.getElementById('opBtn').click());  // not in overlay mode: stays shut
    assert.equal(await v.page.locator('#opPanel').isVisible(), false);
  });
  assert.deepEqual(r.posted, []);
});

test('the page\'s ready takes the program live while it starts', async () => {
  const v = await browser.open({ size: 'normal' });
  try {
    const sent = await v.posted();
    assert.ok(sent.length >= 1);
    assert.equal(sent[0], '{"action":"ready"}');
    const r = act('live+starting', [sent[0]]);
    assert.deepEqual(r.lifecycle, ['goLive']);
    assert.equal(r.ui.webActive, true);
    assert.equal(r.ui.webStarting, false);
    assert.equal(r.sent, 1);
    assert.equal(r.state.tab, 0);
    // Once live, the first state goes out; a second ready changes nothing.
    const again = act('live', [sent[0]]);
    assert.deepEqual(again.lifecycle, []);
  } finally {
    await v.close();
  }
});
