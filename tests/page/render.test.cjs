// Each situation the program publishes (webui_tool) rendered by the page:
// the texts and classes that matter, and a screenshot at the window's size,
// 320 x 154 and, in overlay mode, 560 x 112.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, DDRAGON } = require('./harness.cjs');

const GOLD = 'rgb(194, 174, 128)';
const SILVER = 'rgb(168, 180, 192)';
const BRONZE = 'rgb(172, 146, 125)';
const GREEN = 'rgb(141, 182, 161)';
const LOSS = 'rgb(185, 149, 149)';
const AMBER = 'rgb(210, 164, 90)';
const MUTED = 'rgb(127, 138, 148)';

let browser;
const views = {};

before(async () => {
  browser = await Browser.launch();
  for (const size of ['normal', 'overlay', 'normalCollapsed', 'overlayCollapsed']) {
    views[size] = await browser.open({ size });
    await views[size].logo();
  }
});
after(async () => { if (browser) await browser.close(); });

const colour = (v, selector) => v.page.locator(selector).first().evaluate((el) => getComputedStyle(el).color);
const footLabel = (v) => v.text('#foot .fl');
const footButtons = (v) => v.texts('#foot .fb');
const emptyView = async (v) => [await v.text('#main .empty b'), await v.text('#main .empty span')];

// Renders a situation in the given sizes, runs the checks, saves the shots.
async function show(name, sizes, check) {
  for (const size of sizes) {
    const v = views[size];
    const variant = size.startsWith('overlay') ? '+overlay' : '';
    const s = await v.situation(name + variant);
    await v.settle();  // a list shown for the first time gets its margin rows after the first frame
    await check(v, s, size);
    assert.deepEqual(v.errors, [], `${name}: page errors`);
    assert.deepEqual(v.blocked, [], `${name}: requests outside Data Dragon`);
    assert.ok(v.images.every((u) => u.startsWith(`${DDRAGON}/cdn/16.21.1/img/`)), `${name}: image addresses`);
    await v.shot(`${name}-${size}`);
  }
}
const BOTH = ['normal', 'overlay'];

test('unpaired: the Profil tab offers the pairing form', () => show('unpaired', BOTH, async (v, s) => {
  assert.equal(await v.text('#tabs .tab.on'), 'Profil');
  assert.equal(await v.text('#main .ptitle'), 'Profilul tău');
  assert.equal(await v.text('#main .psub'), 'Asociază contul Discord');
  assert.equal(await v.text('#main .hint'), 'Scrie /sync în Discord, apoi introdu codul.');
  assert.equal(await v.text('#main .hint b'), '/sync');
  const input = v.page.locator('#pairCode');
  assert.equal(await input.getAttribute('placeholder'), 'XXXX-XXXX-XXXX');
  assert.equal(await input.getAttribute('aria-label'), 'Cod de asociere');
  // No length limit: a pasted code is trimmed before it is checked.
  assert.equal(await input.getAttribute('maxlength'), null);
  assert.equal(await input.getAttribute('autocomplete'), 'off');
  assert.equal(await v.text('#main button[type=submit].pri'), 'Conectează');
  assert.equal(await v.count('[data-action=cancelPair]'), 0);
  assert.equal(await footLabel(v), s.status);
  assert.deepEqual(await footButtons(v), ['Sync', 'Istoric', 'Site ↗']);
}));

test('pairing open: the form with a way back', () => show('pairing-open', BOTH, async (v) => {
  assert.equal(await v.text('#main .ptitle'), 'Ana');
  assert.equal(await v.text('#main .psub'), '@ana.lol · conectat');
  assert.equal(await v.count('#pairCode'), 1);
  assert.equal(await v.text('#main [data-action=cancelPair]'), 'Anulează');
}));

test('profile: the figures and the account buttons', () => show('profile', BOTH, async (v) => {
  assert.deepEqual(await v.texts('#main .fig span'), ['Last 10', 'Overall']);
  assert.deepEqual(await v.texts('#main .fig b'), ['7.86', '7.40']);
  assert.deepEqual(await v.texts('#main .acts button'), ['Istoricul meu', 'Jurnal', 'Schimbă contul', 'Licențe']);
  // The journal's counts in the program's words.
  assert.equal(await v.text('#main .jline'), '3 trimise · 2 ignorate · 2 în așteptare');
  assert.equal(await v.count('#pairCode'), 0);
  assert.equal(await v.page.getAttribute('#main .pimg', 'src'), `${DDRAGON}/cdn/16.21.1/img/champion/Ahri.png`);
  assert.equal(await footLabel(v), 'Sincronizat · 128 meciuri');
}));

