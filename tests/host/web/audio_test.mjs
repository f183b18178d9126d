// The page's music and clock in headless Chromium: answering 'y' starts the
// audio, and from the first sound on the samples the page hands to WebAudio
// are arblex-render's stream byte for byte, also where the browser refuses
// 15909 Hz and the page resamples; the fade that follows is 63 steps of the
// DAC, one a retrace; asked for less motion, the page shows each fade's
// first and last step only, the music and the fade's steps unchanged; without
// any audio the reader goes on silently.
// Usage: node audio_test.mjs SITE_FOLDER NATIVE_BUILD_FOLDER (77: cannot run here).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { prerequisites, runChecks, waitForMenu, waitForQuestion, watchDac, watchErrors }
  from './browser.mjs';

const [site, nativeBuild] = process.argv.slice(2);
const render = join(nativeBuild ?? '', 'arblex-render');
const song = join(site ?? '', 'apps/web/arblex.mus');
const { chromium, puppeteer } = await prerequisites(
  [[join(site ?? '', 'arblex.js'), 'make web'], [song, 'make web'], [render, 'make build']]);

const sampleRate = 15909;
const comparedSeconds = 5;
const retraceMs = 1000 / 70;
const silence = 0x80;
const fadeSteps = 63;

// The data chunk of arblex-render's WAV file: unsigned 8-bit mono samples.
function wavSamples(file) {
  const bytes = readFileSync(file);
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString('latin1', at, at + 4) === 'data') return bytes.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file} has no data chunk`);
}

function firstSound(samples) {
  const at = samples.findIndex((s) => s !== silence);
  assert.ok(at >= 0, 'the stream has sound');
  return samples.subarray(at);
}

// How the browser's audio is made to differ, before the page loads.
const refuseOwnRate = () => {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(options) {
      if (options?.sampleRate) throw new DOMException('rate refused', 'NotSupportedError');
      super(options);
    }
  };
};
const noAudio = () => {
  delete window.AudioContext;
  delete window.webkitAudioContext;
};
const cases = [
  { name: 'at 15909 Hz', rate: 15909, measureFades: true },
  { name: 'with less motion asked for', rate: 15909, measureFades: true, reducedMotion: true },
  { name: 'where 15909 Hz is refused', setUp: refuseOwnRate, rate: 'other' },
  { name: 'without audio', setUp: noAudio, rate: null },
];

// The DAC states the page received across the fade out and the fade in:
// 63 steps each (the program waits for a retrace before each), every step one
// level on every colour that still moves. How long they took on this machine,
// in time and in retraces passed, is only told.
async function checkFades(page, palette) {
  await page.waitForFunction((n) => window.dacChanges.length >= n, { timeout: 20000 }, 2 * fadeSteps);
  const changes = await page.evaluate(() => window.dacChanges);
  assert.equal(changes.length, 2 * fadeSteps, 'one DAC state per step');
  let previous = palette;
  changes.forEach((change, i) => {
    const out = i < fadeSteps;
    // The fade out leaves entry 0 alone; the fade in raises every byte below the palette.
    const want = previous.map((b, at) => (out ? (at >= 3 && b > 0 ? b - 1 : b) : b < palette[at] ? b + 1 : b));
    assert.deepEqual(change.dac, want, `fade ${out ? 'out' : 'in'}, step ${(i % fadeSteps) + 1}`);
    previous = change.dac;
  });
  assert.ok(changes[fadeSteps - 1].dac.every((b) => b === 0), 'the fade out ends black');
  assert.deepEqual(changes[2 * fadeSteps - 1].dac, palette, 'the fade in ends at the palette');
  const span = (from, to) => changes[to].at - changes[from].at;
  const retraces = (from, to) => changes[to].retrace - changes[from].retrace;
  return `fade out ${span(0, fadeSteps - 1).toFixed(1)} ms over ${retraces(0, fadeSteps - 1)} retraces, ` +
         `in ${span(fadeSteps, 2 * fadeSteps - 1).toFixed(1)} ms over ${retraces(fadeSteps, 2 * fadeSteps - 1)} ` +
         `(62 at ${(62 * retraceMs).toFixed(1)} ms on an idle machine); `;
}

// M silences the output while the program goes on: the song keeps its place,
// so the stream stays arblex-render's across the muted stretch.
async function checkMute(page) {
  await page.keyboard.press('m');
  assert.deepEqual(await page.$eval('#speaker', (b) => [b.checkVisibility(), b.getAttribute('aria-pressed')]),
                   [true, 'true'], 'the speaker button shows the sound off');
  const from = await page.evaluate(() => {
    arblexPage.capturedOutput = [];
    return arblexPage.captured.length;
  });
  await page.waitForFunction(() => arblexPage.capturedOutput.length >= 8, { timeout: 20000 });
  const muted = await page.evaluate((at) => {
    const out = arblexPage.capturedOutput.splice(0);
    const pulled = arblexPage.captured.slice(at);
    return { silent: out.every((b) => b.every((v) => v === 0)), sounding: pulled.some((b) => b.some((v) => v !== 0x80)) };
  }, from);
  assert.deepEqual(muted, { silent: true, sounding: true }, 'muted: silent output, the music still running');
  await page.click('#speaker');
  assert.equal(await page.evaluate(() => arblexPage.muted), false, 'the speaker button turns the sound on');
  await page.waitForFunction(() => arblexPage.capturedOutput.some((b) => b.some((v) => v !== 0)), { timeout: 20000 });
  await page.evaluate(() => { arblexPage.capturedOutput = null; });
}

async function checkStream(page, expected) {
  await page.waitForFunction((want) => {
    let total = 0;
    let sounding = false;
    for (const b of arblexPage.captured) {
      for (let i = 0; i < b.length && !sounding; ++i) sounding = b[i] !== 0x80;
      if (sounding) total += b.length;
    }
    return total >= want + 2048;
  }, { timeout: 20000, polling: 500 }, expected.length);
  const captured = await page.evaluate(() => {
    let bytes = '';
    for (const b of arblexPage.captured) bytes += String.fromCharCode(...b);
    return btoa(bytes);
  });
  const played = firstSound(new Uint8Array(Buffer.from(captured, 'base64'))).subarray(0, expected.length);
  const differs = played.findIndex((s, i) => s !== expected[i]);
  assert.equal(differs, -1, `the page's stream differs from arblex-render's at sample ${differs}`);
}

async function runCase(browser, url, test, expected) {
  console.log(`- ${test.name}`);
  const page = await browser.newPage();
  const errors = watchErrors(page);
  if (test.setUp) await page.evaluateOnNewDocument(test.setUp);
  if (test.reducedMotion) await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(`${url}?capture-audio`);
  await waitForQuestion(page);
  const palette = await page.evaluate(() => [...arblexPage.memory.dac]);
  await page.evaluate(watchDac, 2 * fadeSteps);
  await page.keyboard.press('y');
  await page.waitForFunction(() => arblexPage.rowText(4).endsWith('handle it? Yeah'), { timeout: 5000 });
  const fades = test.measureFades ? await checkFades(page, palette) : '';
  if (test.measureFades) {
    // The program ran every step of both fades (checkFades); the page showed
    // each fade's first step while it ran and its last once it had ended.
    const shown = await page.evaluate(() => arblexPage.stats.fadePresents);
    if (test.reducedMotion) assert.ok(shown <= 2, `${shown} pictures shown while the two fades ran`);
    else assert.ok(shown > 2, `${shown} pictures shown while the two fades ran`);
    console.log(`  ${shown} pictures shown while the two fades ran`);
  }
  if (test.measureFades && !test.reducedMotion) await checkMute(page);
  if (test.rate === null) {
    // The reader goes on: the menu fades in, and nothing was handed to WebAudio.
    await waitForMenu(page);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => arblexPage.cell(16, 25).foreground === 0xffffff, { timeout: 5000 });
    assert.equal(await page.evaluate(() => arblexPage.captured.length), 0);
  } else {
    await checkStream(page, expected);
    const stats = await page.evaluate(() => arblexPage.stats);
    assert.equal(await page.evaluate(() => arblexPage.audioState()), 'running');
    if (test.rate === 'other') assert.notEqual(stats.audioRate, sampleRate, 'the context runs at its own rate');
    else assert.equal(stats.audioRate, test.rate);
    // Pulled at the pace of the music, whatever the rate of the output.
    const pace = stats.pulledSamples / stats.playedSeconds;
    assert.ok(Math.abs(pace - sampleRate) < 2, `${pace.toFixed(2)} samples pulled per second played`);
    console.log(`  ${fades}audio at ${stats.audioRate} Hz: ${stats.audioBuffers} buffers, ` +
                `${(stats.audioMs / stats.audioBuffers).toFixed(3)} ms mean, ` +
                `${stats.audioWorstMs.toFixed(2)} ms worst, ${stats.lateBuffers} late`);
  }
  assert.deepEqual(errors, [], 'no console errors');
  await page.close();
}

const scratch = mkdtempSync(join(tmpdir(), 'arblex-audio-'));
await runChecks(puppeteer, chromium, site, async (chrome, server) => {
  const wav = join(scratch, 'render.wav');
  execFileSync(render, [song, '-o', wav, '--max-seconds', String(comparedSeconds + 2)]);
  const expected = firstSound(wavSamples(wav)).subarray(0, comparedSeconds * sampleRate);
  assert.equal(expected.length, comparedSeconds * sampleRate, 'arblex-render gave enough samples');
  for (const test of cases) await runCase(chrome.browser, server.url, test, expected);
}, () => rmSync(scratch, { recursive: true, force: true }));
