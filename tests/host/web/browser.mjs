// What the page tests share: a static server on 127.0.0.1 for the built
// page, and the system's headless Chromium driven by puppeteer-core.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

export const skipCode = 77;

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
};

// The page needs no server code and no special headers: plain files will do.
// overrides: path -> body served in its place, or null for a file that is not there.
export function serveFolder(root, overrides = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path in overrides) {
      if (overrides[path] === null) response.writeHead(404).end();
      else response.writeHead(200, { 'Content-Type': contentTypes[extname(path)] }).end(overrides[path]);
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(normalize(root))) {
      response.writeHead(403).end();
      return;
    }
    let body;
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      body = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] || 'application/octet-stream' });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// What a page test needs before it starts: the system's Chromium, the built
// files (each with the command that builds it) and the locked puppeteer-core.
// Exits with skipCode, saying why, where the first two are missing.
export async function prerequisites(files) {
  const chromium = findChromium();
  if (!chromium) {
    console.log('SKIP: no chromium on PATH (apt-get install chromium)');
    process.exit(skipCode);
  }
  for (const [file, how] of files) {
    if (!existsSync(file)) {
      console.log(`SKIP: ${file} is not built (${how})`);
      process.exit(skipCode);
    }
  }
  const { default: puppeteer } = await import('puppeteer-core').catch(() => {
    console.error("puppeteer-core is missing: run 'npm ci' in tests/host/web (make test does)");
    process.exit(1);
  });
  return { chromium, puppeteer };
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// A fresh profile each run, no network of its own, sandboxed unless root.
export async function launchChromium(puppeteer, executablePath) {
  const profile = mkdtempSync(join(tmpdir(), 'arblex-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir: profile });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Serves the site, starts Chromium and runs the checks on them; the browser
// and the server are closed however the checks end, and the process exits 1
// when one threw.
export async function runChecks(puppeteer, chromium, site, checks, cleanup = () => {}) {
  const server = await serveFolder(site);
  const chrome = await launchChromium(puppeteer, chromium);
  let failed = false;
  try {
    await checks(chrome, server);
  } catch (error) {
    failed = true;
    console.error(error);
  } finally {
    await chrome.close();
    server.close();
    cleanup();
  }
  process.exit(failed ? 1 : 0);
}

// Console errors and uncaught exceptions of a page, gathered for the end.
export function watchErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  return errors;
}

// Runs in the page: every DAC state the program left when it stopped to wait
// (the first `limit`), with the retrace it was seen in, into window.dacChanges.
// The DAC changes only while the program runs, so no state is missed however
// busy the machine is.
export function watchDac(limit) {
  const changes = [];
  const last = new Uint8Array(arblexPage.memory.dac);
  window.dacChanges = changes;
  arblexPage.watch(() => {
    const dac = arblexPage.memory.dac;
    if (changes.length >= limit || dac.every((b, i) => b === last[i])) return;
    last.set(dac);
    changes.push({ at: performance.now(), retrace: Module._arblex_retrace(), dac: [...dac] });
  });
}

// Waits in a page (or a frame) for the start-up question, then for the menu
// once it has faded in.
export function waitForQuestion(frame, timeout = 10000) {
  return frame.waitForFunction(() => window.arblexPage?.state === 'running' &&
    arblexPage.rowText(4).endsWith('handle it?'), { timeout, polling: 'raf' });
}
export function waitForMenu(frame) {
  return frame.waitForFunction(() => arblexPage.rowText(15).includes('How we actually score ansis') &&
    arblexPage.cell(15, 25).foreground === 0xffffff, { timeout: 10000, polling: 'raf' });
}

// Waits until the program has taken every key sent and then waited `count`
// more times: each key's screen is in its memory by then.
export async function settle(frame, count = 2) {
  await frame.waitForFunction(() => !arblexPage.keysWaiting(), { timeout: 10000 });
  const base = (await frame.evaluate(() => arblexPage.waitStats().deadlinesMet)) + count;
  await frame.waitForFunction((at) => arblexPage.waitStats().deadlinesMet >= at, { timeout: 10000 }, base);
}

// The text memory, for comparing two ways of getting to a screen.
export const textOf = (frame) => frame.evaluate(() => Array.from(arblexPage.memory.text).join(','));