test('journal: each game with its date, champion and outcome, the reason under it, Reîncearcă where it applies',
  () => show('journal', BOTH, async (v) => {
    assert.equal(await v.text('#tabs .tab.on'), 'Profil');
    assert.equal(await v.count('#main .jrow'), 7);
    const row = (i, part) => v.text(`#main .jrow:nth-child(${i + 1}) ${part}`);
    assert.equal(await row(0, '.jw'), '09.10.2025 10:00');
    assert.equal(await row(0, '.jc'), 'Ahri');
    assert.equal(await row(0, '.o-waiting'), 'în așteptare');
    assert.equal(await colour(v, '#main .o-waiting'), AMBER);
    assert.equal(await colour(v, '#main .o-sent'), GREEN);
    assert.equal(await colour(v, '#main .o-ignored'), MUTED);
    assert.equal(await row(0, '.jr'), 'Meciul este în desfășurare; îl verific după ce se termină.');
    assert.equal(await row(1, '.o-sent'), 'trimis');
    assert.equal(await row(1, '.jr'), 'Trimis pe site.');
    assert.equal(await row(2, '.o-ignored'), 'ignorat');
    assert.equal(await row(5, '.jw'), '—');  // a game not read yet
    // The reason stands under its row's line, across the whole row.
    const boxes = await v.page.evaluate(() => {
      const r = document.querySelector('#main .jrow');
      const b = (sel) => r.querySelector(sel).getBoundingClientRect();
      return { line: b('.jw').bottom, reason: b('.jr').top, left: b('.jr').left, start: b('.jw').left, row: r.getBoundingClientRect().bottom };
    });
    assert.ok(boxes.reason >= boxes.line - 0.5, JSON.stringify(boxes));
    assert.ok(boxes.reason < boxes.row, JSON.stringify(boxes));
    assert.equal(boxes.left, boxes.start);
    // "Reîncearcă" on the waiting and the ignored games, never on a sent one.
    const retry = await v.page.$$eval('#main .jrow', (rows) => rows.map((r) => {
      const b = r.querySelector('[data-action=retryGame]');
      return b.checkVisibility() ? `${b.textContent} ${b.dataset.value}` : '';
    }));
    assert.deepEqual(retry, ['Reîncearcă 7411002', '', 'Reîncearcă 7410533', '', 'Reîncearcă 7410399',
      'Reîncearcă 7410120', '']);
    assert.equal(await footLabel(v), 'Jurnal de sincronizare');
    assert.deepEqual(await footButtons(v), ['‹ Profil']);
  }));

test('journal: an empty one says so', () => show('journal-empty', BOTH, async (v) => {
  assert.deepEqual(await emptyView(v), ['Niciun joc găsit încă.', 'Jocurile găsite la sync apar aici.']);
}));

test('last 10: ranked rows, medals, the user\'s row', () => show('last10', ['normal'], async (v) => {
  const rows = v.page.locator('#main .brow');
  assert.equal(await rows.count(), 12);
  assert.equal(await rows.nth(0).getAttribute('data-value'), 'bogdan');
  assert.deepEqual(await rows.nth(0).locator('span').allInnerTexts(), ['1', 'bogdan', '80%', '8.41']);
  assert.equal(await colour(v, '.brow.m1 .rk'), GOLD);
  assert.equal(await colour(v, '.brow.m2 .rt'), SILVER);
  assert.equal(await colour(v, '.brow.m3 .rt'), BRONZE);
  assert.equal(await v.text('#main .brow .nm.me'), 'ana');
  assert.equal(await colour(v, '.brow .nm.me'), GOLD);
  assert.equal(await rows.nth(1).locator('img').getAttribute('title'), 'Ahri');
  // Names that are not plain letters and digits get no image and no request.
  assert.equal(await rows.nth(4).locator('img').count(), 0);  // Lee Sin
  assert.equal(await rows.nth(5).locator('img').count(), 0);  // Kai'Sa
  assert.equal(await rows.nth(4).locator('.ci').getAttribute('title'), 'Lee Sin');
  assert.equal(await footLabel(v), 'Ultimele 10 / jucător');
  assert.equal(await v.text('#foot .fr'), '12 jucători');
  assert.equal(await v.text('#tabs .tab.on'), 'Last 10');
}));

