// Numbers of the page in headless Chromium (not a test; nothing is asserted):
// load to question, frames during a fade, how the timers kept the retrace
// deadlines, CPU while idle at the menu, audio callback cost and late buffers
// over a minute of reading with music.
// Usage: node measure.mjs SITE_FOLDER [SECONDS_OF_READING] [ANSWER, y or n]
import { join } from 'node:path';

import { launchChromium, prerequisites, serveFolder, waitForMenu, waitForQuestion, watchDac } from './browser.mjs';

const [site, secondsText, answer = 'y'] = process.argv.slice(2);
const readingSeconds = Number(secondsText ?? 60);
const { chromium, puppeteer } = await prerequisites([[join(site ?? '', 'arblex.js'), 'make web']]);
const server = await serveFolder(site);
const chrome = await launchChromium(puppeteer, chromium);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
try {
  const page = await chrome.browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  await page.goto(server.url);
  await waitForQuestion(page, 30000);
  const question = await page.evaluate(() => performance.now());

  await page.evaluate(() => {
    window.rafTimes = [];
    const tick = (t) => { window.rafTimes.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const framesBefore = await page.evaluate(() => arblexPage.stats.frames);
  await page.evaluate(watchDac, 126);
  await page.keyboard.press(answer);
  await waitForMenu(page);
  const fades = await page.evaluate((before) => {
    const t = window.rafTimes;
    return { frames: arblexPage.stats.frames - before, drawMs: arblexPage.stats.drawMs / arblexPage.stats.frames,
             drawWorstMs: arblexPage.stats.drawWorstMs, seconds: (t[t.length - 1] - t[0]) / 1000,
             animationFrames: t.length };
  }, framesBefore);

  // The fades step once a retrace: how far each step is from 1/70 s after the last.
  const steps = await page.evaluate(() => {
    const c = window.dacChanges;
    const gaps = [];
    const lit = (d) => d.dac.some((b) => b !== 0);
    for (let i = 1; i < c.length; ++i) if (lit(c[i]) && lit(c[i - 1])) gaps.push(c[i].at - c[i - 1].at);
    const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
    const spread = Math.sqrt(gaps.reduce((a, b) => a + (b - mean) ** 2, 0) / gaps.length);
    return { count: gaps.length, mean, spread, worst: Math.max(...gaps.map((g) => Math.abs(g - 1000 / 70))) };
  });

  await sleep(500);
  const idleStart = await busy();
  await sleep(10000);
  const idleEnd = await busy();
  const idle = (name) => ((idleEnd[name] - idleStart[name]) / (idleEnd.Timestamp - idleStart.Timestamp)) * 100;

  const audioStart = await page.evaluate(() => ({ ...arblexPage.stats }));
  await page.keyboard.press('Enter');
  const keys = ['PageDown', 'ArrowDown', 'ArrowDown', 'PageDown', 'ArrowUp', 'PageUp', 'Escape', 'ArrowDown', 'Enter'];
  for (let s = 0; s < readingSeconds; ++s) {
    await sleep(1000);
    await page.keyboard.press(keys[s % keys.length]);
  }
  const result = await page.evaluate((start) => {
    const s = arblexPage.stats;
    const buffers = s.audioBuffers - start.audioBuffers;
    return { buffers, meanMs: buffers ? (s.audioMs - start.audioMs) / buffers : 0, worstMs: s.audioWorstMs,
             late: s.lateBuffers - start.lateBuffers, rate: s.audioRate, wait: arblexPage.waitStats() };
  }, audioStart);

  console.log(`load to question on screen: ${question.toFixed(0)} ms`);
  console.log(`fades: ${fades.frames} frames drawn in ${fades.seconds.toFixed(2)} s ` +
              `(${(fades.frames / fades.seconds).toFixed(1)} per s; ${fades.animationFrames} animation frames); ` +
              `a frame takes ${fades.drawMs.toFixed(2)} ms to draw, ${fades.drawWorstMs.toFixed(2)} ms worst`);
  console.log(`retrace steps of the fades: ${steps.count}, ${steps.mean.toFixed(2)} ms apart on average, ` +
              `${steps.spread.toFixed(2)} ms standard deviation, ${steps.worst.toFixed(2)} ms worst off 1/70 s`);
  console.log(`idle at the menu: script ${idle('ScriptDuration').toFixed(2)}% ` +
              `tasks ${idle('TaskDuration').toFixed(2)}% of one core`);
  console.log(`audio at ${result.rate} Hz over ${readingSeconds} s of reading: ${result.buffers} buffers, ` +
              `callback ${(result.meanMs * 1000).toFixed(0)} us mean, ${(result.worstMs * 1000).toFixed(0)} us worst, ` +
              `${result.late} late`);
  const w = result.wait;
  console.log(`waits: ${w.deadlinesMet} deadlines met, resumed ${w.lateMsMean.toFixed(2)} ms late on average, ` +
              `${w.lateMsWorst.toFixed(2)} ms worst; ${w.earlyWakes} timers fired early`);
} finally {
  await chrome.close();
  server.close();
}
