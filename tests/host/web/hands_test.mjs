// The page by hand in headless Chromium: on a phone (touch emulation) the
// touch bar answers the question, a tap on the question does not, a tap on a
// title opens it, a swipe scrolls by whole lines and a flick keeps going, the
// Esc button goes back; with a mouse the wheel, a click on a title, the right
// and back buttons; the hint line follows the screen; F1's panel stays off
// the picture; M does nothing after a no. Each gesture is checked against the
// same screen reached by keys in a second page.
// Usage: node hands_test.mjs SITE_FOLDER (77: cannot run here).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { prerequisites, runChecks, settle, textOf, waitForMenu, waitForQuestion, watchErrors }
  from './browser.mjs';

const [site, nativeBuild] = process.argv.slice(2);
const windowLegend = join(nativeBuild ?? '', 'arblex-window-legend');
const { chromium, puppeteer } = await prerequisites([[join(site ?? '', 'arblex.js'), 'make web'],
                                                     [windowLegend, 'make build']]);

const phone = { width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const hints = {
  question: 'y music, n silence',
  menu: '\u2191\u2193 pick \u00b7 Enter read \u00b7 Esc leave the issue',
  viewer: '\u2191\u2193 line \u00b7 PgUp PgDn page \u00b7 Esc back to the menu',
  closing: 'the end: reload to read again',
};
// The menu line drawn highlighted (bright white), 0-3; -1 when none is.
const highlighted = (frame) => frame.evaluate(() => {
  for (let line = 0; line < 4; ++line) if (arblexPage.cell(15 + line, 25).attribute === 0x0f) return line;
  return -1;
});
const step = (name) => console.log(`- ${name}`);
const guard = { timeout: 10000 };

// Where cell (row, column) of the picture is on the page, in CSS pixels.
const cellCentre = (frame, row, column) => frame.evaluate((r, c) => {
  const canvas = document.getElementById('screen');
  const rect = canvas.getBoundingClientRect();
  const l = arblexPage.layout;
  const ratio = canvas.width / rect.width;
  return { x: rect.left + (l.x + ((c * 9 + 4.5) * l.width) / 720) / ratio,
           y: rect.top + (l.y + ((r * 16 + 8) * l.height) / 400) / ratio };
}, row, column);
const linePixels = (frame) => frame.evaluate(() => {
  const canvas = document.getElementById('screen');
  return (16 * arblexPage.layout.height) / 400 / (canvas.width / canvas.getBoundingClientRect().width);
});
const hintOf = (frame) => frame.$eval('#hint', (h) => h.textContent);
const sceneOf = (frame) => frame.evaluate(() => arblexPage.scene());

// The screens a reader with a keyboard sees: 'n', then each list of keys in
// turn, the text memory after each. Taken in a page of its own while it is in
// front, before the gestures, so that its timers run at full pace.
async function byKeys(browser, url, steps) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForQuestion(page);
  await page.keyboard.press('n');
  await waitForMenu(page);
  const texts = [];
  for (const keys of steps) {
    for (const key of keys) await page.keyboard.press(key);
    await settle(page);
    texts.push(await textOf(page));
  }
  await page.close();
  return texts;
}
// Waits until the page shows what the keys gave.
async function sameAs(frame, want, what) {
  await frame.waitForFunction((text) => Array.from(arblexPage.memory.text).join(',') === text, guard, want)
    .catch(() => { throw new Error(`${what}: not the screen the keys give`); });
}