test('overall: all-time figures, players under 10 games left out', () => show('overall', BOTH, async (v) => {
  const rows = v.page.locator('#main .brow');
  assert.equal(await rows.count(), 11);
  assert.deepEqual(await rows.nth(0).locator('span').allInnerTexts(), ['1', 'dana', '59%', '7.51']);
  // 39 wins in 64 games: 60.9 %, cut as the panel cuts it.
  assert.deepEqual(await rows.nth(2).locator('span').allInnerTexts(), ['3', 'bogdan', '60%', '7.12']);
  assert.equal(await footLabel(v), 'Ultimele 100 / jucător');
  assert.equal(await v.text('#foot .fr'), '11 jucători');
}));

test('championship: the score and both teams', () => show('championship', BOTH, async (v) => {
  assert.deepEqual((await v.texts('#main .scoreline > span')).map((t) => t.replace(/\s+/g, '')), ['ECHIPA1', '1:0', 'ECHIPA2']);
  assert.equal(await colour(v, '#main .sc b.g'), GOLD);
  assert.equal(await v.count('#main .team:nth-child(1) .trow'), 5);
  assert.equal(await v.count('#main .team:nth-child(2) .trow'), 5);
  assert.equal(await v.text('#main .trow .nm.me'), 'ana');
  assert.deepEqual(await v.page.locator('#main .trow').nth(8).locator('span').allInnerTexts(), ['Ioana', '—']);
  assert.equal(await footLabel(v), 'BO3 #42 · prima la 2');
  assert.deepEqual(await footButtons(v), ['Random']);
  assert.equal(await v.page.locator('#foot [data-action=random]').isEnabled(), true);
}));

test('lobby: no League client, that line and nothing else', () => show('lobby-no-client', BOTH, async (v) => {
  assert.equal(await v.text('#main .lline'), 'Deschide League of Legends pentru lobby.');
  assert.equal(await v.text('#main .lnote'), '');
  // Before a lobby the drawn teams keep their ratings, the user's name marked.
  assert.equal(await v.count('#main .team:nth-child(1) .trow'), 5);
  assert.equal(await v.text('#main .trow .nm.me'), 'ana');
  assert.deepEqual(await v.page.locator('#main .trow').nth(0).locator('span').allInnerTexts(), ['ana', '7.62']);
  assert.equal(await footLabel(v), 'BO3 #42 · 1–0');
  assert.deepEqual(await footButtons(v), ['Random']);
}));

test('lobby: each drawn player\'s mark in the program\'s words and colour, one change of side', () => show('lobby', BOTH, async (v) => {
  assert.equal(await v.text('#main .lline'), '4/10 în lobby · 2 în echipa greșită · 2 invitați · 1 a refuzat · 1 lipsă');
  assert.equal(await v.text('#main .lnote'),
    'Nu am găsit jucătorul Jean. · Parolă: k3Y9pQ2m · Lobby: Seara de vineri · de invitat din client: Ioana');
  assert.equal(await colour(v, '#main .lnote'), LOSS);  // a failure leads the note
  const marks = await v.page.locator('#main .trow').evaluateAll((rows) => rows.map((r) => [...r.children].map((c) => c.textContent)));
  assert.deepEqual(marks, [
    ['ana', 'în echipa greșită'], ['Bogdan#EUNE', 'în lobby'], ['Cezar', 'în lobby'], ['Dana', 'invitat'], ['Emil', 'a refuzat'],
    ['Flavia', 'în echipa greșită'], ['Gelu', 'în lobby'], ['Horia', 'în lobby'], ['Ioana', 'neinvitat'], ['Jean', 'invitat'],
  ]);
  assert.equal(await v.text('#main .trow .nm.me'), 'ana');
  assert.equal(await colour(v, '#main .mk.k-present'), GREEN);
  assert.equal(await colour(v, '#main .mk.k-wrong'), AMBER);
  assert.equal(await colour(v, '#main .mk.k-declined'), LOSS);
  assert.equal(await colour(v, '#main .mk.k-missing'), MUTED);
  assert.deepEqual(await footButtons(v), ['Treci în echipa albastră', 'Random']);
  assert.equal(await v.page.getAttribute('#foot [data-action=joinTeam]', 'data-value'), '1');
}));

