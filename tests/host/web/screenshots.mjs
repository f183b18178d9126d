// The page as a reader sees it, for the README: a phone upright at the menu,
// a phone on its side in an article, a laptop's window in an article with the
// F1 panel open. Writes OUT_FOLDER/page-WIDTHxHEIGHT.png.
// Usage: node screenshots.mjs SITE_FOLDER OUT_FOLDER (77: cannot run here)
import { join } from 'node:path';

import { launchChromium, prerequisites, serveFolder, settle, waitForMenu, waitForQuestion } from './browser.mjs';

const [site, out] = process.argv.slice(2);
const { chromium, puppeteer } = await prerequisites([[join(site ?? '', 'arblex.js'), 'make web']]);
const server = await serveFolder(site);
const chrome = await launchChromium(puppeteer, chromium);
const views = [
  { width: 375, height: 667, touch: true, keys: [] },
  { width: 667, height: 375, touch: true, keys: ['Enter'] },
  { width: 1280, height: 800, touch: false, keys: ['ArrowDown', 'Enter', 'F1'] },
];
try {
  for (const view of views) {
    const page = await chrome.browser.newPage();
    await page.setViewport({ width: view.width, height: view.height, deviceScaleFactor: 1,
                             isMobile: view.touch, hasTouch: view.touch });
    await page.goto(server.url);
    await waitForQuestion(page);
    await page.keyboard.press('n');
    await waitForMenu(page);
    for (const key of view.keys) await page.keyboard.press(key);
    await settle(page, 4);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const file = join(out, `page-${view.width}x${view.height}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
} finally {
  await chrome.close();
  server.close();
}
