// The page end to end in headless Chromium: the start-up question, the menu
// fading in, an article read with its meter, back to the menu, and the
// closing screen left on the canvas; no console errors on the way.
// Usage: node page_test.mjs SITE_FOLDER (exits 77 when it cannot run here).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { findChromium, launchChromium, serveFolder, skipCode, watchErrors } from './browser.mjs';

const site = process.argv[2];
const chromium = findChromium();
if (!chromium) {
  console.log('SKIP: no chromium on PATH (apt-get install chromium)');
  process.exit(skipCode);
}
if (!site || !existsSync(join(site, 'arblex.js'))) {
  console.log(`SKIP: no page built in ${site} (make web)`);
  process.exit(skipCode);
}
const { default: puppeteer } = await import('puppeteer-core').catch(() => {
  console.error("puppeteer-core is missing: run 'npm ci' in tests/host/web (make test does)");
  process.exit(1);
});

const white = 0xffffff;
const grey = 0x555555;
const lightGrey = 0xaaaaaa;

const server = await serveFolder(site);
const chrome = await launchChromium(puppeteer, chromium);
let failed = false;
try {
  const page = await chrome.browser.newPage();
  const errors = watchErrors(page);
  const screen = (fn, ...args) => page.evaluate(fn, ...args);
  const waitFor = (fn, what, ...args) =>
    page.waitForFunction(fn, { timeout: 10000, polling: 'raf' }, ...args).catch((error) => {
      throw new Error(`waiting for ${what}: ${error.message}`);
    });

  const step = (name) => console.log(`- ${name}`);

  step('the start-up question');
  await page.goto(server.url);
  await waitFor(() => window.arblexPage?.state === 'running' &&
    arblexPage.rowText(4).endsWith('do you think your system can handle it?'), 'the question');
  const loadToQuestion = await screen(() => performance.now());
  assert.equal(await screen(() => arblexPage.rowText(0)),
               'ARBLEX for 11/93 (Vol 1, Issue 1) Released December 1st, 1993.');
  assert.equal(await screen(() => arblexPage.rowText(3)), 'This issue only has Soundblaster and Pro sound,');
  assert.equal((await screen(() => arblexPage.cell(0, 0))).foreground, lightGrey);
  await waitFor(() => arblexPage.canvasColours(0, 0).includes(0xaaaaaa), "the question's 'A' on the canvas");
  assert.equal(await screen(() => document.activeElement?.id), 'screen', 'the canvas has the focus');

  // Runs after the page's own handler: whether it kept the browser from scrolling.
  await screen(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  step("'n', then the menu fully faded in");
  await page.keyboard.press('n');
  await waitFor(() => arblexPage.rowText(4).endsWith('handle it? No, they will all laugh at you!'), 'the answer');
  assert.equal(await screen(() => arblexPage.audioState()), 'none', 'no audio kept after a no');
  const menuShown = (row, colour) =>
    arblexPage.rowText(15).includes('How we actually score ansis') && arblexPage.cell(row, 25).foreground === colour;
  await waitFor(menuShown, 'the menu faded in', 15, white);
  assert.equal((await screen(() => arblexPage.cell(16, 25))).foreground, grey);
  await waitFor(() => arblexPage.canvasColours(15, 25).includes(0xffffff), 'the selected line on the canvas');

  step('Down moves the selection');
  await page.keyboard.press('ArrowDown');
  await waitFor(menuShown, 'the second line selected', 16, white);
  assert.equal((await screen(() => arblexPage.cell(15, 25))).foreground, grey);
  assert.equal(await screen(() => window.scrollY), 0, 'the page did not scroll');

  step('Enter opens the article, PgDn reads on');
  await page.keyboard.press('Enter');
  await waitFor(() => arblexPage.rowText(1).includes('Information about ARBLEX'), 'the article header');
  assert.ok((await screen(() => arblexPage.rowText(1))).includes('Done-O-Meter'));
  const meter = () => {
    let filled = 0;
    for (let column = 57; column <= 76; ++column) filled += arblexPage.cell(1, column).character === '\u2588';
    return filled;
  };
  await waitFor(`(${meter})() === ${Math.floor((20 * 4000) / 13120)}`, 'the meter at the first page');
  await page.keyboard.press('PageDown');
  await waitFor(`(${meter})() > ${Math.floor((20 * 4000) / 13120)}`, 'the meter after PgDn');
  for (let i = 0; i < 8; ++i) await page.keyboard.press('PageDown');
  await waitFor(`(${meter})() === 20`, 'the meter at the end');
  assert.equal(await screen(() => window.scrollY), 0, 'the page did not scroll');

  step('Esc back to the menu, Esc to the closing screen');
  await page.keyboard.press('Escape');
  await waitFor(() => arblexPage.rowText(16).includes('Information about ARBLEX'), 'the menu again');
  await page.keyboard.press('Escape');
  await waitFor(() => arblexPage.state === 'ended', 'the end of the program');
  const closing = await screen(() => ({
    rows: Array.from({ length: 25 }, (_, row) => arblexPage.rowText(row)),
    cursor: arblexPage.cursor(),
  }));
  assert.ok(closing.rows.slice(0, 10).some((line) => line !== ''), 'the closing screen is drawn');
  for (let row = 19; row < 25; ++row) assert.equal(closing.rows[row], '', `row ${row} is blank`);
  assert.deepEqual(closing.cursor, { row: 23, column: 1, visible: true });
  // The canvas keeps the closing screen in its colours after the program has gone.
  await new Promise((resolve) => setTimeout(resolve, 300));
  const lit = await screen(() => {
    let count = 0;
    for (let row = 0; row < 10; ++row) {
      for (let column = 0; column < 80; ++column) count += arblexPage.canvasColours(row, column).some((c) => c !== 0);
    }
    return count;
  });
  assert.ok(lit > 40, `closing screen on the canvas (${lit} cells lit)`);

  const prevented = Object.fromEntries(await screen(() => window.keysSeen));
  for (const key of ['ArrowDown', 'PageDown', 'Enter', 'Escape', 'n']) {
    assert.equal(prevented[key], true, `${key} is the program's, not the browser's`);
  }
  assert.deepEqual(errors, [], 'no console errors');
  const stats = await screen(() => arblexPage.stats);
  console.log(`load to question: ${loadToQuestion.toFixed(0)} ms; frames drawn: ${stats.frames}`);

  step('a reload starts a new reading');
  await page.reload();
  await waitFor(() => window.arblexPage?.state === 'running' &&
    arblexPage.rowText(4).endsWith('do you think your system can handle it?'), 'the question again');
  assert.deepEqual(errors, [], 'no console errors after the reload');

  step('opened from a file share, without a server');
  const fromFile = await chrome.browser.newPage();
  const fileErrors = watchErrors(fromFile);
  await fromFile.goto(pathToFileURL(join(resolve(site), 'index.html')).href);
  await fromFile.waitForFunction(() => window.arblexPage?.state === 'running' &&
    arblexPage.rowText(4).endsWith('handle it?'), { timeout: 10000, polling: 'raf' });
  assert.deepEqual(fileErrors, [], 'no console errors from a file');
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await chrome.close();
  server.close();
}
process.exit(failed ? 1 : 0);