test('championship without a series', () => show('championship-empty', ['normal'], async (v) => {
  assert.deepEqual(await emptyView(v), ['Pregătiți de următorul BO3?', 'Intră în camera vocală și apasă Random.']);
  assert.equal(await footLabel(v), 'Echipe din camera fixă');
}));

test('Random in flight: the working line, the button disabled', () => show('random-busy', BOTH, async (v) => {
  assert.equal(await v.text('#main .notice .msg'), 'Generez echipele din camera vocală configurată…');
  const random = v.page.locator('#foot [data-action=random]');
  assert.equal(await random.innerText(), 'Generez…');
  assert.equal(await random.isDisabled(), true);
  assert.equal(await footLabel(v), 'Rezultat Random');
  assert.deepEqual(await footButtons(v), ['Generez…', 'Scor']);
}));

test('Random result: the line and the way back to the score', () => show('random-result', BOTH, async (v) => {
  assert.equal(await v.text('#main .notice .msg'), 'Campionat #43 creat. Echipele sunt în canalul Discord configurat.');
  assert.equal(await v.text('#main [data-action=dismissRandom]'), 'Înapoi la scor');
  assert.deepEqual(await footButtons(v), ['Random', 'Scor']);
}));

test('live game: Build, Scor and Eu', () => show('live', BOTH, async (v, s, size) => {
  assert.equal(await v.text('#main .clock'), '23:14 · 21–13');
  assert.equal(s.gameScore, '21–13');
  assert.deepEqual(await v.texts('#main .seg .sg'), ['Build', 'Scor', 'Eu']);
  assert.equal(await v.text('#main .sg.on'), 'Build');
  assert.equal(await v.text('#main .phead .cn'), 'Ahri');
  const tag = v.page.locator('#main .phead .tag');
  assert.equal(await tag.innerText(), `≈${s.estimates.Ana.rating.toFixed(1)} estimat`);
  assert.equal(await tag.getAttribute('title'),
    'Estimare parțială V1 din KDA și participare. Rolul și eficiența sunt neutre; DMG, tanking, healing și gold ' +
    `lipsesc live. Interval posibil: ${s.estimates.Ana.low.toFixed(1)}–${s.estimates.Ana.high.toFixed(1)}. ` +
    'Nota finală apare după sync.');
  // The recommended build, the player's own items marked.
  const cells = v.page.locator('#main .items .cell');
  assert.equal(await cells.count(), 6);
  assert.equal(await cells.nth(0).getAttribute('title'), "Luden's Companion");
  assert.deepEqual(await v.page.locator('#main .cell.own').evaluateAll((els) => els.map((e) => e.title)),
    ["Sorcerer's Shoes", 'Shadowflame', "Rabadon's Deathcap", 'Void Staff']);
  assert.equal(await v.page.locator('#main .cell.own').first().evaluate((e) => getComputedStyle(e).borderBottomColor), GREEN);
  assert.equal(await v.text('#main .bstat'), '7W / 9 · dana');
  assert.equal(await v.text('#main .meta .note'), '37 analizate');
  assert.equal(await footLabel(v), 'Build 1/3 · BO3 1–0');
  assert.deepEqual(await footButtons(v), ['‹', '›']);
  await v.shot(`live-build-${size}`);

  await v.click('#main [data-action=gameview][data-value=score]');
  await v.settle();
  assert.equal(await v.count('#main .lrow'), 10);
  assert.deepEqual(await v.page.locator('#main .lrow').nth(5).locator('span').allInnerTexts(), ['Flavia', "Kai'Sa", '5/6/3']);
  assert.equal(await v.page.locator('#main .lrow').nth(5).locator('img').getAttribute('src'),
    `${DDRAGON}/cdn/16.21.1/img/champion/KaiSa.png`);
  assert.equal(await v.text('#main .lrow.me-row .nm'), 'Ana');
  assert.equal(await footLabel(v), 'BO3 1–0');
  await v.shot(`live-score-${size}`);

  await v.click('#main [data-action=gameview][data-value=me]');
  assert.equal(await v.text('#main .pline .nm'), 'Ana');
  assert.equal(await v.text('#main .pline .kda'), '6/2/7 · 182 CS');
  assert.equal(await v.count('#main .items .cell'), 6);
  assert.equal(await v.count('#main .items .cell img'), 5);  // item 0 is an empty slot
  assert.equal(await v.text('#main .meta .note'), 'KDA/KP live · restul statisticilor după sync');
  await v.shot(`live-me-${size}`);
  await v.click('#main [data-action=gameview][data-value=build]');
}));

