// ARBLEX, MIT licence (see LICENSES.txt beside this file).
// The page around the program: it draws the virtual VGA on the canvas when
// the picture changed, turns keydown into DOS key codes, and runs the audio
// callback, which is the program's timer interrupt. Loaded before arblex.js,
// which picks up the Module object made here.
'use strict';

(function () {
  const columns = 80;
  const rows = 25;
  const cellWidth = 9;
  const cellHeight = 16;
  const sampleRate = 15909;
  const scenes = ['question', 'menu', 'viewer', 'closing'];
  // Extended keys: 0, then the scan code.
  const scanCodes = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
    PageUp: 73, PageDown: 81, Home: 71, End: 79, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const plainCodes = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  // Keys the browser would otherwise use to scroll the page.
  const scrollingKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                                 'PageUp', 'PageDown', 'Home', 'End', ' ']);

  const box = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const g = canvas.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);
  // The scan-out as the program draws it (720x400), and the same scaled up by
  // whole numbers without smoothing, which the canvas then stretches smoothly
  // into its letterboxed 4:3 rect: sharp pixels at any size.
  const source = document.createElement('canvas');
  source.width = columns * cellWidth;
  source.height = rows * cellHeight;
  const sourceG = source.getContext('2d', { alpha: false, willReadFrequently: true });
  const sharp = document.createElement('canvas');
  const sharpG = sharp.getContext('2d', { alpha: false });

  // What the tests and the page's other script read: the state of the run,
  // the samples handed to WebAudio (with ?capture-audio), the numbers worth
  // measuring.
  const page = {
    state: 'loading',
    captured: params.has('capture-audio') ? [] : null,
    layout: null,
    muted: false,
    hostMuted: false,
    // Each fade's first and last step only, for readers who asked for less motion.
    reducedMotion: params.has('reduced-motion') || (window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false),
    stats: { frames: 0, animationFrames: 0, drawMs: 0, drawWorstMs: 0, lastDrawAt: 0,
             audioBuffers: 0, audioMs: 0, audioWorstMs: 0, lateBuffers: 0,
             audioRate: 0, pulledSamples: 0, playedSeconds: 0, runtimeReadyAt: 0,
             audioResumes: 0, skippedFadeFrames: 0, fadePresents: 0 },
  };
  window.arblexPage = page;

  let text = null;     // views into the program's memory, fixed once it runs
  let dac = null;
  let picture = null;  // ImageData over the program's 720x400 RGBA picture
  let glyphs = [];     // CP437 code -> string, for reading cells back
  let audio = null;    // { context, node, hold, phase, nextTime }
  let audioTried = false;
  let sized = { width: 0, height: 0 };
  let presented = false;
  let drawAsked = false;
  let fadeShown = false;  // a step of the fade that is on has been drawn
  let blinkTimer = 0;
  const lookers = [];  // called whenever the program has run: at each suspension and at its end

  // Says in the page what could not be loaded, in place of a black screen.
  function fail(what) {
    if (page.state === 'failed') return;
    page.state = 'failed';
    page.failure = what;
    notice.textContent = `ARBLEX could not start: ${what}.`;
    notice.hidden = false;
  }

  // The page is one VGA: text memory, DAC, cursor and the picture are read
  // where the program keeps them (its memory does not grow, so views stay valid).
  function attachMemory() {
    const heap = Module.HEAPU8;
    const textAt = Module._arblex_text_memory();
    const dacAt = Module._arblex_dac();
    text = heap.subarray(textAt, textAt + 4000);
    dac = heap.subarray(dacAt, dacAt + 768);
    const pixelsAt = Module._arblex_screen_pixels();
    picture = new ImageData(new Uint8ClampedArray(heap.buffer, pixelsAt, source.width * source.height * 4),
                            source.width, source.height);
    for (let code = 0; code < 256; ++code) {
      glyphs.push(String.fromCodePoint(Module._arblex_cp437_to_unicode(code)));
    }
    page.memory = { text, dac };
  }

  // One of the 16 text colours as the DAC now shows it, 0xRRGGBB.
  const rgb = (index) => Module._arblex_text_colour(index);

  function pixelsOf(context, x, y, width, height) {
    const data = context.getImageData(x, y, width, height).data;
    const out = [];
    for (let i = 0; i < data.length; i += 4) out.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return out;
  }

  // Reading the screen back, for the tests: the cells as the program wrote
  // them, their colours through the DAC, and what the canvases show.
  Object.assign(page, {
    fail,
    rowText(row) {
      let line = '';
      for (let column = 0; column < columns; ++column) line += glyphs[text[(row * columns + column) * 2]];
      return line.replace(/[ \u00a0]+$/, '');
    },
    cell(row, column) {
      const at = (row * columns + column) * 2;
      const attribute = text[at + 1];
      return { code: text[at], character: glyphs[text[at]], attribute,
               foreground: rgb(attribute & 15), background: rgb(attribute >> 4) };
    },
    colour: rgb,
    cursor() {
      const c = Module._arblex_cursor();
      return { row: c & 0xff, column: (c >> 8) & 0xff, visible: ((c >> 16) & 1) === 1 };
    },
    // Which screen is up, as the program last said.
    scene() {
      return page.state === 'running' || page.state === 'ended' ? scenes[Module._arblex_scene()] : page.state;
    },
    // What the program's hands record says: the hint line of a screen, the
    // legend of keys and gestures, the wheel's lines, which cells open a title.
    hint(name) {
      return Module.UTF8ToString(Module._arblex_hint(scenes.indexOf(name)));
    },
    legend() {
      const lines = [];
      for (let i = 0; Module._arblex_legend(i, 0); ++i) {
        lines.push([Module.UTF8ToString(Module._arblex_legend(i, 0)), Module.UTF8ToString(Module._arblex_legend(i, 1))]);
      }
      return lines;
    },
    wheelLines(name) {
      return Module._arblex_wheel_lines(scenes.indexOf(name));
    },
    // Where the menu's four visible titles are: first row and column, lines, length.
    titles() {
      const at = Module._arblex_menu_titles() / 4;
      const [firstRow, firstColumn, lines, length] = Module.HEAP32.subarray(at, at + 4);
      return { firstRow, firstColumn, lines, length };
    },
    onTitle(row, column) {
      return Module._arblex_on_title(row, column) !== 0;
    },
    // The DOS key codes that open the menu title under cell (row, column); none elsewhere.
    titleClick(row, column) {
      const at = Module._arblex_title_click(row, column) / 4;
      const count = Module.HEAP32[at];
      return Array.from(Module.HEAP32.subarray(at + 1, at + 1 + count));
    },
    // What a screen's art shows: 0-12 the articles, 13 the menu, 14 the closing
    // screen. A kit's issue-pack.js may carry its own lines (alt.txt).
    artDescription(screen) {
      if (globalThis.arblexIssuePack !== undefined) {
        const own = globalThis.arblexIssueAlt;
        return Array.isArray(own) && typeof own[screen] === 'string' && own[screen].trim() ? own[screen] : 'art';
      }
      return Module.UTF8ToString(Module._arblex_art_description(screen));
    },
    article() {
      return Module._arblex_article();
    },
    glyph(code) {
      return glyphs[code];
    },
    keysWaiting() {
      return Module._arblex_keys_waiting() !== 0;
    },
    audioState() {
      return audio ? audio.context.state : 'none';
    },
    waitStats() {
      const at = Module._arblex_wait_stats() / 8;
      const [met, early, lateTotal, lateWorst] = Module.HEAPF64.subarray(at, at + 4);
      return { deadlinesMet: met, earlyWakes: early, lateMsMean: met ? lateTotal / met : 0,
               lateMsWorst: lateWorst };
    },
    // The 9x16 pixels of a cell in the 720x400 picture, row by row, as 0xRRGGBB.
    cellPixels(row, column) {
      return pixelsOf(sourceG, column * cellWidth, row * cellHeight, cellWidth, cellHeight);
    },
    canvasColours(row, column) {
      return [...new Set(page.cellPixels(row, column))];
    },
    // One pixel of the visible canvas, in device pixels.
    canvasPixel(x, y) {
      return pixelsOf(g, x, y, 1, 1)[0];
    },
    // fn() runs whenever the program has run (it suspended, or it ended).
    watch(fn) {
      lookers.push(fn);
    },
    sendKey,
    sendCodes,
    resumeAudio,
    setMuted(muted) {
      page.muted = muted;
    },
    // The host's own silence (a hidden tab), apart from the reader's M.
    setHostMuted(muted) {
      page.hostMuted = muted;
    },
    audioOpen() {
      return audio !== null && audio.node !== null;
    },
  });

  // The canvas covers its box in device pixels; the picture's place in it is
  // the window's layout (4:3, letterboxed, whole-number scales first).
  function fitCanvas(width, height) {
    if (width === sized.width && height === sized.height) return;
    sized = { width, height };
    canvas.width = width;
    canvas.height = height;
    const at = Module._arblex_screen_layout(width, height) / 4;
    const [scaleX, scaleY, x, y, w, h] = Module.HEAP32.subarray(at, at + 6);
    page.layout = { scaleX, scaleY, x, y, width: w, height: h };
    sharp.width = source.width * scaleX;
    sharp.height = source.height * scaleY;
    g.fillStyle = '#000';
    g.fillRect(0, 0, width, height);
    presented = false;
    // Sized by the resize observer, which runs just before the browser
    // paints: drawn now, the picture is in this very frame.
    draw();
  }

  function present() {
    const l = page.layout;
    sharpG.imageSmoothingEnabled = false;
    sharpG.drawImage(source, 0, 0, sharp.width, sharp.height);
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(sharp, l.x, l.y, l.width, l.height);
    presented = true;
  }

  // One animation frame, asked for only when the picture changed (the program
  // ran, the cursor blinked, the canvas was resized): an idle page draws nothing.
  function askDraw() {
    if (drawAsked) return;
    drawAsked = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawAsked = false;
    ++page.stats.animationFrames;  // or a resize
    if (!picture || !page.layout) return;
    const begun = performance.now();
    // With less motion asked for, a fade shows its first step, then nothing
    // until it has ended: the picture then catches up with its last step.
    const fading = Module._arblex_fading() !== 0;
    if (!fading) fadeShown = false;
    if (page.reducedMotion && fading && fadeShown && presented) {
      ++page.stats.skippedFadeFrames;
      armBlink();
      return;
    }
    const changed = Module._arblex_screen_update() !== 0;
    if (changed && fading) fadeShown = true;
    if (changed) sourceG.putImageData(picture, 0, 0);
    if (changed || !presented) {
      present();
      if (fading) ++page.stats.fadePresents;
      const s = page.stats;
      s.lastDrawAt = performance.now();
      const spent = s.lastDrawAt - begun;
      s.drawMs += spent;
      s.drawWorstMs = Math.max(s.drawWorstMs, spent);
      ++s.frames;
    }
    armBlink();
  }

  // The picture keeps being scanned out after the program has ended: the
  // closing screen stays, its cursor blinking. One timer to the next blink,
  // none while no cursor shows; a timer that fires early just sets the next.
  function armBlink() {
    if (blinkTimer) return;
    const ms = Module._arblex_next_blink_ms();
    if (ms < 0) return;
    blinkTimer = setTimeout(() => {
      blinkTimer = 0;
      askDraw();
    }, ms);
  }

  // The screen changes only while the program runs, so it is looked at each
  // time the program stops to wait.
  function look() {
    if (picture && page.layout && Module._arblex_screen_changed() !== 0) askDraw();
    if (picture) armBlink();
    for (const fn of lookers) fn();
  }

  function observeSize() {
    const measure = () => {
      const ratio = window.devicePixelRatio || 1;
      fitCanvas(Math.max(1, Math.round(box.clientWidth * ratio)), Math.max(1, Math.round(box.clientHeight * ratio)));
    };
    if (!window.ResizeObserver) {
      window.addEventListener('resize', measure);
      measure();
      return;
    }
    new ResizeObserver((entries) => {
      const size = entries[0].devicePixelContentBoxSize?.[0];
      if (size) fitCanvas(size.inlineSize, size.blockSize);
      else measure();
    }).observe(canvas, { box: 'device-pixel-content-box' });
  }

  // Browsers start sound only on a gesture; the key that answers the
  // start-up question is the first one, so that key makes the context.
  function createAudioContext() {
    if (audioTried) return;
    audioTried = true;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    let context = null;
    try {
      context = new Context({ sampleRate });
    } catch (refused) {
      try { context = new Context(); } catch (none) { return; }
    }
    audio = { context, node: null, hold: 0x80, phase: 0, nextTime: 0 };
    // The program shows its answer at the next retrace and then opens the
    // audio if the answer was yes; a context it has not taken by a quarter
    // of a second later would only render silence, so it goes.
    setTimeout(() => {
      if (audio && !audio.node) closeAudio();
    }, 250);
  }

  // The interrupt context: pulls as many samples as this buffer needs from
  // the program. At any other rate each sample is held for as long as it
  // lasts, as the DAC on the card holds its level. Muted, the program still
  // runs (the music keeps its place); only the output is silent.
  function fillAudio(event) {
    const out = event.outputBuffer.getChannelData(0);
    const rate = audio.context.sampleRate;
    const frames = out.length;
    const needed = rate === sampleRate ? frames
      : Math.floor((audio.phase + frames * sampleRate) / rate);
    const begun = performance.now();
    const at = Module._arblex_audio_pull(needed);
    const spent = performance.now() - begun;
    const samples = Module.HEAPU8.subarray(at, at + needed);
    if (page.captured) page.captured.push(samples.slice());
    const gain = page.muted || page.hostMuted ? 0 : 1 / 128;
    if (rate === sampleRate) {
      for (let i = 0; i < frames; ++i) out[i] = (samples[i] - 128) * gain;
    } else {
      let next = 0;
      for (let i = 0; i < frames; ++i) {
        audio.phase += sampleRate;
        while (audio.phase >= rate) {
          audio.phase -= rate;
          audio.hold = samples[next++];
        }
        out[i] = (audio.hold - 128) * gain;
      }
    }
    if (page.capturedOutput) page.capturedOutput.push(out.slice());
    const s = page.stats;
    ++s.audioBuffers;
    s.pulledSamples += needed;
    s.audioMs += spent;
    s.audioWorstMs = Math.max(s.audioWorstMs, spent);
    // Buffers are asked for in the device's own rhythm, so their times wobble
    // by a few ms around a chain of whole buffers; one that starts half a
    // buffer or more past its place in the chain was not ready in time.
    const duration = frames / rate;
    const late = audio.nextTime > 0 && event.playbackTime > audio.nextTime + duration / 2;
    if (late) ++s.lateBuffers;
    if (late || audio.nextTime === 0) audio.nextTime = event.playbackTime;
    audio.nextTime += duration;
    s.playedSeconds += duration;
  }

  function openAudio() {
    if (!audio) return 0;
    const rate = audio.context.sampleRate;
    // About 32 ms a buffer, a power of two as the node demands.
    const frames = Math.min(16384, Math.max(256, 2 ** Math.round(Math.log2(rate * 0.032))));
    try {
      audio.node = audio.context.createScriptProcessor(frames, 0, 1);
    } catch (failed) {
      return 0;
    }
    audio.node.onaudioprocess = fillAudio;
    audio.node.connect(audio.context.destination);
    audio.context.resume();
    page.stats.audioRate = rate;
    return 1;
  }

  function closeAudio() {
    if (!audio) return;
    if (audio.node) {
      audio.node.onaudioprocess = null;
      audio.node.disconnect();
    }
    audio.context.close();
    audio = null;
  }

  function dosCodes(key) {
    if (key in scanCodes) return [0, scanCodes[key]];
    if (key in plainCodes) return [plainCodes[key]];
    if ([...key].length !== 1) return null;
    const code = Module._arblex_unicode_to_cp437(key.codePointAt(0));
    return code > 0 ? [code] : null;
  }

  // A key (its DOM name) into the keyboard buffer, as typed; false when the
  // program does not run or the key has no DOS code.
  function sendKey(key) {
    const codes = page.state === 'running' ? dosCodes(key) : null;
    return codes ? sendCodes(codes) : false;
  }

  function sendCodes(codes) {
    if (page.state !== 'running' || codes.length === 0) return false;
    createAudioContext();
    for (const code of codes) Module._arblex_key(code);
    if (Module.arblexWakeForeground) Module.arblexWakeForeground();
    return true;
  }

  // Some browsers count only a gesture's release, or a later gesture, as
  // leave to start sound: each one asks again until the context runs.
  function resumeAudio() {
    if (audio && audio.context.state !== 'running' && audio.context.state !== 'closed') {
      audio.context.resume().catch(() => {});
      ++page.stats.audioResumes;
    }
  }

  function onKey(event) {
    if (page.state !== 'running' && page.state !== 'ended') return;
    // Tab moves between the page's buttons, and Enter or Space works the one
    // that has the focus: those stay the browser's.
    if (event.key === 'Tab') return;
    if ((event.key === 'Enter' || event.key === ' ') && event.target instanceof HTMLButtonElement) return;
    if (page.hostKey && page.hostKey(event)) {
      event.preventDefault();
      return;
    }
    if (page.state !== 'running') return;
    const modified = event.ctrlKey || event.metaKey || event.altKey;
    const codes = modified ? null : dosCodes(event.key);
    if (scrollingKeys.has(event.key) || codes) event.preventDefault();
    if (codes) sendKey(event.key);
  }

  window.Module = {
    arblexOpenAudio: openAudio,
    arblexCloseAudio: closeAudio,
    arblexSuspending: look,
    arblexEnded() {
      page.state = 'ended';
      closeAudio();
      look();
    },
    onRuntimeInitialized() {
      if (page.state === 'failed') return;
      notice.hidden = true;
      attachMemory();
      observeSize();
      page.state = 'running';
      page.stats.runtimeReadyAt = performance.now();
    },
    onAbort(reason) {
      fail(`the program in arblex.js stopped (${reason})`);
    },
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
  };

  // arblex.js that cannot even run (cut short, or not a script) fails while the page loads.
  window.addEventListener('error', (event) => {
    if (page.state === 'loading') fail(`arblex.js could not be run (${event.message})`);
  });
  window.addEventListener('keydown', onKey);
  for (const type of ['pointerdown', 'pointerup', 'keydown', 'keyup', 'touchend', 'click']) {
    window.addEventListener(type, resumeAudio, true);
  }
  canvas.addEventListener('pointerdown', () => canvas.focus());
  canvas.focus();
})();
