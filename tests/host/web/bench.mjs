// The page's figures beside their goals, each measured in this run beside its
// peer in the same headless Chromium: arblex.js's size raw and gzipped; load
// to the question drawn (a blank page's load beside it); CPU idle at the menu
// over 10 s against a blank page; key to frame for Down in the menu; the audio
// callback and the scan-out, timed in place; the text view's bytes and its CPU
// at idle on a phone against the page without it; tap to frame on a phone;
// how a flick slows. Not a test: nothing is asserted.
// Usage: node bench.mjs SITE_FOLDER (make bench runs it; 77: cannot run here)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchChromium, prerequisites, serveFolder, settle, waitForMenu, waitForQuestion } from './browser.mjs';

const [site] = process.argv.slice(2);
const { chromium, puppeteer } = await prerequisites([[join(site ?? '', 'arblex.js'), 'make web']]);
const blank = '<!doctype html><html><head><meta charset="utf-8"><title>blank</title></head><body></body></html>';
const server = await serveFolder(site, { '/blank.html': blank });
const chrome = await launchChromium(puppeteer, chromium);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (what, figure, goal) => console.log(`page ${what}: ${figure}${goal ? `  (goal ${goal})` : ''}`);

// Runs in the page before its scripts: the time of every animation frame in
// which the page drew (its frame count went up), into window.drawnAt.
const recordDraws = () => {
  window.drawnAt = [];
  const real = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => real((time) => {
    const before = window.arblexPage?.stats.frames ?? 0;
    callback(time);
    if ((window.arblexPage?.stats.frames ?? 0) > before) window.drawnAt.push(performance.now());
  });
  window.addEventListener('keydown', (event) => { window.lastKeyAt = event.timeStamp; }, true);
};

async function cpuShare(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const read = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const start = await read();
  await sleep(seconds * 1000);
  const end = await read();
  return ((end.TaskDuration - start.TaskDuration) / (end.Timestamp - start.Timestamp)) * 100;
}

