// A kit issue's page in headless Chromium, opened from disk: the generic page
// with the issue's pack beside it shows the kit's start-up lines and menu, and
// a damaged, missing, cut or throwing pack is refused with a message and
// nothing drawn, never the built-in issue in its place.
// Usage: node kit_page_test.mjs GENERIC_PAGE_FOLDER NATIVE_BUILD_FOLDER
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium, prerequisites, waitForQuestion, watchErrors } from '../../host/web/browser.mjs';

const [site, nativeBuild] = process.argv.slice(2);
const kit = join(nativeBuild, 'arblex-kit');
const { chromium, puppeteer } = await prerequisites([
  [join(site, 'arblex.js'), 'make web'],
  [kit, 'cmake --build --preset plain'],
]);

const work = mkdtempSync(join(tmpdir(), 'arblex-kit-page-'));
const issue = join(work, 'issue');
const out = join(work, 'out');
execFileSync(kit, ['new', issue], { stdio: 'ignore' });
// An iCE cell on the menu's last row: a blank on bright blue, attribute 9Fh.
const menu = readFileSync(join(issue, 'screens', 'menu.ans'));
const end = menu.indexOf(0x1a);
writeFileSync(join(issue, 'screens', 'menu.ans'), Buffer.concat([menu.subarray(0, end),
  Buffer.from('\x1b[25;1H\x1b[?33h\x1b[1;5;44m \x1b[0m', 'latin1'), menu.subarray(end)]));
execFileSync(kit, ['build', issue, '-o', out, '--page', site], { stdio: 'ignore' });

const chrome = await launchChromium(puppeteer, chromium);
let failed = false;
try {
  const page = await chrome.browser.newPage();
  const errors = watchErrors(page);
  await page.goto(pathToFileURL(join(out, 'web', 'index.html')).href);
  await waitForQuestion(page);
  assert.equal(await page.title(), 'YOUR MAG');
  assert.equal(await page.evaluate(() => arblexPage.rowText(0)),
    'YOUR MAG for 01/94 (Vol 1, Issue 1) Released February 1st, 1994.');
  assert.equal(await page.evaluate(() => arblexPage.rowText(1)), 'Put together with the ARBLEX kit');
  assert.match(await page.$eval('#credit', (p) => p.textContent), /Art and words by your group/);
  await page.keyboard.press('n');
  await page.waitForFunction(() => arblexPage.rowText(15).includes('How we score the art') &&
    arblexPage.cell(15, 25).foreground === 0xffffff, { timeout: 15000, polling: 'raf' });
  // Bit 7 drawn as a bright background, as on the VGA with blinking off.
  assert.equal(await page.evaluate(() => arblexPage.cell(24, 0).attribute), 0x9f);
  assert.deepEqual(await page.evaluate(() => arblexPage.canvasColours(24, 0)), [0x5555ff]);
  const lines = await page.evaluate(() => [16, 17, 18].map((row) => arblexPage.rowText(row)));
  assert.match(lines[0], /About this issue/);
  assert.match(lines[2], /Placeholder Pack #2 - 01\/05/);
  assert.deepEqual(errors, [], 'no console errors');
  await page.close();

  // Half the pack, still valid base64: a truncated pack.
  const script = readFileSync(join(out, 'web', 'issue-pack.js'), 'utf8');
  const encoded = script.match(/"([A-Za-z0-9+/=]+)"/)[1];
  const half = encoded.slice(0, Math.floor(encoded.length / 8) * 4);
  writeFileSync(join(out, 'web', 'issue-pack.js'), `globalThis.arblexIssuePack = "${half}";\n`);
  const damaged = await chrome.browser.newPage();
  await damaged.goto(pathToFileURL(join(out, 'web', 'index.html')).href);
  await damaged.waitForFunction(() => document.getElementById('credit').textContent.includes('cannot be shown'),
    { timeout: 10000 });
  assert.match(await damaged.$eval('#credit', (p) => p.textContent), /truncated/);
  const shown = await damaged.evaluate(() => [0, 1, 3, 4].map((row) => window.arblexPage?.rowText(row) ?? ''));
  assert.ok(shown.every((row) => !/handle it|YOUR MAG/.test(row)), `nothing drawn: ${shown}`);
  await damaged.close();

  // The page's pack that never arrives: the kit's page says so in place of the
  // screen, and never shows the built-in issue in the maker's place.
  const packCases = [
    ['missing', null],
    ['cut in half, mid-string', script.slice(0, Math.floor(script.length / 2))],
    ['a script that throws', 'throw new Error("no pack here");\n'],
    ['a script that sets something else', 'globalThis.arblexIssuePack = 42;\n'],
  ];
  for (const [name, text] of packCases) {
    const packFile = join(out, 'web', 'issue-pack.js');
    rmSync(packFile, { force: true });
    if (text !== null) writeFileSync(packFile, text);
    const broken = await chrome.browser.newPage();
    await broken.goto(pathToFileURL(join(out, 'web', 'index.html')).href);
    await broken.waitForFunction(() => window.arblexPage?.state === 'failed', { timeout: 10000 });
    const notice = await broken.$eval('#notice', (p) => ({ text: p.textContent, hidden: p.hidden }));
    assert.ok(!notice.hidden, `${name}: the notice shows`);
    assert.match(notice.text, /^ARBLEX could not start: the issue's pack \(issue-pack\.js beside index\.html\) is missing, cut short or broken/, name);
    const rows = await broken.evaluate(() => [0, 1, 3, 4].map((row) => window.arblexPage?.rowText(row) ?? ''));
    assert.ok(rows.every((row) => !/handle it|ARBLEX for 11\/93|YOUR MAG/.test(row)), `${name}: nothing drawn: ${rows}`);
    await broken.close();
  }
  writeFileSync(join(out, 'web', 'issue-pack.js'), script);
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await chrome.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