await runChecks(puppeteer, chromium, site, async (chrome, server) => {
  const browser = chrome.browser;
  const down = (n) => Array(n).fill('ArrowDown');
  const [secondOpen, fiveDown, eightDown] = await byKeys(browser, server.url, [['ArrowDown', 'Enter'], down(5), down(3)]);
  const [thirdOpen, threeDown] = await byKeys(browser, server.url, [['ArrowDown', 'ArrowDown', 'Enter'], down(3)]);

  step('a phone upright: the touch bar, the picture across the width, no scrolling');
  const touch = await browser.newPage();
  const errors = watchErrors(touch);
  await touch.setViewport(phone);
  await touch.goto(server.url);
  await waitForQuestion(touch);
  const bar = await touch.$$eval('#keys button[data-key]', (buttons) => buttons.map((b) => {
    const r = b.getBoundingClientRect();
    return { key: b.dataset.key, visible: b.checkVisibility(), width: r.width, height: r.height };
  }));
  assert.deepEqual(bar.map((b) => b.key), ['y', 'n', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Enter', 'Escape']);
  for (const b of bar) {
    assert.ok(b.visible, `${b.key} shows at the question`);
    assert.ok(b.width >= 44 && b.height >= 44, `${b.key} is ${b.width}x${b.height}`);
  }
  assert.equal(await hintOf(touch), hints.question);
  const fit = await touch.evaluate(() => ({
    canvas: document.getElementById('screen').width, picture: arblexPage.layout.width,
    scroll: document.scrollingElement.scrollHeight - innerHeight,
    turn: document.getElementById('turn').checkVisibility(),
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  assert.equal(fit.picture, fit.canvas, 'the picture takes the width');
  assert.ok(fit.scroll <= 0, 'the page does not scroll');
  assert.ok(!fit.turn, 'the screen\'s text under the picture, in place of the line that says to turn the phone');
  assert.doesNotMatch(fit.viewport, /user-scalable=no|maximum-scale/, 'the reader may zoom');

  step('a tap on the question does not answer it; the n button does');
  const middle = await cellCentre(touch, 4, 40);
  await touch.touchscreen.tap(middle.x, middle.y);
  await settle(touch, 3);
  assert.equal(await sceneOf(touch), 'question');
  assert.ok((await touch.evaluate(() => arblexPage.rowText(4))).endsWith('handle it?'));
  await touch.tap('[data-key="n"]');
  await touch.waitForFunction(() => arblexPage.rowText(4).endsWith('No, they will all laugh at you!'), guard);
  await waitForMenu(touch);
  assert.equal(await hintOf(touch), hints.menu);
  assert.deepEqual(await touch.$$eval('[data-key="y"], [data-key="n"]', (b) => b.map((e) => e.checkVisibility())),
                   [false, false], 'y and n only while the question waits');

  step('a tap on the second title opens it, as Down, Enter do');
  const second = await cellCentre(touch, 16, 30);
  await touch.touchscreen.tap(second.x, second.y);
  await sameAs(touch, secondOpen, 'the tapped title');
  assert.equal(await hintOf(touch), hints.viewer);

  step('a swipe scrolls a line per 16 picture pixels, following the finger');
  // Touches carry the times they happened at, so a busy machine cannot turn a
  // held finger into a flick or a flick into a stop.
  const cdp = await touch.createCDPSession();
  const origin = Date.now() / 1000;
  const finger = (type, x, y, ms) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }], timestamp: origin + ms / 1000 });
  const line = await linePixels(touch);
  const start = await cellCentre(touch, 14, 40);
  await finger('touchStart', start.x, start.y, 0);
  for (let i = 1; i <= 10; ++i) await finger('touchMove', start.x, start.y - (i * 5 * line) / 10, i * 20);
  await sameAs(touch, fiveDown, 'five lines swiped');
  // Held still for a while before letting go: no flick.
  await finger('touchEnd', 0, 0, 10 * 20 + 300);
  await settle(touch, 3);
  await sameAs(touch, fiveDown, 'five lines swiped, let go');

  step('a flick goes on after the finger has left, slowing down');
  await finger('touchStart', start.x, start.y, 1000);
  for (let i = 1; i <= 3; ++i) await finger('touchMove', start.x, start.y - i * line, 1000 + i * 16);
  await finger('touchEnd', 0, 0, 1000 + 4 * 16);
  await touch.waitForFunction(() => arblexPage.flicks.trace.length > 0 && arblexPage.flicks.frame === 0, guard);
  const trace = await touch.evaluate(() => arblexPage.flicks.trace);
  const flicked = trace[trace.length - 1].lines;
  assert.ok(flicked >= 2, `the flick went on for ${flicked} lines`);
  const halves = [trace.filter((t) => t.t < trace[trace.length - 1].t / 2), trace];
  const firstHalf = halves[0].length ? halves[0][halves[0].length - 1].lines : 0;
  assert.ok(firstHalf >= flicked - firstHalf, `slowing: ${firstHalf} lines in the first half, ${flicked} in all`);
  await settle(touch);
  assert.notEqual(await textOf(touch), eightDown, 'the article moved on past where the finger left it');

  step('the Esc button goes back to the menu');
  await touch.tap('[data-key="Escape"]');
  await touch.waitForFunction(() => arblexPage.scene() === 'menu', guard);
  assert.equal(await hintOf(touch), hints.menu);
  assert.deepEqual(errors, [], 'no console errors');

  step('a phone on its side: the picture takes the height, the keys beside it');
  await touch.setViewport({ ...phone, width: 667, height: 375 });
  await touch.waitForFunction(() => document.getElementById('screen').height === arblexPage.layout.height, guard);
  assert.ok(await touch.evaluate(() => document.scrollingElement.scrollHeight <= innerHeight), 'no scrolling');
  assert.equal(await touch.evaluate(() => document.getElementById('turn').checkVisibility()), false);
  await touch.close();

  step('with a mouse: F1 answers the question no; the hint follows; M does nothing after a no');
  const mouse = await browser.newPage();
  const mouseErrors = watchErrors(mouse);
  await mouse.setViewport({ width: 1280, height: 800 });
  await mouse.goto(server.url);
  await waitForQuestion(mouse);
  assert.equal(await mouse.evaluate(() => document.getElementById('keys').checkVisibility()), false,
               'no touch bar without touch');
  await mouse.keyboard.press('F1');
  await mouse.waitForFunction(() => arblexPage.rowText(4).endsWith('No, they will all laugh at you!'), guard);
  await waitForMenu(mouse);
  assert.equal(await mouse.evaluate(() => document.getElementById('help').hidden), true, 'F1 answered, no panel');
  assert.equal(await hintOf(mouse), hints.menu);
  const before = await textOf(mouse);
  await mouse.keyboard.press('m');
  await settle(mouse);
  assert.deepEqual(await mouse.evaluate(() => [arblexPage.muted, document.getElementById('speaker').hidden]),
                   [false, true], 'no music, nothing to mute');
  assert.equal(await textOf(mouse), before, 'M is the page\'s, not the program\'s');

  step('F1 shows the panel beside the picture, F1 hides it');
  await mouse.keyboard.press('F1');
  // The picture is laid out again where the panel took room from the screen.
  await mouse.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    return canvas.width === Math.round(canvas.clientWidth * devicePixelRatio) &&
           canvas.height === Math.round(canvas.clientHeight * devicePixelRatio);
  }, guard);
  const panel = await mouse.evaluate(() => {
    const canvas = document.getElementById('screen');
    const c = canvas.getBoundingClientRect();
    const l = arblexPage.layout;
    const ratio = canvas.width / c.width;
    const picture = { left: c.left + l.x / ratio, right: c.left + (l.x + l.width) / ratio,
                      top: c.top + l.y / ratio, bottom: c.top + (l.y + l.height) / ratio };
    const h = document.getElementById('help').getBoundingClientRect();
    return { shown: document.getElementById('help').checkVisibility(), text: document.getElementById('help').textContent,
             overlaps: h.left < picture.right - 0.5 && h.right > picture.left + 0.5 &&
                       h.top < picture.bottom - 0.5 && h.bottom > picture.top + 0.5 };
  });
  assert.ok(panel.shown && panel.text.includes('F1') && panel.text.includes('wheel'), 'the panel lists the keys');
  assert.equal(panel.overlaps, false, 'the panel is off the 80x25 picture');
  await mouse.keyboard.press('F1');
  assert.equal(await mouse.evaluate(() => document.getElementById('help').hidden), true);

  step('the wheel: a notch is one title in the menu, three lines in an article');
  await mouse.mouse.move((await cellCentre(mouse, 12, 40)).x, (await cellCentre(mouse, 12, 40)).y);
  await mouse.mouse.wheel({ deltaY: 100 });
  await mouse.waitForFunction(() => arblexPage.cell(16, 25).attribute === 0x0f, guard);
  await mouse.evaluate(() => document.getElementById('screen').dispatchEvent(
    new WheelEvent('wheel', { deltaY: -3, deltaMode: 1, cancelable: true })));
  await mouse.waitForFunction(() => arblexPage.cell(15, 25).attribute === 0x0f, guard);

  step('a click on the third title opens it, as Down, Down, Enter do');
  const title = await cellCentre(mouse, 17, 30);
  await mouse.mouse.click(title.x, title.y);
  await sameAs(mouse, thirdOpen, 'the clicked title');
  assert.equal(await hintOf(mouse), hints.viewer);
  await mouse.mouse.wheel({ deltaY: 100 });
  await sameAs(mouse, threeDown, 'one wheel notch');

  step('the right button and the back button are Esc');
  const sceneIs = (want, what) => mouse.waitForFunction((w) => arblexPage.scene() === w, guard, want)
    .catch(() => { throw new Error(`${what}: not at the ${want}`); });
  await mouse.mouse.click(title.x, title.y, { button: 'right' });
  await sceneIs('menu', 'right button in the article');
  await mouse.mouse.click(title.x, title.y);
  await sceneIs('viewer', 'click on the title');
  await mouse.mouse.click(title.x, title.y, { button: 'back' });
  await sceneIs('menu', 'back button in the article');
  await mouse.mouse.click(title.x, title.y, { button: 'right' });
  await sceneIs('closing', 'right button in the menu');
  await mouse.waitForFunction(() => arblexPage.state === 'ended', guard);
  assert.equal(await hintOf(mouse), hints.closing);
  assert.deepEqual(mouseErrors, [], 'no console errors');

  step('a swipe in the menu moves the highlight a title a line, as Down does');
  const [menuThreeDown] = await byKeys(browser, server.url, [down(3)]);
  const swiper = await browser.newPage();
  await swiper.setViewport(phone);
  await swiper.goto(server.url);
  await waitForQuestion(swiper);
  await swiper.tap('[data-key="n"]');
  await waitForMenu(swiper);
  const swipeCdp = await swiper.createCDPSession();
  const swipeOrigin = Date.now() / 1000;
  const swipeFinger = (type, x, y, ms) => swipeCdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }], timestamp: swipeOrigin + ms / 1000 });
  const swipeLine = await linePixels(swiper);
  const from = await cellCentre(swiper, 12, 40);
  await swipeFinger('touchStart', from.x, from.y, 0);
  for (let i = 1; i <= 6; ++i) await swipeFinger('touchMove', from.x, from.y - (i * 3 * swipeLine) / 6, i * 20);
  await swipeFinger('touchEnd', 0, 0, 6 * 20 + 300);  // held still first: no flick
  await sameAs(swiper, menuThreeDown, 'three titles swiped');

  step('the ? button and a tap on the hint open the list of keys and gestures');
  await swiper.tap('[data-help]');
  const listed = await swiper.$eval('#help', (h) => ({ shown: h.checkVisibility(), text: h.textContent }));
  assert.ok(listed.shown, 'the ? button opens the list');
  for (const gesture of ['tap', 'swipe', 'wheel']) assert.ok(listed.text.includes(gesture), `the list names ${gesture}`);
  await swiper.tap('#hint');
  assert.equal(await swiper.$eval('#help', (h) => h.hidden), true, 'a tap on the hint closes it');
  await swiper.tap('#hint');
  assert.equal(await swiper.$eval('#help', (h) => h.hidden), false, 'and opens it');
  assert.deepEqual(await swiper.$$eval('#keys button[data-key]', (b) => b.map((e) => [e.firstChild.textContent, e.querySelector('small')?.textContent])),
                   [['music', 'y'], ['silence', 'n'], ['up', '\u2191'], ['down', '\u2193'], ['page up', 'PgUp'],
                    ['page down', 'PgDn'], ['open', 'Enter'], ['back', 'Esc']], 'the keys say what they do, then the PC key');

  step('the page\'s legend is the window\'s, word for word');
  const windowEntries = execFileSync(windowLegend, { encoding: 'utf8' }).trim().split('\n').map((l) => l.split('\t'));
  const pageEntries = await swiper.$$eval('#help dt', (terms) => terms.map((t) => [t.textContent, t.nextElementSibling.textContent]));
  const shared = pageEntries.filter(([keys]) => windowEntries.some(([k]) => k === keys));
  assert.ok(shared.length >= 10, `${shared.length} entries in both`);
  assert.deepEqual(pageEntries.slice(0, shared.length), windowEntries.slice(0, shared.length),
                   'the reader\'s keys and gestures, in the same words and order');
  await swiper.close();

  step('the wheel: each notch a step of its own, the fraction dropped on a turn back and at a new screen');
  const wheeler = await browser.newPage();
  await wheeler.setViewport({ width: 1280, height: 800 });
  await wheeler.goto(server.url);
  await waitForQuestion(wheeler);
  const answerButtons = await wheeler.$$eval('#answer button', (b) => b.map((e) => [e.textContent, e.checkVisibility()]));
  assert.deepEqual(answerButtons, [['y\u00a0\u00a0music', true], ['n\u00a0\u00a0silence', true]],
                   'a page without touch asks with two buttons');
  await wheeler.click('[data-answer="n"]');
  await waitForMenu(wheeler);
  assert.equal(await wheeler.$eval('#answer', (a) => a.checkVisibility()), false, 'and only until it is answered');
  const onPicture = await cellCentre(wheeler, 12, 40);
  await wheeler.mouse.move(onPicture.x, onPicture.y);
  const wheelBy = (deltaY, ctrlKey = false) => wheeler.evaluate((d, c) => {
    const event = new WheelEvent('wheel', { deltaY: d, ctrlKey: c, cancelable: true, bubbles: true });
    document.getElementById('screen').dispatchEvent(event);
    return event.defaultPrevented;
  }, deltaY, ctrlKey);
  await wheelBy(100);
  await wheeler.waitForFunction(() => arblexPage.cell(16, 25).attribute === 0x0f, guard);
  for (let i = 0; i < 40; ++i) await wheelBy(2);  // a touchpad's small steps: 0.8 of a notch
  await settle(wheeler);
  assert.equal(await highlighted(wheeler), 1, 'small steps short of a notch move nothing');
  await wheelBy(-100);
  await wheeler.waitForFunction(() => arblexPage.cell(15, 25).attribute === 0x0f, guard)
    .catch(() => { throw new Error('one notch back after 40 small steps did not move back'); });
  assert.equal(await wheelBy(100, true), false, 'Ctrl with the wheel is left to the browser');
  await settle(wheeler);
  assert.equal(await highlighted(wheeler), 0, 'and moves nothing');
  for (let i = 0; i < 40; ++i) await wheelBy(2);
  await wheeler.keyboard.press('Enter');
  await wheeler.waitForFunction(() => arblexPage.scene() === 'viewer', guard);
  await settle(wheeler);
  const opened = await textOf(wheeler);
  await wheelBy(30);
  await settle(wheeler);
  assert.equal(await textOf(wheeler), opened, 'the menu\'s fraction does not carry into the article');
  await wheelBy(70);
  await wheeler.waitForFunction((t) => Array.from(arblexPage.memory.text).join(',') !== t, guard, opened);

  step('a pointer over the titles');
  await wheeler.keyboard.press('Escape');
  await wheeler.waitForFunction(() => arblexPage.scene() === 'menu', guard);
  const overTitle = await cellCentre(wheeler, 16, 30);
  await wheeler.mouse.move(overTitle.x, overTitle.y);
  assert.equal(await wheeler.$eval('#screen', (c) => getComputedStyle(c).cursor), 'pointer');
  await wheeler.mouse.move(onPicture.x, onPicture.y - 100);
  assert.equal(await wheeler.$eval('#screen', (c) => getComputedStyle(c).cursor), 'auto');
  await wheeler.close();

  step('the sound is asked for again on the release, and at each later gesture until it runs');
  const resumer = await browser.newPage();
  await resumer.setViewport(phone);
  // A browser that lets sound start only on a later gesture: the context stays
  // suspended until resume() has been asked for three times.
  await resumer.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    window.resumes = [];
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        this.asked = 0;
        super.suspend();
      }
      get state() { return this.asked >= 3 ? super.state : 'suspended'; }
      resume() {
        window.resumes.push(window.event?.type ?? 'none');
        return ++this.asked >= 3 ? super.resume() : Promise.resolve();
      }
    };
  });
  await resumer.goto(server.url);
  await waitForQuestion(resumer);
  await resumer.tap('[data-key="y"]');
  await resumer.waitForFunction(() => arblexPage.audioOpen(), guard);
  let resumes = await resumer.evaluate(() => window.resumes);
  assert.ok(resumes.includes('pointerup') || resumes.includes('touchend'), `asked on the release: ${resumes}`);
  await resumer.tap('[data-key="ArrowDown"]');
  await resumer.tap('[data-key="ArrowUp"]');
  await resumer.waitForFunction(() => arblexPage.audioState() === 'running', guard);
  const asked = (await resumer.evaluate(() => window.resumes)).length;
  await resumer.tap('[data-key="ArrowDown"]');
  resumes = await resumer.evaluate(() => window.resumes);
  assert.equal(resumes.length, asked, 'no more asking once it runs');
  await resumer.close();

  step('a hidden tab is silent, shown it sounds again; a reader\'s mute stays');
  const hider = await browser.newPage();
  await hider.goto(`${server.url}?capture-audio`);
  await waitForQuestion(hider);
  await hider.keyboard.press('y');
  await hider.waitForFunction(() => arblexPage.captured.some((b) => b.some((v) => v !== 0x80)), { timeout: 20000 });
  const hide = (hidden) => hider.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    arblexPage.capturedOutput = [];
    window.pulledFrom = arblexPage.captured.length;
  }, hidden);
  const heard = () => hider.evaluate(() => ({
    output: arblexPage.capturedOutput.some((b) => b.some((v) => v !== 0)),
    music: arblexPage.captured.slice(window.pulledFrom).some((b) => b.some((v) => v !== 0x80)),
  }));
  const buffers = (n) => hider.waitForFunction((k) => arblexPage.capturedOutput.length >= k, { timeout: 20000 }, n);
  await hide(true);
  await buffers(8);
  assert.deepEqual(await heard(), { output: false, music: true }, 'hidden: silent, the music going on');
  await hide(false);
  await buffers(8);
  assert.deepEqual(await heard(), { output: true, music: true }, 'shown: heard again');
  await hider.keyboard.press('m');
  await hide(true);
  await hide(false);
  await buffers(8);
  assert.deepEqual(await heard(), { output: false, music: true }, 'muted by the reader: still muted when shown');
  await hider.close();

  step('?keys shows the touch bar without touch');
  const keysPage = await browser.newPage();
  await keysPage.goto(`${server.url}?keys`);
  await waitForQuestion(keysPage);
  assert.equal(await keysPage.evaluate(() => document.getElementById('keys').checkVisibility()), true);
  await keysPage.close();
});