try {
  const bytes = readFileSync(join(site, 'arblex.js'));
  line('arblex.js raw', `${bytes.length} B`, '<= 500 KB');
  line('arblex.js gzip', `${gzipSync(bytes, { level: 9 }).length} B`, '<= 120 KB');

  const browser = chrome.browser;
  // Load: the question drawn, from the start of navigation; first loads warm the cache.
  const loads = [];
  const blankLoads = [];
  for (let i = 0; i < 7; ++i) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordDraws);
    await page.goto(server.url);
    await waitForQuestion(page, 30000);
    await settle(page);
    loads.push(await page.evaluate(() => arblexPage.stats.lastDrawAt));
    await page.goto(`${server.url}blank.html`);
    blankLoads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    await page.close();
  }
  line('load to question drawn', `${median(loads.slice(2)).toFixed(0)} ms median of 5 ` +
       `(${loads.slice(2).map((v) => v.toFixed(0)).join(', ')}); a blank page loads in ` +
       `${median(blankLoads.slice(2)).toFixed(0)} ms`, '<= 100 ms');

  // Idle at the menu (answered no) against a blank page, one after the other.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(recordDraws);
  await page.goto(server.url);
  await waitForQuestion(page, 30000);
  await page.keyboard.press('n');
  await waitForMenu(page);
  await settle(page);
  const idle = await cpuShare(page, 10);
  const blankPage = await browser.newPage();
  await blankPage.goto(`${server.url}blank.html`);
  const idleBlank = await cpuShare(blankPage, 10);
  await blankPage.close();
  await page.bringToFront();
  line('idle at the menu, 10 s', `${idle.toFixed(2)}% of a core; a blank page ${idleBlank.toFixed(2)}%; ` +
       `${(idle - idleBlank).toFixed(2)} points above`, 'within 1 point');

  // Key to frame: keydown to the end of the frame that drew the moved highlight.
  // An arrow comes as 0 and then its code, and the menu waits a retrace
  // between the two (up to 14.3 ms); P and H move it with one code.
  const keyToFrame = async (keys) => {
    const frames = [];
    for (let i = 0; i < 20; ++i) {
      await settle(page);
      const drawn = await page.evaluate(() => window.drawnAt.length);
      await page.keyboard.press(keys[i % 2]);
      await page.waitForFunction((n) => window.drawnAt.length > n, { timeout: 10000 }, drawn);
      frames.push(await page.evaluate((n) => window.drawnAt[n] - window.lastKeyAt, drawn));
    }
    return `${median(frames).toFixed(1)} ms median, ${Math.max(...frames).toFixed(1)} ms worst of 20`;
  };
  line('key to frame, menu Down/Up', await keyToFrame(['ArrowDown', 'ArrowUp']), '<= 17 ms');
  line('key to frame, menu P/H (one code each)', await keyToFrame(['P', 'H']));
  await page.close();

  // The two hot paths, called in place with the song playing (answered yes):
  // the audio callback's pull of 512 samples, and the scan-out of a screen
  // that changed (one byte of text memory flipped). Best of 9 runs each,
  // after a first run that lets the browser finish compiling them.
  const playing = await browser.newPage();
  await playing.goto(server.url);
  await waitForQuestion(playing, 30000);
  await playing.keyboard.press('y');
  await waitForMenu(playing);
  const [pull, scanOut] = await playing.evaluate(() => {
    const best = (times, work) => {
      let least = Infinity;
      for (let i = 0; i < times; ++i) work();
      for (let run = 0; run < 9; ++run) {
        const start = performance.now();
        for (let i = 0; i < times; ++i) work();
        least = Math.min(least, ((performance.now() - start) * 1000) / times);
      }
      return least;
    };
    const text = Module._arblex_text_memory();
    return [best(300, () => Module._arblex_audio_pull(512)),
            best(40, () => { Module.HEAPU8[text] ^= 1; Module._arblex_screen_update(); })];
  });
  await playing.close();
  line('audio callback, 512 samples with the song playing', `${pull.toFixed(1)} us (best of 9 runs of 300)`);
  line('scan-out of a changed screen', `${scanOut.toFixed(0)} us (best of 9 runs of 40)`);

  // The text view: its bytes, and a phone idle at the menu with it shown
  // against the same page without it (arblex-text.js served empty).
  const textScript = readFileSync(join(site, 'arblex-text.js'));
  line('arblex-text.js', `${textScript.length} B raw, ${gzipSync(textScript, { level: 9 }).length} B gzipped`);
  const withoutText = await serveFolder(site, { '/arblex-text.js': '' });
  const idleOnPhone = async (url) => {
    const shown = await browser.newPage();
    await shown.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await shown.goto(url);
    await waitForQuestion(shown, 30000);
    await shown.keyboard.press('n');
    await waitForMenu(shown);
    await settle(shown);
    const share = await cpuShare(shown, 10);
    await shown.close();
    return share;
  };
  const idleText = await idleOnPhone(server.url);
  const idleNoText = await idleOnPhone(withoutText.url);
  withoutText.close();
  line('idle at the menu on a phone, 10 s', `${idleText.toFixed(2)}% of a core with the text view, ` +
       `${idleNoText.toFixed(2)}% without it`);

  // A phone: tap to the first frame it changes, then a flick in an article.
  const phone = await browser.newPage();
  await phone.evaluateOnNewDocument(recordDraws);
  await phone.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await phone.goto(server.url);
  await waitForQuestion(phone, 30000);
  await phone.tap('[data-key="n"]');
  await waitForMenu(phone);
  await settle(phone);
  const centre = (row) => phone.evaluate((r) => {
    const canvas = document.getElementById('screen');
    const rect = canvas.getBoundingClientRect();
    const l = arblexPage.layout;
    const k = canvas.width / rect.width;
    return { x: rect.left + (l.x + (30 * 9 * l.width) / 720) / k, y: rect.top + (l.y + ((r * 16 + 8) * l.height) / 400) / k,
             line: (16 * l.height) / 400 / k };
  }, row);
  const tapFrames = [];
  for (let i = 0; i < 10; ++i) {
    const at = await centre(16 + (i % 2));
    const drawn = await phone.evaluate(() => window.drawnAt.length);
    await phone.touchscreen.tap(at.x, at.y);
    await phone.waitForFunction((n) => window.drawnAt.length > n, { timeout: 10000 }, drawn);
    tapFrames.push(await phone.evaluate((n) => window.drawnAt[n] - arblexPage.stats.lastTapAt, drawn));
    await phone.waitForFunction(() => arblexPage.scene() === 'viewer', { timeout: 10000 });
    if (i === 9) break;
    await phone.tap('[data-key="Escape"]');
    await phone.waitForFunction(() => arblexPage.scene() === 'menu', { timeout: 10000 });
    await settle(phone);
  }
  line('tap to frame, a title', `${median(tapFrames).toFixed(1)} ms median, ${Math.max(...tapFrames).toFixed(1)} ms worst of 10`);

  await settle(phone);
  const start = await centre(20);
  await phone.touchscreen.touchStart(start.x, start.y);
  for (let i = 1; i <= 4; ++i) await phone.touchscreen.touchMove(start.x, start.y - i * start.line);
  await phone.touchscreen.touchEnd();
  await phone.waitForFunction(() => arblexPage.flicks.trace.length > 0 && arblexPage.flicks.frame === 0, { timeout: 10000 });
  const trace = await phone.evaluate(() => arblexPage.flicks.trace);
  const speeds = [];
  for (let from = 0; from < trace[trace.length - 1].t; from += 200) {
    const at = (t) => [...trace].reverse().find((s) => s.t <= t)?.lines ?? 0;
    speeds.push(`${(from / 1000).toFixed(1)} s ${((at(from + 200) - at(from)) * 5).toFixed(0)}`);
  }
  line('flick after 4 lines in a swipe', `${trace[trace.length - 1].lines} more lines over ` +
       `${(trace[trace.length - 1].t / 1000).toFixed(2)} s; lines a second: ${speeds.join(', ')}`);
  await phone.close();
} finally {
  await chrome.close();
  server.close();
}