// Where the page once had rules of its own: a player known only by a summoner
// name with its tag, Wukong known only by that name, an item the catalogue
// lacks. The page shows the program's words.
test('live game: names, pictures and item texts as the program gives them', () => show('live-decided', BOTH, async (v, s) => {
  assert.equal(s.game.allPlayers[1].summonerName, 'Bogdan#EUNE');
  await v.click('#main [data-action=gameview][data-value=score]');
  await v.settle();
  const row = v.page.locator('#main .lrow').nth(1);
  assert.deepEqual(await row.locator('span').allInnerTexts(), ['Bogdan', 'Wukong', '8/3/4']);
  assert.equal(await row.getAttribute('data-value'), 'Bogdan');
  assert.equal(await row.locator('img').getAttribute('src'), `${DDRAGON}/cdn/16.21.1/img/champion/MonkeyKing.png`);
  await row.click();
  assert.equal(await v.text('#main .pline .nm'), 'Bogdan');
  const cells = v.page.locator('#main .items .cell');
  assert.equal(await cells.count(), 5);
  assert.deepEqual(await cells.evaluateAll((els) => els.map((e) => e.title)),
    ['Infinity Edge', "Berserker's Greaves", 'Rapid Firecannon', 'B. F. Sword', 'Obiect #3074']);
  await v.click('#foot [data-action=backGame]');
  await v.click('#main [data-action=gameview][data-value=build]');
}));

test('no live game', () => show('live-empty', ['normal'], async (v) => {
  assert.deepEqual(await emptyView(v), ['Aștept meciul tău', 'Builduri, scor și estimare live când intri în joc.']);
  assert.equal(await footLabel(v), 'League of Legends');
}));

test('a refused game certificate says so and what to do, not that no game runs', async () => {
  const said = 'Certificatul jocului nu a putut fi verificat.';
  await show('live-refused', ['normal'], async (v) => {
    assert.deepEqual(await emptyView(v),
      [said, 'Repornește jocul; dacă mesajul rămâne, un program (antivirus, proxy) interceptează conexiunea.']);
  });
  await show('live-expired', ['normal'], async (v) => {
    assert.deepEqual(await emptyView(v),
      [said, 'Certificatul a expirat sau nu este încă valabil: verifică data și ora din Windows.']);
  });
});

test('history: one match at a time', () => show('history', BOTH, async (v) => {
  assert.equal(await v.text('#tabs .tab.on'), 'Profil');
  assert.equal(await v.text('#main .phead .cn'), 'Jinx');
  assert.equal(await v.text('#main .phead .rt'), '8.74');
  assert.equal(await colour(v, '#main .phead .rt'), GOLD);
  assert.equal(await v.text('#main .res-w'), 'Victorie');
  assert.equal(await colour(v, '#main .res-w'), GREEN);
  assert.equal(await v.text('#main .pline .kda'), '11/3/7');
  assert.equal(await v.count('#main .items .cell'), 6);
  assert.equal(await v.text('#main .meta .note'), 'Build final · 09.10.2025');
  assert.equal(await footLabel(v), 'Meci 1 / 4');
  assert.deepEqual(await footButtons(v), ['‹ Înapoi', '‹', '›']);
  await v.click('#foot [data-action=historyNext]');
  assert.equal(await v.text('#main .res-l'), 'Înfrângere');
  assert.equal(await colour(v, '#main .res-l'), LOSS);
  await v.click('#foot [data-action=historyPrev]');
}));

