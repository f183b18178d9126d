// The page end to end in headless Chromium: the start-up question, the menu
// fading in, an article read with its meter, back to the menu, and the
// closing screen left on the canvas; the picture is the font's exact glyphs,
// shown 4:3 and letterboxed in the window or in a frame; no console errors.
// Usage: node page_test.mjs SITE_FOLDER NATIVE_BUILD_FOLDER (77: cannot run here).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { prerequisites, runChecks, serveFolder, waitForMenu, waitForQuestion, watchErrors } from './browser.mjs';

const [site, nativeBuild] = process.argv.slice(2);
const fontTable = join(nativeBuild ?? '', 'src/pc/text_raster/vga_font_table.cpp');
const { chromium, puppeteer } = await prerequisites(
  [[join(site ?? '', 'arblex.js'), 'make web'], [fontTable, 'make build, with fonts-pc']]);

// The font as the native build drew it: 256 glyphs of 16 lines, bit 7 the leftmost dot.
function readGlyphs(file) {
  const glyphs = [...readFileSync(file, 'utf8').matchAll(/\{((?:0x[0-9A-F]{2},){16})\},\s*\/\/ ([0-9A-F]{2})h/g)]
    .map((m) => m[1].split(',').slice(0, 16).map((v) => parseInt(v, 16)));
  assert.equal(glyphs.length, 256, `${file} holds 256 glyphs`);
  return glyphs;
}
const glyphs = readGlyphs(fontTable);

// Runs in the page: the 720x400 picture against the VGA's scan-out of the text
// memory, cell by cell (the cursor's cell left out), with the ninth dot blank
// except for codes C0h-DFh, which repeat the eighth.
const comparePicture = (glyphs) => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
  const c = arblexPage.cursor();
  const result = { cells: 0, wrong: [], ninthRepeated: 0, ninthBlank: 0 };
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < 80; ++column) {
      if (c.visible && c.row === row && c.column === column) continue;
      const cell = arblexPage.cell(row, column);
      const fore = arblexPage.colour(cell.attribute & 15);
      const back = arblexPage.colour((cell.attribute >> 4) & 7);  // bit 7 is the blink bit, not a bright background
      const pixels = arblexPage.cellPixels(row, column);
      const repeats = cell.code >= 0xc0 && cell.code <= 0xdf;
      for (let line = 0; line < 16; ++line) {
        const bits = glyphs[cell.code][line];
        for (let dot = 0; dot < 9; ++dot) {
          const lit = dot < 8 ? (bits & (0x80 >> dot)) !== 0 : repeats && (bits & 1) !== 0;
          if (dot === 8 && (bits & 1)) repeats ? ++result.ninthRepeated : ++result.ninthBlank;
          const want = lit ? fore : back;
          if (pixels[line * 9 + dot] !== want && result.wrong.length < 5) result.wrong.push({ row, column, line, dot });
        }
      }
      ++result.cells;
    }
  }
  done(result);
})));
// Runs in the page: the picture's place on the visible canvas (device pixels)
// against the largest centred 4:3 rect, whole-number scales that cover it,
// black bars beside it, and the colour at the middle of a full block and of a
// blank cell.
const checkCanvas = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
  const canvas = document.getElementById('screen');
  const width = canvas.width;
  const height = canvas.height;
  const wide = width * 3 > height * 4;
  const w = wide ? Math.floor((height * 4) / 3) : width;
  const h = wide ? height : Math.floor((width * 3) / 4);
  const expected = { scaleX: Math.ceil(w / 720), scaleY: Math.ceil(h / 400),
                     x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h };
  const l = arblexPage.layout;
  const middle = (row, column) => arblexPage.canvasPixel(Math.floor(l.x + ((column * 9 + 4.5) * l.width) / 720),
                                                         Math.floor(l.y + ((row * 16 + 8) * l.height) / 400));
  const found = (test) => {
    for (let at = 0; at < 2000; ++at) if (test(arblexPage.cell(Math.floor(at / 80), at % 80))) return [Math.floor(at / 80), at % 80];
    return null;
  };
  const block = found((c) => c.code === 0xdb);
  const blank = found((c) => c.code === 0x20 && c.background === 0);
  const ratio = window.devicePixelRatio || 1;
  done({
    canvas: [width, height],
    box: [Math.round(canvas.clientWidth * ratio), Math.round(canvas.clientHeight * ratio)],
    layout: l, expected,
    block: block && { shown: middle(...block), colour: arblexPage.cell(...block).foreground },
    blank: blank && middle(...blank),
    bar: wide ? arblexPage.canvasPixel(Math.floor(l.x / 2), Math.floor(height / 2))
              : arblexPage.canvasPixel(Math.floor(width / 2), Math.floor(l.y / 2)),
    barWidth: wide ? l.x : l.y,
  });
})));

