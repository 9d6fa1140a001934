// The page as the program's own web parts hand it over: webui_tool runs them
// over a scripted browser host (the lifecycle, the page's messages through
// the action queue, the state through the bridge) and reports the document
// the host was given and every script it was asked to run. Chromium loads
// that document and runs those scripts, and the messages the page posts go
// back through the same parts.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { Browser, PAGE, pageText, tool } = require('./harness.cjs');

const READY = '{"action":"ready"}';
const hosted = (...messages) => JSON.parse(tool('host', 'last10', PAGE, ...messages));

let browser;
before(async () => { browser = await Browser.launch(); });
after(async () => { if (browser) await browser.close(); });

test('the host loads the shipped page, which goes live with its logo and first state', async () => {
  const start = hosted();
  assert.equal(start.document, pageText);
  assert.deepEqual(start.scripts, ['window.quarvelinReady&&window.quarvelinReady()']);
  assert.equal(start.webActive, false);

  const v = await browser.open({ size: 'normal', clock: true, html: start.document });
  try {
    for (const script of start.scripts) await v.page.evaluate(script);
    const posted = await v.posted();
    assert.deepEqual(posted, [READY, READY]);  // on its own at load, then from the hook

    const live = hosted(...posted);
    assert.equal(live.webActive, true);
    assert.equal(live.fallback, '');
    // Before going live the same ready hook; then exactly one logo and one
    // state: the second "ready" changed nothing.
    assert.deepEqual(live.scripts.slice(0, 1), start.scripts);
    const [logo, update, ...more] = live.scripts.slice(1);
    assert.deepEqual(more, []);
    assert.match(logo, /^window\.quarvelinLogo\("data:image\/png;base64,[A-Za-z0-9+/]+=*"\)$/);
    assert.match(update, /^window\.quarvelinUpdate&&window\.quarvelinUpdate\(JSON\.parse\('.*'\)\)$/s);

    await v.page.evaluate(logo);
    await v.page.evaluate(update);
    // The program's PNG (2 x 1) decoded as the page's logo.
    await v.page.waitForFunction(() => document.getElementById('logo').complete);
    assert.equal(await v.page.locator('#logo').evaluate((img) => img.naturalWidth), 2);
    // The state the program published is what the page shows.
    assert.equal(await v.text('#tabs .tab.on'), 'Last 10');
    // With a state in hand the page stops announcing itself.
    await v.page.clock.runFor(2000);
    assert.equal(await v.count('#main .brow'), 12);  // the rows beyond the visible ones after a frame
    assert.deepEqual(await v.posted(), posted);
    assert.deepEqual(v.errors, []);
  } finally {
    await v.close();
  }
});

test('the page\'s clicks reach the program through the host', async () => {
  const v = await browser.open({ size: 'normal', clock: true, html: hosted().document });
  try {
    const first = hosted(READY);
    for (const script of first.scripts.slice(1)) await v.page.evaluate(script);
    await v.click('#tabs [data-value="3"]');
    const clicked = (await v.posted()).filter((m) => m !== READY);
    assert.deepEqual(clicked, ['{"action":"tab","value":"3"}']);

    // The same start-up, then the click: one more state, on the Overall tab.
    const after = hosted(READY, ...clicked);
    assert.deepEqual(after.scripts.slice(0, first.scripts.length), first.scripts);
    const [update, ...more] = after.scripts.slice(first.scripts.length);
    assert.deepEqual(more, []);
    await v.page.evaluate(update);
    assert.equal(await v.text('#tabs .tab.on'), 'Overall');
  } finally {
    await v.close();
  }
});

test('names from a peer stay data: "__proto__" sets no prototype', async () => {
  const v = await browser.open({ size: 'normal', clock: true, html: hosted().document });
  try {
    const live = JSON.parse(tool('host', 'live+proto', PAGE, READY));
    const update = live.scripts[live.scripts.length - 1];
    assert.match(update, /^window\.quarvelinUpdate/);
    // The program's own script, run against a hook that keeps what it got.
    await v.page.evaluate(() => { window.quarvelinUpdate = (s) => { window.seenState = s; }; });
    await v.page.evaluate(update);
    const seen = await v.page.evaluate(() => {
      const s = window.seenState;
      return {
        estimatesPrototype: Object.getPrototypeOf(s.estimates) === Object.prototype,
        itemsPrototype: Object.getPrototypeOf(s.itemNames) === Object.prototype,
        ownEstimate: Object.hasOwn(s.estimates, '__proto__') && typeof s.estimates.__proto__.rating,
        inherited: s.estimates.rating === undefined && ({}).rating === undefined,
      };
    });
    assert.deepEqual(seen, {
      estimatesPrototype: true, itemsPrototype: true, ownEstimate: 'number', inherited: true,
    });
  } finally {
    await v.close();
  }
});
