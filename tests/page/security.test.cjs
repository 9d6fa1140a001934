// The page's walls: its content security policy holds, texts from the state
// never become markup, a script error before the first state reaches the
// program, and with reduced motion nothing moves.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, DDRAGON, act, pageText, stateOf } = require('./harness.cjs');

let browser;

before(async () => { browser = await Browser.launch(); });
after(async () => { if (browser) await browser.close(); });

async function withPage(options, body) {
  const p = await browser.open(options);
  try {
    await body(p);
  } finally {
    await p.close();
  }
}

test('one self-contained document: one style sheet, two inline scripts, the policy first', () => withPage({}, async (p) => {
  const shape = await p.page.evaluate(() => ({
    styles: document.querySelectorAll('style').length,
    links: document.querySelectorAll('link').length,
    scripts: [...document.scripts].map((s) => s.src),
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    firstScriptBeforeStyle: !!(document.scripts[0].compareDocumentPosition(document.querySelector('style')) &
      Node.DOCUMENT_POSITION_FOLLOWING),
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name=viewport]').content,
    title: document.title,
  }));
  assert.deepEqual(shape, {
    styles: 1,
    links: 0,
    scripts: ['', ''],
    policy: `default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: ${DDRAGON}; ` +
      "connect-src 'none'; frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'",
    firstScriptBeforeStyle: true,
    lang: 'ro',
    charset: 'UTF-8',
    viewport: 'width=device-width,initial-scale=1',
    title: 'Quarvelin',
  });
  const allowed = [DDRAGON, 'https://ddragon.leagueoflegends.com']
    .map((o) => o.replace(/^https:\/\//, '').replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  assert.ok(!new RegExp(`https?://(?!${allowed.join('|')})`).test(pageText.replace(/http:\/\/www\.w3\.org\/2000\/svg/g, '')),
    'no other address in the page');
}));

test('the policy blocks a fetch, a foreign image and a form submission', () => withPage({}, async (p) => {
  await p.update(stateOf('last10'));
  const violations = await p.page.evaluate(async () => {
    const seen = [];
    document.addEventListener('securitypolicyviolation', (e) => seen.push([e.effectiveDirective, e.blockedURI]));
    const fetched = await fetch('https://example.com/steal').then(() => 'fetched', () => 'refused');
    const img = new Image();
    img.src = 'https://example.com/pixel.png';
    document.body.appendChild(img);
    const frame = document.createElement('iframe');
    frame.src = 'https://example.com/';
    document.body.appendChild(frame);
    await new Promise((done) => setTimeout(done, 200));
    // Past the page's own submit handler: the policy is the last wall.
    const form = document.createElement('form');
    form.action = 'https://example.com/collect';
    form.method = 'post';
    document.body.appendChild(form);
    form.submit();
    // Reports arrive asynchronously; four are expected.
    for (let waited = 0; seen.length < 4 && waited < 5000; waited += 50) {
      await new Promise((done) => setTimeout(done, 50));
    }
    return { fetched, seen: seen.map(([d, u]) => `${d} ${u}`).sort() };
  });
  assert.equal(violations.fetched, 'refused');
  assert.deepEqual(violations.seen, [
    'connect-src https://example.com/steal',
    'form-action https://example.com/collect',
    'frame-src https://example.com',
    'img-src https://example.com/pixel.png',
  ]);
  assert.deepEqual(p.blocked, []);  // nothing left the browser
  assert.ok(p.images.length > 0);   // while Data Dragon's images load
}));

test('texts from the state never become markup', () => withPage({}, async (p) => {
  const payload = '<img src=x onerror="window.__qvInjected=(window.__qvInjected||0)+1"><script>window.__qvInjected=9</script>';
  const attr = '" onmouseover="window.__qvInjected=7" x="';
  const poison = (s) => {
    s.owner = payload; s.discord = payload; s.status = payload + attr; s.randomMessage = '';
    s.playerKey = payload;
    s.ownNames = [payload + attr, payload];
    for (const r of s.players || []) { r.name = payload + attr; r.champion = attr; }
    if (s.profile) s.profile.champion = attr;
    if (s.series) {
      s.series.id = payload;
      for (const t of s.series.teams) for (const pl of t.players) pl.name = payload;
    }
    if (s.game) {
      for (const pl of s.game.allPlayers) {
        pl.riotIdGameName = payload + attr; pl.championName = payload; pl.rawChampionName = attr;
      }
      s.activeName = s.game.allPlayers[0].riotIdGameName;
      s.estimates = { [s.activeName]: { rating: 7, low: 5, high: 9, kp: 0.5 } };
      s.gameScore = payload;
    }
    if (s.recommendations) for (const b of s.recommendations.builds) b.player = payload;
    for (const b of s.builds || []) b.champion = payload + attr;
    s.itemNames = Object.fromEntries(Object.keys(s.itemNames).map((k) => [k, payload + attr]));
    s.buildPlayer = payload;
    return s;
  };
  const found = () => p.page.evaluate(() => ({
    injected: window.__qvInjected,
    handlers: [...document.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('on'))).length,
    scripts: document.scripts.length,
  }));
  for (const name of ['profile', 'unpaired', 'last10', 'championship', 'live', 'history', 'collapsed']) {
    await p.update(poison(stateOf(name)));
    if (name === 'live') {
      await p.click('#main [data-action=gameview][data-value=score]');
      await p.page.hover('#main .lrow >> nth=0');
      await p.click('#main [data-action=gameview][data-value=me]');
    }
    await p.settle();
    assert.deepEqual(await found(), { injected: undefined, handlers: 0, scripts: 2 }, name);
  }
  const result = poison(stateOf('random-result'));
  result.randomMessage = payload;
  await p.update(result);
  assert.equal(await p.text('#main .notice .msg'), payload);
  assert.equal(await p.page.getAttribute('#foot .fl', 'title'), payload + attr);
  assert.deepEqual(await found(), { injected: undefined, handlers: 0, scripts: 2 });
  assert.equal(await p.page.evaluate(() => window.__qvInjected), undefined);
  assert.deepEqual(p.errors, []);
}));

