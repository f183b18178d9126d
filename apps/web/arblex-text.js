// ARBLEX, MIT licence (see LICENSES.txt beside this file).
// The screen as text, beside the picture: what the program shows, read back
// from its text memory whenever it ran, as a document a phone can show at a
// readable size and a screen reader can read. Rows of drawing (blocks and
// shades, few letters) are given as the screen's description of its art.
// Nothing here draws on the picture or changes what the program does.
// Loaded after arblex-page.js.
'use strict';

(function () {
  const page = window.arblexPage;
  if (!page) return;
  const columns = 80;
  const rows = 25;
  const menuScreen = 13;
  const closingScreen = 14;
  const viewerFirstRow = 3;  // under the title and meter
  const meterRow = 1;
  const meterFirstColumn = 57;
  const meterCells = 20;
  const titleLength = 31;
  const narrowCellPixels = 8;  // a picture with smaller cells cannot be read on its own

  const view = document.getElementById('text-view');
  const heading = document.getElementById('text-heading');
  const meter = document.getElementById('text-meter');
  const body = document.getElementById('text-body');
  const live = document.getElementById('text-live');
  const toggle = document.getElementById('text-toggle');
  if (!view) return;
  const params = new URLSearchParams(location.search);

  // Block, half-block and shade characters of code page 437: what pictures are drawn with.
  const drawing = new Set([0xb0, 0xb1, 0xb2, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xfe]);

  function rowCodes(text, row) {
    return text.subarray(row * columns * 2, (row + 1) * columns * 2).filter((_, i) => i % 2 === 0);
  }
  function rowString(codes) {
    let line = '';
    for (const code of codes) line += page.glyph(code);
    return line.replace(/[ \u00a0]+$/, '');
  }
  // What a row is: drawing when more of its cells are blocks and shades than
  // letters and digits; ornament when it has marks but no letter or digit.
  function kindOf(codes) {
    let blocks = 0;
    let letters = 0;
    let marks = 0;
    for (const code of codes) {
      if (drawing.has(code)) ++blocks;
      else if ((code >= 0x30 && code <= 0x39) || ((code | 0x20) >= 0x61 && (code | 0x20) <= 0x7a)) ++letters;
      else if (code !== 0x20 && code !== 0 && code !== 0xff) ++marks;
    }
    if (blocks >= 4 && blocks > letters) return 'art';
    if (letters === 0) return blocks + marks === 0 ? 'blank' : 'ornament';
    return 'text';
  }

  // The kinds of rows first..last, with the blank and ornament rows that lie
  // between two drawing rows (or touch one) counted into the drawing: one
  // picture with gaps in it is one picture.
  function rowKinds(text, first, last) {
    const kinds = [];
    for (let row = first; row <= last; ++row) kinds.push(kindOf(rowCodes(text, row)));
    const arts = kinds.flatMap((k, i) => (k === 'art' ? [i] : []));
    for (let a = 0; a + 1 < arts.length; ++a) {
      const between = kinds.slice(arts[a] + 1, arts[a + 1]);
      if (!between.includes('text')) for (let i = arts[a] + 1; i < arts[a + 1]; ++i) kinds[i] = 'art';
    }
    for (let i = 0; i < kinds.length; ++i) {
      if (kinds[i] !== 'ornament') continue;
      if (kinds[i - 1] === 'art' || kinds[i + 1] === 'art') kinds[i] = 'art';
    }
    // Ornaments running into a drawing from after it.
    for (let i = kinds.length - 2; i >= 0; --i) if (kinds[i] === 'ornament' && kinds[i + 1] === 'art') kinds[i] = 'art';
    return kinds;
  }

  // The rows first..last of the screen as paragraphs: prose that runs on from
  // one row to the next is one paragraph, a blank row ends it, a run of
  // drawing rows is one line of description and a lone ornament (a rule, a
  // row of dots) is left out.
  function rowsAsParagraphs(text, first, last, screen) {
    const out = [];
    const kinds = rowKinds(text, first, last);
    let paragraph = null;
    let art = null;
    for (let row = first; row <= last; ++row) {
      const kind = kinds[row - first];
      if (kind === 'art') {
        paragraph = null;
        if (!art) {
          art = document.createElement('p');
          art.className = 'art';
          art.dataset.first = row;
          art.textContent = `art: ${page.artDescription(screen)}`;
          out.push(art);
        }
        art.dataset.last = row;
        continue;
      }
      art = null;
      if (kind !== 'text') {
        paragraph = null;
        continue;
      }
      if (!paragraph) {
        paragraph = document.createElement('p');
        out.push(paragraph);
      }
      const span = document.createElement('span');
      span.className = 'row';
      span.dataset.row = row;
      span.textContent = rowString(rowCodes(text, row));
      paragraph.appendChild(span);
    }
    return out;
  }

  function titleText(text, row, column) {
    return rowString(rowCodes(text, row).subarray(column, column + titleLength)).trim();
  }

  // What the screen that is up says, and what a change of it announces.
  function describe(scene, text) {
    if (scene === 'viewer') {
      const title = titleText(text, meterRow, 0);
      const filled = rowCodes(text, meterRow).subarray(meterFirstColumn, meterFirstColumn + meterCells)
        .filter((code) => code === 0xdb).length;
      return { heading: title, meter: `Done-O-Meter ${filled * 5}%`,
               parts: rowsAsParagraphs(text, viewerFirstRow, rows - 1, page.article()) };
    }
    if (scene === 'menu') {
      const m = page.menuTitles;
      const parts = rowsAsParagraphs(text, 0, m.firstRow - 1, menuScreen);
      const list = document.createElement('ul');
      list.className = 'titles';
      for (let line = 0; line < m.lines; ++line) {
        const item = document.createElement('li');
        const row = m.firstRow + line;
        item.dataset.row = row;
        item.textContent = titleText(text, row, m.firstColumn);
        // The highlighted title is the one drawn bright white.
        if (text[(row * columns + m.firstColumn) * 2 + 1] === 0x0f) item.setAttribute('aria-current', 'true');
        list.appendChild(item);
      }
      parts.push(list, ...rowsAsParagraphs(text, m.firstRow + m.lines, rows - 1, menuScreen));
      return { heading: 'Menu', meter: '', parts };
    }
    if (scene === 'closing') {
      return { heading: 'The end', meter: '', parts: rowsAsParagraphs(text, 0, rows - 1, closingScreen) };
    }
    return { heading: 'ARBLEX', meter: '', parts: rowsAsParagraphs(text, 0, rows - 1, -1) };
  }

  // The rows a scroll brought into the window, found by matching the window
  // before against the window now; null when it moved more than a window.
  function newRows(before, now) {
    const n = now.length;
    for (let d = 1; d < n; ++d) {
      if (now.slice(0, n - d).every((row, i) => row === before[i + d])) return { from: n - d, to: n };
      if (now.slice(d).every((row, i) => row === before[i])) return { from: 0, to: d };
    }
    return null;
  }
  // What the rows from..to of the window say: their text, or their art's description.
  function sayRows(text, kinds, from, to, screen) {
    const said = [];
    for (let r = from; r < to; ++r) {
      const kind = kinds[r];
      if (kind === 'text') said.push(rowString(rowCodes(text, viewerFirstRow + r)).trim());
      else if (kind === 'art' && kinds[r - 1] !== 'art') said.push(`art: ${page.artDescription(screen)}`);
    }
    return said.join(' ');
  }

  let shownText = new Uint8Array(0);
  let shownScene = '';
  let shownWindow = [];
  function follow() {
    const scene = page.scene();
    if (!page.memory || !['question', 'menu', 'viewer', 'closing'].includes(scene)) return;
    const text = page.memory.text;
    // Looked at ten times a second while the program waits for a key: a
    // compare of the 4000 bytes, and work only when they changed.
    if (scene === shownScene && shownText.length === text.length && shownText.every((b, i) => b === text[i])) return;
    const d = describe(scene, text);
    heading.textContent = d.heading;
    meter.textContent = d.meter;
    meter.hidden = d.meter === '';
    body.replaceChildren(...d.parts);
    // A new screen is said once; a scroll says the rows it brought in.
    const top = d.parts[0]?.textContent ?? '';
    const window = [];
    for (let row = viewerFirstRow; row < rows; ++row) window.push(rowString(rowCodes(text, row)));
    const newScreen = scene !== shownScene ||
      (scene === 'viewer' && heading.dataset.article !== String(page.article()));
    if (newScreen) {
      live.textContent = [d.heading, d.meter].filter(Boolean).join(', ');
    } else if (scene === 'viewer') {
      const moved = newRows(shownWindow, window);
      const kinds = rowKinds(text, viewerFirstRow, rows - 1);
      const said = moved ? sayRows(text, kinds, moved.from, moved.to, page.article()) : top;
      if (said) live.textContent = said;
    } else if (scene === 'menu') {
      live.textContent = body.querySelector('[aria-current]')?.textContent ?? '';
    }
    heading.dataset.article = scene === 'viewer' ? String(page.article()) : '';
    shownText = text.slice();
    shownScene = scene;
    shownWindow = window;
    ++page.stats.textViews;
  }
  page.stats.textViews = 0;

  // Narrow: the picture's cells would be under 8 CSS px with the whole
  // window to itself; there the text is shown under or beside the picture.
  // Wide: shown when asked; always there for assistive technology.
  let asked = params.has('text');
  function place() {
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const cell = Math.min(width, (height * 4) / 3) / columns;
    page.cellCssPixels = cell;
    const narrow = cell < narrowCellPixels;
    document.body.classList.toggle('narrow', narrow);
    const shown = narrow || asked;
    document.body.classList.toggle('text-shown', shown);
    view.classList.toggle('offscreen', !shown);
    toggle.setAttribute('aria-pressed', String(shown));
    toggle.hidden = narrow;
  }
  toggle.addEventListener('click', () => {
    asked = !asked;
    place();
  });
  page.placeText = place;
  new ResizeObserver(place).observe(document.body);

  page.menuTitles = null;
  page.watch(() => {
    if (!page.menuTitles && page.state === 'running') page.menuTitles = page.titles();
    follow();
  });
  place();
})();
