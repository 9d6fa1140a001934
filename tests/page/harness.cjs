// What every page test shares: Debian's Chromium driven by playwright-core,
// the page loaded as the program loads it (the shipped bytes, navigated to as
// an HTML string), a stand-in for the WebView2 message bridge that records
// what the page posts, Data Dragon answered with generated icons, and the
// program's own end through the native webui_tool.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const PAGE = must('QV_WEB_PAGE');
const TOOL = must('QV_WEBUI_TOOL');
const OUT = process.env.QV_PAGE_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'qv-page-out-'));
const CHROMIUM = process.env.QV_CHROMIUM || '/usr/bin/chromium';

function must(name) {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set (run the page tests through ctest)`);
  return v;
}

const pageBytes = fs.readFileSync(PAGE);
// The program hands the page its emblem as a PNG data URI; the tests use the
// emblem's drawing, which the same policy admits.
const LOGO = `data:image/svg+xml;base64,${fs.readFileSync(path.join(__dirname, '../../src/shell/res/logo.svg')).toString('base64')}`;
const pageText = pageBytes.toString('utf8');
// The Data Dragon origin the build wrote into the page's policy.
const DDRAGON = /img-src data: (https:\/\/[^\s;]+);/.exec(pageText)[1];

const SIZES = {
  normal: { width: 320, height: 154 },
  overlay: { width: 560, height: 112 },
  normalCollapsed: { width: 320, height: 64 },
  overlayCollapsed: { width: 560, height: 44 },
};

// ---- the program's end ----

function tool(...args) {
  return execFileSync(TOOL, args, { encoding: 'utf8', maxBuffer: 16 << 20 });
}
const stateOf = (situation) => JSON.parse(tool('state', situation));
// Feeds the strings the page posted to the program; what changed comes back.
const act = (situation, messages) => JSON.parse(tool('act', situation, ...messages));

// ---- generated icons ----

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// A 32 x 32 icon whose colours come from its name: a tinted square with a
// lighter diagonal, so different ids look different in screenshots.
function icon(name) {
  let h = 2166136261;
  for (const ch of name) h = Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0;
  const hue = h % 360;
  const rgb = (l) => {
    const s = 0.35, c = (1 - Math.abs(2 * l - 1)) * s, x = c * (1 - Math.abs(((hue / 60) % 2) - 1)), m = l - c / 2;
    const [r, g, b] = hue < 60 ? [c, x, 0] : hue < 120 ? [x, c, 0] : hue < 180 ? [0, c, x]
      : hue < 240 ? [0, x, c] : hue < 300 ? [x, 0, c] : [c, 0, x];
    return [r + m, g + m, b + m].map((v) => Math.round(v * 255));
  };
  const size = 32;
  const raw = Buffer.alloc((size * 3 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 3 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const band = Math.abs(x - y) < 7 ? 0.46 : (x + y) % 9 === 0 ? 0.33 : 0.27;
      const [r, g, b] = rgb(band);
      const o = y * (size * 3 + 1) + 1 + x * 3;
      raw[o] = r; raw[o + 1] = g; raw[o + 2] = b;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// ---- the browser ----

class Browser {
  static async launch() {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-chromium-'));
    // A fresh profile, the system browser, nothing that reaches out on its own.
    b.context = await chromium.launchPersistentContext(b.profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
      viewport: SIZES.normal,
      deviceScaleFactor: 1,
      locale: 'ro-RO',
      timezoneId: 'UTC',
    });
    for (const p of b.context.pages()) await p.close();
    return b;
  }

  async close() {
    await this.context.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }

  // A new tab with the page loaded. bridge: false leaves window.chrome.webview
  // out; clock: install fake timers before the page's script runs; html: the
  // document to load instead of the page file (the text a host was given).
  async open({ size = 'normal', bridge = true, reducedMotion = 'no-preference', clock = false, brokenImages = false,
    html = pageBytes } = {}) {
    const page = await this.context.newPage();
    const view = new PageView(page);
    await page.setViewportSize(SIZES[size]);
    await page.emulateMedia({ reducedMotion });
    if (clock) {
      // Fake timers that move only when the test says so. They belong to the
      // whole browser context, so closing this page lets them run again.
      await page.clock.install({ time: 0 });
      await page.clock.pauseAt(1000);
      view.pausedClock = true;
    }
    page.on('pageerror', (e) => view.errors.push(String(e)));
    page.on('request', (r) => view.requests.push(r.url()));
    await page.route('**/*', async (route) => {
      const url = route.request().url();
      if (url.startsWith('data:')) return route.continue();
      if (url.startsWith(`${DDRAGON}/cdn/`)) {
        view.images.push(url);
        if (brokenImages) return route.fulfill({ status: 404, body: '' });
        const id = url.slice(url.lastIndexOf('/') + 1).replace(/\.png$/, '');
        return route.fulfill({ status: 200, contentType: 'image/png', body: icon(url.includes('/item/') ? `i${id}` : id) });
      }
      view.blocked.push(url);
      return route.abort();
    });
    if (bridge) {
      await page.addInitScript(() => {
        window.__qvPosted = [];
        window.chrome = window.chrome || {};
        window.chrome.webview = {
          postMessage(message) { window.__qvPosted.push(typeof message === 'string' ? message : { notAString: message }); },
        };
      });
    }
    await page.goto(`data:text/html;charset=utf-8;base64,${Buffer.from(html).toString('base64')}`);
    return view;
  }
}

class PageView {
  constructor(page) {
    this.page = page;
    this.errors = [];
    this.requests = [];
    this.images = [];
    this.blocked = [];
  }

  async update(state) {
    await this.page.evaluate((s) => window.quarvelinUpdate(s), state);
  }
  async logo() {
    await this.page.evaluate((address) => window.quarvelinLogo(address), LOGO);
  }
  async situation(name) {
    const s = stateOf(name);
    await this.update(s);
    return s;
  }

  // Everything posted so far, as the program would receive it.
  async posted() {
    return this.page.evaluate(() => window.__qvPosted.slice());
  }
  // The posted actions other than "ready", parsed.
  async actions() {
    return (await this.posted()).map((m) => (typeof m === 'string' ? JSON.parse(m) : m)).filter((a) => a.action !== 'ready');
  }
  async actionTexts() {
    return (await this.posted()).filter((m) => typeof m !== 'string' || JSON.parse(m).action !== 'ready');
  }
  async clearPosted() {
    await this.page.evaluate(() => { window.__qvPosted.length = 0; });
  }

  text(selector) { return this.page.locator(selector).innerText(); }
  texts(selector) { return this.page.locator(selector).allInnerTexts(); }
  count(selector) { return this.page.locator(selector).count(); }
  click(selector) { return this.page.locator(selector).click(); }
  async bodyClasses() { return (await this.page.getAttribute('body', 'class')).split(/\s+/).sort(); }

  // Waits until every image inside the window has finished (loaded or failed).
  async settle() {
    await this.page.waitForFunction(() => [...document.images].every((img) => {
      const r = img.getBoundingClientRect();
      const shown = r.width > 0 && r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth;
      return !shown || !img.getAttribute('src') || img.complete;
    }));
    await this.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }

  async shot(name) {
    await this.settle();
    fs.mkdirSync(OUT, { recursive: true });
    const file = path.join(OUT, `${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }

  async close() {
    if (this.pausedClock) await this.page.clock.resume();
    await this.page.close();
  }
}

module.exports = { Browser, DDRAGON, LOGO, OUT, PAGE, SIZES, act, pageBytes, pageText, stateOf, tool };
