// The graphics pack view: title and description, the records in a list, the chosen record on
// the 640 x 480 screen (alone, or over the records before it), a palette record as a swatch,
// zoom and the colour number under the pointer.
'use strict';

const GraphicsView = (() => {
  const $ = (id) => document.getElementById(id);
  const width = 640, height = 480, cell = 16;
  let pack = null, bytes = null, decoded = [], shown = null, chosen = 0;

  async function record(n) {
    if (!decoded[n]) decoded[n] = await Packs.decodeRecord(bytes, n);
    return decoded[n];
  }

  // The screen after records 0..n, each drawing over what is there, in the palette in force.
  async function composite(n) {
    const indices = new Uint8Array(width * height), drawn = new Uint8Array(width * height);
    for (let i = 0; i <= n; ++i) {
      if (pack.records[i].kind === 'palette') continue;
      const r = await record(i);
      for (let p = 0; p < indices.length; ++p)
        if (r.drawn[p]) { indices[p] = r.indices[p]; drawn[p] = 1; }
    }
    return {indices, drawn, palette: (await record(n)).palette};
  }

  function drawScreen(canvas, screen) {
    canvas.width = width; canvas.height = height;
    const image = canvas.getContext('2d').createImageData(width, height);
    const {indices, drawn, palette} = screen;
    for (let p = 0; p < indices.length; ++p) {
      if (!drawn[p]) continue;
      const c = indices[p] * 3;
      image.data.set([palette[c], palette[c + 1], palette[c + 2], 255], p * 4);
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
  }

  // Entry e fills cell (e mod 16, e div 16); the entries the record does not set stay empty.
  function drawSwatch(canvas, entry, palette) {
    canvas.width = 16 * cell; canvas.height = 16 * cell;
    const g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    for (let i = 0; i < entry.count; ++i) {
      const e = (entry.first + i) % 256;
      g.fillStyle = `rgb(${palette[3 * e]},${palette[3 * e + 1]},${palette[3 * e + 2]})`;
      g.fillRect((e % 16) * cell, Math.floor(e / 16) * cell, cell, cell);
    }
  }

  function zoom() { return Number(document.querySelector('input[name=zoom]:checked').value); }

  function applyZoom() {
    const canvas = $('screen');
    canvas.style.width = canvas.width * zoom() + 'px';
    canvas.style.height = canvas.height * zoom() + 'px';
  }

  async function show(n) {
    chosen = n;
    for (const row of $('records').querySelectorAll('tr'))
      row.classList.toggle('chosen', Number(row.dataset.n) === n);
    const entry = pack.records[n];
    const canvas = $('screen');
    $('coverage').textContent = (await record(n)).note.trim();  // tovdump's, for unset colours
    if (entry.kind === 'palette') {
      const r = await record(n);
      drawSwatch(canvas, entry, r.palette);
      shown = {swatch: entry, palette: r.palette};
    } else {
      const screen = $('composite').checked ? await composite(n) : await record(n);
      drawScreen(canvas, screen);
      shown = screen;
    }
    applyZoom();
    $('pointer').textContent = '';
    canvas.dataset.record = String(n);  // drawn: for whoever waits on it
  }

  // The browser paints the canvas from its box snapped to whole device pixels, so a box at a
  // fractional position is snapped the same way before the pointer is measured from it.
  function snapped(css) { return Math.round(css * devicePixelRatio) / devicePixelRatio; }

  function pointAt(event) {
    if (!shown) return;
    const canvas = $('screen'), box = canvas.getBoundingClientRect();  // the border is not the picture
    const x = Math.floor((event.clientX - snapped(box.left) - canvas.clientLeft) / zoom());
    const y = Math.floor((event.clientY - snapped(box.top) - canvas.clientTop) / zoom());
    const palette = shown.palette;
    let colour;
    if (shown.swatch) {
      if (x < 0 || y < 0 || x >= 16 * cell || y >= 16 * cell) return;
      colour = Math.floor(y / cell) * 16 + Math.floor(x / cell);
      const set = (colour - shown.swatch.first + 256) % 256 < shown.swatch.count;
      if (!set) { $('pointer').textContent = `entry ${colour}: not set by this record`; return; }
    } else {
      if (x < 0 || y < 0 || x >= width || y >= height) return;
      const p = y * width + x;
      if (!shown.drawn[p]) { $('pointer').textContent = `(${x}, ${y}): not drawn`; return; }
      colour = shown.indices[p];
    }
    const rgb = [palette[3 * colour], palette[3 * colour + 1], palette[3 * colour + 2]];
    $('pointer').textContent = (shown.swatch ? `entry ${colour}` : `(${x}, ${y}): colour ${colour}`) +
                               ` = R ${rgb[0]} G ${rgb[1]} B ${rgb[2]}`;
  }

  function describe(r) {
    if (r.kind === 'palette')
      return [`entries ${r.first}-${r.first + r.count - 1}`, `${r.count * 3} bytes`, ''];
    return [`(${r.x1},${r.y1})-(${r.x2},${r.y2}) ${r.x2 - r.x1 + 1} × ${r.y2 - r.y1 + 1}`,
            `${r.dataLength} bytes`, String(r.recordParam)];
  }

  function list() {
    const body = $('records');
    body.replaceChildren();
    pack.records.forEach((r, n) => {
      const row = document.createElement('tr');
      row.dataset.n = n;
      const names = r.names.map((name) => '"' + Packs.text(name) + '"').join(' ');
      for (const cellText of [n, r.kind, ...describe(r)]) {
        const td = document.createElement('td');
        td.textContent = cellText;
        row.append(td);
      }
      // The names wrap; on hover they show whole, also where the list is narrow.
      const td = document.createElement('td');
      td.className = 'names';
      td.textContent = td.title = names;
      row.append(td);
      row.addEventListener('click', () => show(n));
      body.append(row);
    });
  }

  async function open(fileBytes) {
    bytes = fileBytes;
    pack = await Packs.readGraphicsPack(bytes);
    decoded = [];
    shown = null;
    $('title').textContent = Packs.text(pack.title);
    $('description').textContent = Packs.text(pack.description);
    $('description').hidden = !$('description').textContent.trim();
    $('graphics').classList.toggle('empty', !pack.records.length);
    list();
    const fault = pack.ok ? '' : `The pack is broken at byte ${pack.errorOffset}: ${pack.error}` +
                                 (pack.records.length === 1 ? ' (the record before it is shown)'
                                  : pack.records.length ? ` (the ${pack.records.length} records before it are shown)` : '');
    if (pack.records.length) await show(0);
    else $('screen').getContext('2d').clearRect(0, 0, width, height);
    return fault;
  }

  function init() {
    for (const input of document.querySelectorAll('input[name=zoom]')) input.addEventListener('change', applyZoom);
    $('composite').addEventListener('change', () => pack && pack.records.length && show(chosen));
    $('screen').addEventListener('mousemove', pointAt);
    $('screen').addEventListener('mouseleave', () => ($('pointer').textContent = ''));
  }

  return {init, open};
})();