test('a live player named like what every object inherits has only an estimate of their own', () => withPage({}, async (p) => {
  // Handed over as the program hands it (text the page parses), so that a
  // key "__proto__" is the map's own, as it would be.
  const update = (s) => p.page.evaluate((text) => window.quarvelinUpdate(JSON.parse(text)), JSON.stringify(s));
  const estimate = { rating: 6.5, low: 5, high: 8, kp: 0.5 };
  const tag = () => p.page.locator('#main .phead .tag');
  for (const name of ['__proto__', 'constructor']) {
    for (const own of [false, true]) {
      const about = `${name}, ${own ? 'with' : 'without'} an estimate`;
      const s = stateOf('live+proto');
      const player = s.game.allPlayers[s.game.allPlayers.length - 1];
      player.riotIdGameName = name;
      player.riotId = `${name}#EUNE`;
      player.summonerName = name;
      // The page shows the name the program gives the player.
      s.livePlayers[s.livePlayers.length - 1].name = name;
      s.activeName = name;
      const others = Object.entries(s.estimates).filter(([k]) => k !== '__proto__' && k !== name);
      assert.ok(others.length > 0, 'the other players keep theirs');
      s.estimates = Object.fromEntries(own ? [...others, [name, estimate]] : others);
      await update(s);
      for (const view of ['build', 'me']) {
        await p.click(`#main [data-action=gameview][data-value=${view}]`);
        assert.equal(await p.text('#main .phead .cn'), player.championName, `${about}: ${view}`);
        if (own) {
          assert.equal(await tag().innerText(), '≈6.5 estimat', `${about}: ${view}`);
        } else {
          assert.equal(await tag().count(), 0, `${about}: ${view}`);
        }
      }
      const note = own ? 'KDA/KP live · restul statisticilor după sync' : 'Estimarea apare după 3 minute și primele kill-uri';
      assert.equal(await p.text('#main .meta .note'), note, about);
      await p.click('#main [data-action=gameview][data-value=build]');
    }
  }
  assert.deepEqual(p.errors, []);
}));

test('a script error before the first state posts uiError, and the program fails the start', () => withPage({}, async (p) => {
  await p.page.evaluate(() => {
    window.addEventListener('error', (e) => { window.__qvSeen = { line: e.lineno, column: e.colno }; });
  });
  await p.page.addScriptTag({ content: '\n  window.quarvelinMissing.call();\n' });
  const seen = await p.page.evaluate(() => window.__qvSeen);
  assert.equal(seen.line, 2);
  assert.ok(seen.column > 0);
  const sent = (await p.posted()).filter((m) => m.includes('uiError'));
  assert.equal(sent.length, 1);
  assert.deepEqual(JSON.parse(sent[0]), { action: 'uiError', value: seen });
  const r = act('live+starting', sent);
  assert.deepEqual(r.lifecycle, [`failWebUI script: embedded JavaScript failed at line 2, column ${seen.column}`]);
  // Once live, the same report changes nothing.
  assert.deepEqual(act('live', sent).lifecycle, []);
}));

test('with reduced motion nothing animates', async () => {
  const spinning = async (reducedMotion) => {
    let result;
    await withPage({ reducedMotion }, async (p) => {
      const s = stateOf('last10');
      s.refreshPending = true;
      await p.update(s);
      await p.click('.ovl');  // the switch's knob would slide
      result = await p.page.evaluate(() => ({
        animations: document.getAnimations().length,
        spin: getComputedStyle(document.querySelector('#refBtn svg')).animationName,
        knob: getComputedStyle(document.querySelector('.ovl .sw'), '::after').transitionDuration,
        tab: getComputedStyle(document.querySelector('.tab')).transitionDuration,
      }));
    });
    return result;
  };
  const still = await spinning('reduce');
  assert.deepEqual(still, { animations: 0, spin: 'none', knob: '0s', tab: '0s' });
  const moving = await spinning('no-preference');
  assert.ok(moving.animations >= 1);
  assert.equal(moving.spin, 'spin');
  assert.notEqual(moving.tab, '0s');
});