test('overlay mode: the wide grid, two-column lists, the opacity control', () => show('overlay', ['overlay'], async (v) => {
  assert.deepEqual(await v.bodyClasses(), ['compact', 'overlay']);
  assert.equal(await v.page.isChecked('#ovl'), true);
  const grid = await v.page.locator('#shell').evaluate((e) => {
    const cs = getComputedStyle(e);
    return [cs.gridTemplateColumns, cs.gridTemplateRows];
  });
  assert.deepEqual(grid, ['146px 268px 146px', '26px 68px 18px']);
  const columns = await v.page.locator('#main .list').evaluate((e) => getComputedStyle(e).gridTemplateColumns.split(' ').length);
  assert.equal(columns, 2);
  assert.equal(await v.page.locator('#opBtn').isVisible(), true);
  await v.click('#opBtn');
  assert.equal(await v.page.locator('#opPanel').isVisible(), true);
  assert.equal(await v.text('#opVal'), '75%');
  assert.equal(await v.page.inputValue('#opRange'), '75');
  await v.shot('overlay-opacity-panel');
  await v.page.keyboard.press('Escape');
  assert.equal(await v.page.locator('#opPanel').isVisible(), false);
}));

test('normal mode: four bands, the opacity button\'s place kept empty', () => show('last10', ['normal'], async (v) => {
  const rows = await v.page.locator('#shell').evaluate((e) => getComputedStyle(e).gridTemplateRows);
  assert.equal(rows, '28px 24px 80px 22px');
  assert.equal(await v.page.locator('#opBtn').evaluate((e) => getComputedStyle(e).visibility), 'hidden');
  assert.equal(await v.page.locator('#tabs').getAttribute('aria-label'), 'Secțiuni');
  assert.equal(await v.page.getAttribute('#opBtn', 'title'), 'Transparență overlay');
  assert.equal(await v.page.getAttribute('#refBtn', 'title'), 'Actualizează');
  assert.equal(await v.page.getAttribute('[data-action=collapse]', 'title'), 'Restrânge');
  assert.equal(await v.page.getAttribute('[data-action=hide]', 'title'), 'Ascunde în tray');
  assert.equal(await v.page.getAttribute('.ovl', 'title'), 'Păstrează fereastra peste joc');
  assert.equal(await v.page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(13, 19, 24)');
  assert.equal(await v.page.evaluate(() => getComputedStyle(document.body).fontSize), '11px');
}));

test('collapsed: the header row and one line', () => show('collapsed', ['normalCollapsed', 'overlayCollapsed'], async (v) => {
  assert.ok((await v.bodyClasses()).includes('collapsed'));
  assert.equal(await v.text('#cline'), 'BO3 #42 · 1–0');
  assert.equal(await v.page.locator('#main').isVisible(), false);
  assert.equal(await v.page.locator('#tabs').isVisible(), false);
  assert.equal(await v.page.locator('#foot').isVisible(), false);
  assert.equal(await v.page.locator('[data-action=collapse]').isVisible(), true);
}));

test('loading, offline with old data, unreachable', async () => {
  await show('loading', ['normal'], async (v) => {
    assert.deepEqual(await emptyView(v), ['Se încarcă…', 'Datele apar automat.']);
  });
  // The footer words a failure as the program's freshness line does: old data kept, or none.
  await show('offline', ['normal'], async (v, s) => {
    assert.equal(await v.count('#main .brow'), 12);
    assert.equal(s.offlineLine, 'Offline · date păstrate');
    assert.equal(await footLabel(v), 'Offline · date păstrate');
  });
  await show('unreachable', ['normal'], async (v, s) => {
    assert.deepEqual(await emptyView(v), ['Conexiune indisponibilă', 'Apasă refresh pentru a reîncerca.']);
    assert.equal(s.offlineLine, 'Conexiune indisponibilă');
    assert.equal(await footLabel(v), 'Conexiune indisponibilă');
  });
});

test('a player named like markup shows as text and runs nothing', () => show('hostile-name', BOTH, async (v, s) => {
  const name = '<img src=x onerror="window.__qvInjected=1">';
  assert.equal(s.players[2].name, name);
  const row = v.page.locator('#main .brow').nth(2);
  assert.equal(await row.locator('.nm').innerText(), name);
  assert.equal(await row.getAttribute('data-value'), name);
  assert.equal(await row.locator('img').count(), 0);
  assert.equal(await row.locator('.ci').getAttribute('title'), '"><script>window.__qvInjected=2</script>');
  assert.equal(await v.count('#main img[src=x], script:not(head script):not(body > script)'), 0);
  assert.equal(await v.page.evaluate(() => window.__qvInjected), undefined);
  assert.equal(await v.page.getAttribute('#foot .fl', 'title'), '<b>bold</b> & \u2028 separator');
  assert.equal(await v.count('#foot b'), 0);
}));
