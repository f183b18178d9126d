// ARBLEX, MIT licence (see LICENSES.txt beside this file).
// The page under the reader's hands: a bar of key buttons for touch screens,
// the question's two buttons for a mouse, taps, swipes, flicks, the wheel and
// clicks on the picture, the hint line for the screen that is up, the F1 panel
// of keys, and muting. What each screen offers (hints, legend, the titles'
// cells, the wheel's lines) is the program's own record, read through its
// exports. Every gesture becomes keystrokes the program already reads, through
// its keyboard buffer; nothing here draws on the 80x25 picture. Loaded after
// arblex-page.js.
'use strict';

(function () {
  const page = window.arblexPage;
  if (!page) return;
  const pictureWidth = 720;
  const pictureHeight = 400;
  const lineHeight = 16;             // picture pixels a swipe moves for one line
  const tapSlop = 10;                // CSS pixels a tap may wander
  const repeatDelayMs = 400;         // a held button repeats as a held key does
  const repeatEveryMs = 1000 / 25;
  const flickTimeConstantMs = 325;   // the speed falls to 1/e in this time
  const flickFastestLinesPerS = 60;  // about what the viewer takes, one line a retrace
  const flickSlowestLinesPerS = 4;   // below this a release is a stop, not a flick
  const flickWindowMs = 100;         // the finger's speed is taken over this much of its last move
  const wheelNotchPixels = 100;
  const wheelNotchLines = 3;

  const box = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const keys = document.getElementById('keys');
  const hint = document.getElementById('hint');
  const help = document.getElementById('help');
  const speaker = document.getElementById('speaker');
  const answer = document.getElementById('answer');
  const answerButtons = [...keys.querySelectorAll('[data-key="y"], [data-key="n"]')];

  const params = new URLSearchParams(location.search);
  const touch = params.has('keys') || window.matchMedia?.('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.body.classList.toggle('touch', touch);
  // Under a finger the page's own buttons join the key buttons, at their size.
  if (touch) keys.appendChild(document.getElementById('tools'));

  const scene = () => page.scene();
  const answered = () => ['menu', 'viewer', 'closing'].includes(scene());
  const send = (key, times = 1) => {
    for (let i = 0; i < times; ++i) page.sendKey(key);
  };

  const scenes = ['question', 'menu', 'viewer', 'closing'];

  // The hint, the answer buttons and the speaker follow the program's state.
  let shownScene = null;
  function follow() {
    const now = scene();
    if (now !== shownScene && scenes.includes(now)) {
      if (shownScene !== null) wheel.fraction = 0;  // a notch's fraction never carries into another screen
      shownScene = now;
      hint.textContent = page.hint(now);
      for (const button of answerButtons) button.hidden = now !== 'question';
      answer.hidden = touch || now !== 'question';
    }
    const audible = page.audioOpen();
    if (speaker.hidden === audible) speaker.hidden = !audible;
  }
  page.watch(follow);

  function setMuted(muted) {
    page.setMuted(muted);
    speaker.setAttribute('aria-pressed', String(muted));
    speaker.textContent = muted ? '\u{1F507} sound off' : '\u{1F50A} sound on';
  }
  // A hidden tab is silent; shown again, the sound comes back unless the
  // reader muted it. The program and its music run on meanwhile.
  document.addEventListener('visibilitychange', () => page.setHostMuted(document.hidden));
  // Muting needs music to mute: after a no (or without audio) M does nothing.
  function toggleMute() {
    if (page.audioOpen()) setMuted(!page.muted);
  }
  speaker.addEventListener('click', toggleMute);

  // The panel lies over the letterbox beside (or above and below) the
  // picture; where the bars are too narrow it goes under the screen, which
  // then shrinks to make room.
  function fillHelp() {
    if (help.firstChild) return;
    const list = document.createElement('dl');
    for (const [k, what] of page.legend()) {
      const term = document.createElement('dt');
      term.textContent = k;
      const description = document.createElement('dd');
      description.textContent = what;
      list.append(term, description);
    }
    help.appendChild(list);
  }
  function placeHelp() {
    const l = page.layout;
    const ratio = window.devicePixelRatio || 1;
    const side = l ? l.x / ratio : 0;
    const above = l ? l.y / ratio : 0;
    help.classList.remove('below');
    Object.assign(help.style, { left: '', top: '', width: '', height: '' });
    if (side >= 160) {
      if (help.parentNode !== box) box.appendChild(help);
      Object.assign(help.style, { left: '0px', top: '0px', width: `${side}px`, height: '100%' });
    } else if (above >= 120) {
      if (help.parentNode !== box) box.appendChild(help);
      Object.assign(help.style, { left: '0px', top: `${(l.y + l.height) / ratio}px`, width: '100%',
                                  height: `${above}px` });
    } else {
      help.classList.add('below');
      keys.parentNode.insertBefore(help, keys);
    }
  }
  function toggleHelp() {
    if (page.state !== 'running' && page.state !== 'ended') return;
    fillHelp();
    help.hidden = !help.hidden;
    if (!help.hidden) placeHelp();
  }
  page.toggleHelp = toggleHelp;
  // A tap on the hint line or the ? buttons: F1's panel, for hands without a keyboard.
  hint.addEventListener('click', toggleHelp);
  for (const button of [document.getElementById('help-button'), keys.querySelector('[data-help]')]) {
    button?.addEventListener('click', toggleHelp);
  }
  // The mouse's answer to the question, on a page opened without touch.
  for (const button of answer.querySelectorAll('[data-answer]')) {
    button.addEventListener('click', () => {
      if (scene() === 'question') send(button.dataset.answer);
      canvas.focus();
    });
  }
  new ResizeObserver(() => {
    if (!help.hidden && !help.classList.contains('below')) placeHelp();
  }).observe(box);

  // F1 and M are the page's own once the question is answered; before it
  // every key answers it.
  page.hostKey = (event) => {
    if (!answered() || event.ctrlKey || event.metaKey || event.altKey) return false;
    if (event.key === 'F1') toggleHelp();
    else if (event.key === 'm' || event.key === 'M') toggleMute();
    else return false;
    return true;
  };

  // The touch bar: a press is the key, a hold repeats it. The buttons never
  // take the focus, so the keyboard keeps working on the picture.
  for (const button of keys.querySelectorAll('button[data-key]')) {
    let delay = 0;
    let every = 0;
    const stop = () => {
      clearTimeout(delay);
      clearInterval(every);
      delay = every = 0;
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      stop();
      send(button.dataset.key);
      delay = setTimeout(() => {
        every = setInterval(() => send(button.dataset.key), repeatEveryMs);
      }, repeatDelayMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stop);
    button.addEventListener('click', (event) => {
      if (event.detail === 0) send(button.dataset.key);  // pressed from the keyboard
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // The cell of the 80x25 picture under a pointer, or null.
  function cellAt(event) {
    const at = pictureAt(event);
    return at ? { row: Math.floor(at.y / 16), column: Math.floor(at.x / 9) } : null;
  }

  // From CSS pixels over the canvas to picture pixels (null outside the picture).
  function pictureAt(event) {
    const l = page.layout;
    if (!l) return null;
    const rect = canvas.getBoundingClientRect();
    const ratio = canvas.width / rect.width;
    const x = (((event.clientX - rect.left) * ratio - l.x) * pictureWidth) / l.width;
    const y = (((event.clientY - rect.top) * ratio - l.y) * pictureHeight) / l.height;
    return x >= 0 && y >= 0 && x < pictureWidth && y < pictureHeight ? { x, y } : null;
  }
  // CSS pixels of one line of the article on the screen.
  function linePixels() {
    const l = page.layout;
    const rect = canvas.getBoundingClientRect();
    return l ? (lineHeight * l.height) / pictureHeight / (canvas.width / rect.width) : lineHeight;
  }

  // A tap or a click on a visible menu title: the keys that move the
  // highlight there, then Enter, as the program's record computes them.
  function openTitleAt(event) {
    if (scene() !== 'menu') return;
    const cell = cellAt(event);
    if (cell) page.sendCodes(page.titleClick(cell.row, cell.column));
  }

  // While the page is zoomed in, a finger on the picture pans it (the
  // browser's); swipes and flicks are the reader's again at the normal scale.
  const zoomed = () => (window.visualViewport?.scale ?? 1) > 1.01;
  window.visualViewport?.addEventListener('resize', () => canvas.classList.toggle('zoomed', zoomed()));
  const reading = () => scene() === 'viewer' || scene() === 'menu';

  // A flick goes on after the finger has left, slowing as a phone's list
  // does: the speed falls exponentially, lines sent as whole lines pass.
  const flick = { frame: 0, trace: [] };
  page.flicks = flick;
  function stopFlick() {
    if (flick.frame) cancelAnimationFrame(flick.frame);
    flick.frame = 0;
  }
  function startFlick(linesPerS) {
    stopFlick();
    const speed = Math.max(-flickFastestLinesPerS, Math.min(flickFastestLinesPerS, linesPerS));
    if (Math.abs(speed) < flickSlowestLinesPerS) return;
    const begun = performance.now();
    let sent = 0;
    flick.trace = [];
    const step = (now) => {
      flick.frame = 0;
      if (!reading()) return;
      const t = now - begun;
      const decay = Math.exp(-t / flickTimeConstantMs);
      const lines = Math.round((speed * flickTimeConstantMs * (1 - decay)) / 1000);
      if (lines !== sent) {
        send(lines > sent ? 'ArrowDown' : 'ArrowUp', Math.abs(lines - sent));
        sent = lines;
      }
      flick.trace.push({ t, lines });
      if (Math.abs(speed * decay) >= 1) flick.frame = requestAnimationFrame(step);
    };
    flick.frame = requestAnimationFrame(step);
  }

  // Pointers on the picture: a swipe in the viewer scrolls by whole lines as
  // the finger goes; a short, still press is a tap or a click.
  let held = null;
  canvas.addEventListener('pointerdown', (event) => {
    stopFlick();
    if (event.button === 2 || event.button === 3) {
      event.preventDefault();
      if (answered()) send('Escape');
      return;
    }
    if (event.button !== 0) return;
    held = { id: event.pointerId, x: event.clientX, y: event.clientY, sentLines: 0, moved: false,
             samples: [{ t: event.timeStamp, y: event.clientY }] };
    canvas.setPointerCapture?.(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!held || event.pointerId !== held.id) return;
    const dx = event.clientX - held.x;
    const dy = event.clientY - held.y;
    if (Math.hypot(dx, dy) > tapSlop) held.moved = true;
    held.samples.push({ t: event.timeStamp, y: event.clientY });
    while (held.samples.length > 1 && event.timeStamp - held.samples[0].t > flickWindowMs) held.samples.shift();
    if (event.pointerType === 'mouse' || !reading() || zoomed()) return;
    // The finger going up brings the article's later lines (or titles) up.
    const lines = Math.round(-dy / linePixels());
    if (lines !== held.sentLines) {
      send(lines > held.sentLines ? 'ArrowDown' : 'ArrowUp', Math.abs(lines - held.sentLines));
      held.sentLines = lines;
    }
  });
  const release = (event, cancelled) => {
    if (!held || event.pointerId !== held.id) return;
    const was = held;
    held = null;
    if (cancelled) return;
    if (!was.moved) {
      page.stats.lastTapAt = event.timeStamp;
      openTitleAt(event);
      return;
    }
    if (event.pointerType === 'mouse' || !reading() || zoomed()) return;
    // The speed of the last tenth of a second; a finger that stood still there lets go without a flick.
    const recent = was.samples.filter((s) => event.timeStamp - s.t <= flickWindowMs);
    if (recent.length === 0) return;
    const span = event.timeStamp - recent[0].t;
    if (span > 0) startFlick(((recent[0].y - event.clientY) / linePixels() / span) * 1000);
  };
  canvas.addEventListener('pointerup', (event) => release(event, false));
  canvas.addEventListener('pointercancel', (event) => release(event, true));
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // The mouse's back and forward buttons would leave the page; back is Esc here.
  for (const type of ['mousedown', 'mouseup', 'pointerup', 'auxclick']) {
    window.addEventListener(type, (event) => {
      if (event.button === 3 || event.button === 4) event.preventDefault();
    });
  }

  // The wheel: one notch is three lines in an article and one title in the
  // menu. Each notch is a step of its own however the fractions fell: a
  // turn the other way drops what was gathered, and so does a new screen.
  // Ctrl with the wheel is the browser's zoom.
  const wheel = { fraction: 0 };
  page.wheel = wheel;
  canvas.addEventListener('wheel', (event) => {
    if (event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const where = scene();
    const lines = page.state === 'running' ? page.wheelLines(where) : 0;
    if (lines === 0 || event.deltaY === 0) return;
    const perNotch = event.deltaMode === 1 ? wheelNotchLines : event.deltaMode === 2 ? 1 : wheelNotchPixels;
    const notches = event.deltaY / perNotch;
    if (Math.sign(notches) !== Math.sign(wheel.fraction)) wheel.fraction = 0;
    wheel.fraction += notches;
    const whole = Math.trunc(wheel.fraction);
    if (whole === 0) return;
    wheel.fraction -= whole;
    send(whole > 0 ? 'ArrowDown' : 'ArrowUp', Math.abs(whole) * lines);
  }, { passive: false });

  // The mouse over a title it can open shows a pointer.
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerType !== 'mouse') return;
    const cell = scene() === 'menu' && page.state === 'running' ? cellAt(event) : null;
    canvas.classList.toggle('on-title', cell !== null && page.onTitle(cell.row, cell.column));
  });
  canvas.addEventListener('pointerleave', () => canvas.classList.remove('on-title'));
  follow();
})();