function assertCanvas(shown, where) {
  assert.deepEqual(shown.canvas, shown.box, `${where}: the canvas covers its box in device pixels`);
  assert.deepEqual(shown.layout, shown.expected, `${where}: 4:3, centred, letterboxed`);
  if (shown.barWidth > 0) assert.equal(shown.bar, 0, `${where}: the bars are black`);
  assert.ok(shown.block, `${where}: a full block on the screen`);
  assert.equal(shown.block.shown, shown.block.colour, `${where}: a full block in its colour`);
  assert.equal(shown.blank, 0, `${where}: a blank cell is black`);
}

function assertPicture(result, what) {
  assert.ok(result.cells >= 1999, `${what}: every cell compared`);
  assert.deepEqual(result.wrong, [], `${what}: the picture is the font's glyphs in the DAC's colours`);
}

const white = 0xffffff;
const grey = 0x555555;
const lightGrey = 0xaaaaaa;

await runChecks(puppeteer, chromium, site, async (chrome, server) => {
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
  assertPicture(await screen(comparePicture, glyphs), 'the question');
  assert.equal(await screen(() => document.activeElement?.id), 'screen', 'the canvas has the focus');

  // Runs after the page's own handler: whether it kept the browser from scrolling.
  await screen(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  step("'n', then the menu fully faded in");
  await page.keyboard.press('n');
  await waitFor(() => arblexPage.rowText(4).endsWith('handle it? No, they will all laugh at you!'), 'the answer');
  // The program opens the audio after showing its answer; a context it has
  // not taken goes a moment later.
  await waitFor(() => arblexPage.audioState() === 'none', 'no audio kept after a no');
  const menuShown = (row, colour) =>
    arblexPage.rowText(15).includes('How we actually score ansis') && arblexPage.cell(row, 25).foreground === colour;
  await waitFor(menuShown, 'the menu faded in', 15, white);
  assert.equal((await screen(() => arblexPage.cell(16, 25))).foreground, grey);
  await waitFor(() => arblexPage.canvasColours(15, 25).includes(0xffffff), 'the selected line on the canvas');
  const menu = await screen(comparePicture, glyphs);
  assertPicture(menu, 'the menu');
  assert.ok(menu.ninthRepeated > 0 && menu.ninthBlank > 0, 'the menu has glyphs of both ninth-dot kinds');
  assertCanvas(await screen(checkCanvas), 'full window');

  step('idle at the menu nothing is drawn; a key draws again');
  // Counted in the program's own idle waits (a key poll each), not in time.
  const idleWaits = async (count) => {
    const base = (await screen(() => arblexPage.waitStats().deadlinesMet)) + count;
    await waitFor((at) => arblexPage.waitStats().deadlinesMet >= at, `${count} idle waits`, base);
  };
  const frameCounts = () => screen(() => ({ asked: arblexPage.stats.animationFrames, drawn: arblexPage.stats.frames }));
  await idleWaits(2);
  const settled = await frameCounts();
  await idleWaits(5);
  assert.deepEqual(await frameCounts(), settled, 'no animation frame while nothing changes');

  step('Down moves the selection');
  await page.keyboard.press('ArrowDown');
  await waitFor(menuShown, 'the second line selected', 16, white);
  await waitFor((drawn) => arblexPage.stats.frames > drawn, 'the change drawn', settled.drawn);
  await idleWaits(2);
  const again = await frameCounts();
  assert.ok(again.asked - settled.asked <= 2, `a key asks for a frame or two (${again.asked - settled.asked})`);
  await idleWaits(5);
  assert.deepEqual(await frameCounts(), again, 'idle again after the key');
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
  const litCells = () => {
    let count = 0;
    for (let row = 0; row < 10; ++row) {
      for (let column = 0; column < 80; ++column) count += arblexPage.canvasColours(row, column).some((c) => c !== 0);
    }
    return count;
  };
  await waitFor(`(${litCells})() > 40`, 'the closing screen on the canvas');
  // The monitor still scans it out: the cursor under the closing screen blinks,
  // each look drawn once (a frame asked for only when the blink changes it).
  const blink = await screen(() => new Promise((done) => {
    const { row, column } = arblexPage.cursor();
    const seen = new Set();
    const firstFrame = arblexPage.stats.animationFrames;
    const firstDraw = arblexPage.stats.frames;
    const look = () => {
      const pixels = arblexPage.cellPixels(row, column);
      seen.add(`${pixels[13 * 9 + 4]},${pixels[14 * 9 + 4]},${pixels[12 * 9 + 4]}`);
      const drawn = arblexPage.stats.frames - firstDraw;
      if (drawn < 3) requestAnimationFrame(look);
      else done({ looks: [...seen].sort(), drawn, frames: arblexPage.stats.animationFrames - firstFrame });
    };
    look();
  }));
  assert.deepEqual(blink.looks, ['0,0,0', `${lightGrey},${lightGrey},0`], 'the cursor blinks on lines 13 and 14');
  assert.ok(blink.frames <= blink.drawn + 1, `after the end, a frame only for each blink (${blink.frames} for ${blink.drawn})`);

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

  step('embedded in a frame of another page');
  const host = await chrome.browser.newPage();
  const hostErrors = watchErrors(host);
  await host.setContent(`<iframe src="${server.url}" width="640" height="260" style="border:0"></iframe>`);
  const embedded = await (await host.$('iframe')).contentFrame();
  const framed = (fn, ...args) => embedded.evaluate(fn, ...args);
  await waitForQuestion(embedded);
  await embedded.focus('#screen');
  await host.keyboard.press('n');
  await waitForMenu(embedded);
  const inFrame = await framed(checkCanvas);
  assertCanvas(inFrame, 'in a frame');
  assert.ok(inFrame.layout.x > 0, 'a wide frame has bars left and right');
  assertPicture(await framed(comparePicture, glyphs), 'the menu in a frame');
  assert.deepEqual(hostErrors, [], 'no console errors in a frame');
  await host.close();

  step('arblex.js missing or broken: the page says so');
  for (const [name, body, says] of [['missing', null, 'arblex.js could not be loaded'],
                                    ['cut short', 'var Module = {', 'arblex.js could not be run'],
                                    ['failing', 'throw new Error("broken");', 'arblex.js could not be run']]) {
    const broken = await serveFolder(site, { '/arblex.js': body });
    const shown = await chrome.browser.newPage();
    await shown.goto(broken.url);
    await shown.waitForFunction(() => arblexPage.state === 'failed', { timeout: 10000 });
    const notice = await shown.$eval('#notice', (n) => ({ text: n.textContent, visible: n.checkVisibility() }));
    assert.ok(notice.visible && notice.text.startsWith(`ARBLEX could not start: ${says}`),
              `${name}: ${JSON.stringify(notice)}`);
    await shown.close();
    broken.close();
  }

  step('opened from a file share, without a server');
  const fromFile = await chrome.browser.newPage();
  const fileErrors = watchErrors(fromFile);
  await fromFile.goto(pathToFileURL(join(resolve(site), 'index.html')).href);
  await waitForQuestion(fromFile);
  assert.deepEqual(fileErrors, [], 'no console errors from a file');
});
