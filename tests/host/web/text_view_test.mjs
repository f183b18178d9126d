// The screen as text beside the picture, in headless Chromium: on a phone
// upright and on its side (device scale 2) the text view shows the rows the
// viewer shows, as arblex-content gives them, at every step of a scroll
// through article 9, in the device's font at 16 CSS px or more, and the page
// may be zoomed; the accessibility tree has the prose as text, the art as its
// description and named buttons, and a scroll announces the new row; on a
// wide screen the view is hidden until asked (a button reached by Tab and
// worked by Enter and Space, or ?text) and is there for assistive technology
// all the same. Prints the picture's cell and the text's size at four widths.
// Usage: node text_view_test.mjs SITE_FOLDER NATIVE_BUILD_FOLDER (77: cannot run here).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { prerequisites, runChecks, settle, waitForMenu, waitForQuestion, watchErrors } from './browser.mjs';

const [site, nativeBuild] = process.argv.slice(2);
const content = join(nativeBuild ?? '', 'arblex-content');
const { chromium, puppeteer } = await prerequisites(
  [[join(site ?? '', 'arblex.js'), 'make web'], [content, 'make build']]);

const article = 9;
const windowRows = 22;
const firstWindowRow = 3;
const step = (name) => console.log(`- ${name}`);
const guard = { timeout: 10000 };
const phoneUpright = { width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const phoneOnItsSide = { ...phoneUpright, width: 667, height: 375 };

// The article's rows as arblex-content shows them, without their colours.
const articleRows = execFileSync(content, ['show', String(article)], { encoding: 'utf8' })
  .replace(/\x1b\[[0-9;]*m/g, '').split('\n').slice(0, -1).map((row) => row.replace(/[ \u00a0]+$/, ''));
// Its title as the menu lists it.
const articleTitle = execFileSync(content, ['list'], { encoding: 'utf8' }).split('\n')
  .map((line) => line.match(/^(\d+)\s+(.*?)\s+\d+\s+\d+\s+\d+\s+\d+$/)).find((m) => m && Number(m[1]) === article)[2];
const drawing = /[\u2591\u2592\u2593\u2588\u2584\u258c\u2590\u2580\u25a0]/;
// A row any reader would call prose: many letters, no blocks or shades.
const prose = (row) => !drawing.test(row) && (row.match(/[A-Za-z]/g) ?? []).length >= 20;

// Runs in the page: the view's rows, the art runs, the font and the live region.
const readView = () => {
  const view = document.getElementById('text-view');
  const row = view.querySelector('.row');
  return {
    rows: Object.fromEntries([...view.querySelectorAll('.row')].map((r) => [r.dataset.row, r.textContent])),
    art: [...view.querySelectorAll('.art')].map((a) => ({ first: Number(a.dataset.first), last: Number(a.dataset.last),
                                                          text: a.textContent })),
    heading: document.getElementById('text-heading').textContent,
    meter: document.getElementById('text-meter').textContent,
    live: document.getElementById('text-live').textContent,
    font: parseFloat(getComputedStyle(row ?? view).fontSize),
    shown: view.getBoundingClientRect().width > 1 && view.checkVisibility(),
    programRows: Array.from({ length: 25 }, (_, r) => arblexPage.rowText(r)),
  };
};

// Each window row of the view against the article's rows from `offset`: the
// same text, or inside a run of art; prose is never taken for art.
function checkRows(view, offset, where) {
  for (let r = firstWindowRow; r < firstWindowRow + windowRows; ++r) {
    const want = articleRows[offset + r - firstWindowRow];
    assert.equal(view.programRows[r], want, `${where}: the program shows row ${offset + r - firstWindowRow}`);
    const covered = view.art.some((a) => a.first <= r && r <= a.last);
    if (r in view.rows) assert.equal(view.rows[r], want, `${where}, screen row ${r}`);
    else if (covered) assert.ok(!prose(want), `${where}, screen row ${r} is prose, not art: ${want}`);
    else assert.ok(want.trim() === '' || !/[A-Za-z0-9]/.test(want), `${where}, screen row ${r} missing: ${want}`);
  }
}

async function openArticle(page) {
  await waitForQuestion(page);
  await page.keyboard.press('n');
  await waitForMenu(page);
  for (let i = 0; i < article; ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction((title) => document.getElementById('text-heading').textContent === title, guard,
                             articleTitle);
}

// The picture's cell and the text's size in CSS pixels, for the note.
const measure = () => {
  const canvas = document.getElementById('screen');
  const cell = (arblexPage.layout.width * (canvas.getBoundingClientRect().width / canvas.width)) / 80;
  const view = document.getElementById('text-view');
  return { cell: cell.toFixed(2), font: getComputedStyle(view).fontSize, shown: view.getBoundingClientRect().width > 1 };
};

await runChecks(puppeteer, chromium, site, async (chrome, server) => {
  const browser = chrome.browser;
  const rowsWithText = articleRows.length - windowRows + 1;

  for (const [name, viewport] of [['upright', phoneUpright], ['on its side', phoneOnItsSide]]) {
    step(`a phone ${name}: the text view follows every step of a scroll through article ${article}`);
    const page = await browser.newPage();
    const errors = watchErrors(page);
    await page.setViewport(viewport);
    await page.goto(server.url);
    assert.doesNotMatch(await page.$eval('meta[name=viewport]', (m) => m.content), /user-scalable=no|maximum-scale/,
                        'the page may be zoomed');
    await openArticle(page);
    let textRows = 0;
    for (let offset = 0; offset < rowsWithText; ++offset) {
      if (offset > 0) {
        await page.keyboard.press('ArrowDown');
        await settle(page);
      }
      const view = await page.evaluate(readView);
      assert.ok(view.shown, 'shown on a narrow screen');
      assert.ok(view.font >= 16, `the text is ${view.font} px`);
      checkRows(view, offset, `${name}, offset ${offset}`);
      textRows += Object.keys(view.rows).length;
    }
    assert.ok(textRows > rowsWithText * 5, `${textRows} rows read as text over the scroll`);
    assert.deepEqual(errors, [], 'no console errors');
    await page.close();
  }

  step('the accessibility tree: a heading, the meter, prose as text, art as its description, named buttons');
  const reader = await browser.newPage();
  await reader.setViewport(phoneUpright);
  await reader.goto(server.url);
  await openArticle(reader);
  const description = await reader.evaluate((n) => arblexPage.artDescription(n), article);
  assert.notEqual(description, 'art');
  const texts = [];
  const buttons = [];
  const walk = (node, inView) => {
    const here = inView || (node.role === 'region' && node.name === 'ARBLEX screen text');
    if (here && node.name) texts.push([node.role, node.name]);
    if (node.role === 'button') buttons.push(node.name);
    for (const child of node.children ?? []) walk(child, here);
  };
  walk(await reader.accessibility.snapshot(), false);
  assert.ok(texts.some(([role, text]) => role === 'heading' && text === articleTitle), 'the title');
  assert.ok(texts.some(([, text]) => /^Done-O-Meter \d+%$/.test(text)), 'the meter as text');
  assert.ok(texts.some(([, text]) => text === `art: ${description}`), 'the art as its description');
  assert.ok(!texts.some(([, text]) => drawing.test(text)), 'no block or shade read out');
  assert.ok(buttons.length >= 6 && buttons.every((b) => b.trim().length > 1), `named buttons: ${buttons.join(', ')}`);
  for (const what of ['up', 'down', 'page up', 'page down', 'open', 'back']) {
    assert.ok(buttons.some((b) => b.startsWith(what)), `a button says "${what}"`);
  }
  // Down the article, one row at a time: each scroll says the row it brought
  // in at the bottom, once it is prose.
  let before = await reader.evaluate(readView);
  let after = before;
  for (let i = 0; i < 60 && !prose(after.programRows[24]); ++i) {
    before = after;
    await reader.keyboard.press('ArrowDown');
    await settle(reader);
    after = await reader.evaluate(readView);
  }
  assert.ok(prose(after.programRows[24]), 'prose came in at the bottom');
  assert.notEqual(after.live, before.live, 'a scroll is announced');
  assert.equal(after.live, after.programRows[24].trim(), 'the announcement is the row the scroll brought in');
  const proseRow = after.programRows[24].trim();
  const tree = JSON.stringify(await reader.accessibility.snapshot());
  assert.ok(tree.includes(JSON.stringify(proseRow).slice(1, -1)), 'prose in the tree as text');
  await reader.close();

  step('a wide screen: hidden until asked, there for assistive technology; Tab, Enter and Space work the button');
  const desk = await browser.newPage();
  await desk.setViewport({ width: 1280, height: 800 });
  await desk.goto(server.url);
  await waitForQuestion(desk);
  await desk.keyboard.press('n');
  await waitForMenu(desk);
  let view = await desk.evaluate(readView);
  assert.equal(view.shown, false, 'not shown on a wide screen');
  const menuTree = JSON.stringify(await desk.accessibility.snapshot());
  assert.ok(menuTree.includes('How we actually score ansis'), 'the menu\'s titles in the tree all the same');
  let reached = false;
  for (let i = 0; i < 12 && !reached; ++i) {
    await desk.keyboard.press('Tab');
    reached = await desk.evaluate(() => document.activeElement?.id === 'text-toggle');
  }
  assert.ok(reached, 'Tab reaches the text button');
  await desk.keyboard.press('Enter');
  view = await desk.evaluate(readView);
  assert.equal(view.shown, true, 'Enter shows the text');
  assert.equal(await desk.evaluate(() => arblexPage.scene()), 'menu', 'Enter on the button is not the program\'s');
  await desk.keyboard.press('Space');
  assert.equal((await desk.evaluate(readView)).shown, false, 'Space hides it again');
  await desk.close();
  const asked = await browser.newPage();
  await asked.setViewport({ width: 1280, height: 800 });
  await asked.goto(`${server.url}?text`);
  await waitForQuestion(asked);
  assert.equal((await asked.evaluate(readView)).shown, true, '?text shows it');
  await asked.close();

  step('the picture\'s cell and the text\'s size');
  for (const [width, height, touch] of [[375, 667, true], [667, 375, true], [768, 1024, true], [1280, 800, false]]) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: touch, hasTouch: touch });
    await page.goto(server.url);
    await waitForQuestion(page);
    await page.waitForFunction(() => arblexPage.layout !== null, guard);  // the canvas laid out
    const m = await page.evaluate(measure);
    console.log(`  ${width}x${height}: cell ${m.cell} CSS px wide, text ${m.font}${m.shown ? '' : ' (hidden until asked)'}`);
    await page.close();
  }
});
