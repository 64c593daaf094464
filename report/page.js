'use strict';
(() => {
  // The Babyz colours in slot order, as 0xRRGGBB.
  const palette = document.body.dataset.babyz.split(' ').map((h) => parseInt(h, 16));
  const babyz = new Set(palette);
  // Each Babyz colour's slot, the lowest where it repeats.
  const slotOf = new Map();
  palette.forEach((colour, slot) => slotOf.has(colour) || slotOf.set(colour, slot));
  const levels = [0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64];

  const data = JSON.parse(document.getElementById('pictures').textContent);

  // An element with its attributes and children; outside text only ever
  // becomes a text node.
  const make = (tag, attributes = {}, ...children) => {
    const element = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
    element.append(...children);
    return element;
  };
  const figure = (caption, ...content) =>
    make('figure', {}, make('figcaption', {}, caption),
      make('div', { class: 'frame', tabindex: 0, 'aria-label': caption }, make('div', { class: 'layer' }, ...content,
        document.createElementNS('http://www.w3.org/2000/svg', 'svg'))));

  const button = (attributes, text) => make('button', { type: 'button', ...attributes }, text);

  // A picture's section, as the page holds it, given its views, swatches and
  // causes from its data.
  const build = (section, picture) => {
    section.dataset.built = 'yes';
    const [says, tooFar] = picture.fix;
    const fixWords = tooFar ? data.fix[says][0] + tooFar + data.fix[says][1] : data.fix[says];
    const table = section.querySelector('table.colours');
    const rows = [...table.tBodies[0].rows].filter((row) => !row.classList.contains('more'));
    const width = Number(section.dataset.width);
    for (const row of rows) {
      // Its colour as a number, and its first pixel in reading order.
      row.dataset.key = parseInt(row.cells[0].textContent, 16);
      const [x, y] = row.cells[4].textContent.match(/\d+/g).map(Number);
      row.dataset.first = y * width + x;
      row.tabIndex = 0;
      for (const cell of [...row.cells].slice(0, 2)) {
        const box = make('span', { class: 'swatch' });
        box.style.backgroundColor = '#' + cell.textContent;
        cell.prepend(box);
      }
    }
    if (rows.length > 1) {
      const order = button({ 'data-order': 'first' }, 'By first pixel');
      table.caption.append(' ', order);
    }
    if (picture.png) {
      const img = make('img', { class: 'shown', alt: 'The picture', width: picture.w, height: picture.h,
        'data-x': picture.x, 'data-y': picture.y });
      img.src = 'data:image/png;base64,' + picture.png;
      const repairs = picture.fixed || picture.fixedWrong;
      const repaired = repairs
        ? figure('As fix repairs it', make('canvas', { class: 'fixed' }))
        : make('figure', { class: 'refused' }, make('figcaption', {}, 'As fix repairs it'),
          make('p', { class: 'note' }, 'No repair. ' + fixWords));
      const compare = figure('Original left of the divider, repaired right', make('canvas', { class: 'before' }),
        make('canvas', { class: 'after' }), make('div', { class: 'divider' }));
      compare.classList.add('compare');
      repaired.classList.add('repaired');
      const controls = make('div', { class: 'zoom' },
        button({ 'data-out': '', title: 'Zoom out (\u2212)' }, '\u2212'), make('output', { class: 'level' }, '1\u00d7'),
        button({ 'data-in': '', title: 'Zoom in (+)' }, '+'), button({ 'data-fit': '', title: 'Fit (0)' }, 'Fit'),
        button({ 'data-previous': '', title: 'Previous wrong pixel (P)' }, '\u2190 Previous'),
        button({ 'data-next': '', title: 'Next wrong pixel (N)' }, 'Next \u2192'),
        button({ 'data-all': '', hidden: '' }, 'All wrong colours'),
        button({ 'data-picture': '', title: 'Next picture (J)' }, 'Next picture'));
      if (repairs) {
        controls.append(make('span', { class: 'modes', role: 'group', 'aria-label': 'Compare' },
          button({ 'data-mode': 'side', 'aria-pressed': 'true', title: 'Side by side (S)' }, 'Side by side'),
          button({ 'data-mode': 'swipe', 'aria-pressed': 'false', title: 'Swipe (W)' }, 'Swipe'),
          button({ 'data-mode': 'blink', 'aria-pressed': 'false', title: 'Blink (B)' }, 'Blink')),
        make('input', { type: 'range', class: 'swipe', min: 0, max: 100, value: 50, 'aria-label': 'Divider',
          hidden: '' }));
        controls.append(picture.file
          ? button({ 'data-save': '' }, 'Save the repaired picture')
          : make('span', { class: 'note' }, 'The page holds part of this picture: fix writes the whole.'));
      }
      controls.append(make('output', { class: 'probe', 'aria-live': 'polite' }));
      section.dataset.mode = 'side';
      table.before(make('div', { class: 'views' },
        figure('As Tintwell read it', img), repaired, compare,
        figure('Map: wrong pixels magenta, the rest grey', make('canvas', { class: 'map' }))), controls);
      section.querySelector('.views > figure').classList.add('original');
      for (const svg of section.querySelectorAll('svg')) {
        svg.setAttribute('class', 'marks');
        svg.setAttribute('aria-hidden', 'true');
      }
    }
    const cause = make('div', { class: 'cause' }, make('h3', {}, 'Likely cause'));
    if (!picture.causes.length) {
      cause.append(make('p', {}, data.unexplained[0]), make('p', { class: 'todo' }, data.unexplained[1]));
    }
    for (const [first, fault, advice] of picture.causes) {
      const [what, todo] = data.causes[fault];
      cause.append(make('p', {}, first + what), make('p', { class: 'todo' }, 'What to do: ' + todo));
      if (advice) cause.append(make('p', { class: 'todo' }, advice));
    }
    section.append(cause, make('div', { class: 'fix' }, make('h3', {}, 'What fix would do'), make('p', {}, fixWords)));
    // The table's order: most pixels first, as written, or by first pixel.
    const order = table.querySelector('button[data-order]');
    if (order) {
      order.addEventListener('click', () => {
        const byFirst = order.dataset.order === 'first';
        const sorted = [...rows].sort((a, b) => Number(a.dataset.first) - Number(b.dataset.first));
        table.tBodies[0].prepend(...(byFirst ? sorted : rows));
        order.dataset.order = byFirst ? 'pixels' : 'first';
        order.textContent = byFirst ? 'By pixels' : 'By first pixel';
        table.caption.firstChild.textContent = byFirst ? 'Wrong colours, by first pixel ' : 'Wrong colours, most pixels first ';
      });
    }
  };

  const bytesOf = (base64) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  };

  // A PNG of the page's data as its RGBA bytes, decoded as stored: no colour
  // management may move a colour.
  const decode = async (base64) => {
    const blob = new Blob([bytesOf(base64)], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const scratch = document.createElement('canvas');
    scratch.width = bitmap.width;
    scratch.height = bitmap.height;
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  };

  // Pixels given as 0xRRGGBB onto a canvas of the picture's size.
  const paint = (canvas, w, h, keys) => {
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext('2d');
    const out = context.createImageData(w, h);
    for (let i = 0; i < w * h; ++i) {
      out.data[4 * i] = keys[i] >> 16;
      out.data[4 * i + 1] = (keys[i] >> 8) & 255;
      out.data[4 * i + 2] = keys[i] & 255;
      out.data[4 * i + 3] = 255;
    }
    context.putImageData(out, 0, 0);
  };

  // The file fix writes: an 8-bit bitmap with the Babyz colours as its table,
  // 72 dots per inch, rows bottom-up padded to four bytes.
  const bitmapOf = (w, h, slots) => {
    const stride = (w + 3) & ~3;
    const offset = 14 + 40 + 256 * 4;
    const bytes = new Uint8Array(offset + stride * h);
    const view = new DataView(bytes.buffer);
    bytes[0] = 0x42;
    bytes[1] = 0x4d;
    view.setUint32(2, bytes.length, true);
    view.setUint32(10, offset, true);
    view.setUint32(14, 40, true);
    view.setInt32(18, w, true);
    view.setInt32(22, h, true);
    view.setUint16(26, 1, true);
    view.setUint16(28, 8, true);
    view.setUint32(34, stride * h, true);
    view.setUint32(38, 2835, true);
    view.setUint32(42, 2835, true);
    view.setUint32(46, 256, true);
    palette.forEach((colour, slot) => {
      bytes[54 + 4 * slot] = colour & 255;
      bytes[55 + 4 * slot] = (colour >> 8) & 255;
      bytes[56 + 4 * slot] = colour >> 16;
    });
    for (let y = 0; y < h; ++y) bytes.set(slots.subarray(y * w, (y + 1) * w), offset + (h - 1 - y) * stride);
    return bytes;
  };

  // The nearest Babyz colour's slot, by squared distance, the lowest slot
  // of those as near: as the command line finds it.
  const nearestSlot = (key) => {
    let best = 0, least = Infinity;
    palette.forEach((colour, slot) => {
      const dr = (colour >> 16) - (key >> 16), dg = ((colour >> 8) & 255) - ((key >> 8) & 255);
      const db = (colour & 255) - (key & 255);
      const distance = dr * dr + dg * dg + db * db;
      if (distance < least) {
        least = distance;
        best = slot;
      }
    });
    return best;
  };

  class View {
    constructor(section, picture) {
      this.section = section;
      this.picture = picture;
      this.img = section.querySelector('img.shown');
      this.map = section.querySelector('canvas.map');
      this.fixed = section.querySelector('canvas.fixed');
      this.before = section.querySelector('canvas.before');
      this.after = section.querySelector('canvas.after');
      this.divider = section.querySelector('.divider');
      this.swipe = section.querySelector('input.swipe');
      this.layers = [...section.querySelectorAll('.layer')];
      this.marks = [...section.querySelectorAll('svg.marks')];
      this.level = section.querySelector('.level');
      this.all = section.querySelector('button[data-all]');
      this.chosen = null;
      this.zoom = 1;
      this.blinked = false;
    }

    // The frames on show: a hidden one has no size.
    get frames() {
      return [...this.section.querySelectorAll('.frame')].filter((frame) => frame.offsetParent !== null);
    }

    async load() {
      const rgba = await decode(this.picture.png);
      const w = (this.w = this.picture.w);
      const h = (this.h = this.picture.h);
      this.keys = new Uint32Array(w * h);
      this.grey = new Uint8Array(w * h);
      for (let i = 0; i < w * h; ++i) {
        const r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
        this.keys[i] = (r << 16) | (g << 8) | b;
        // Luminance faded halfway towards white, as the map files have it.
        const luminance = Math.floor((299 * r + 587 * g + 114 * b + 500) / 1000);
        this.grey[i] = 255 - Math.floor((255 - luminance) / 2);
      }
      if (this.fixed) {
        // fix's slot of each pixel: the blue of its pixel in the PNG; or, in
        // short, each Babyz pixel's own slot and the wrong ones' in turn.
        this.slots = new Uint8Array(w * h);
        if (this.picture.fixed) {
          const fixed = await decode(this.picture.fixed);
          for (let i = 0; i < w * h; ++i) this.slots[i] = fixed[4 * i + 2];
        } else {
          const wrong = bytesOf(this.picture.fixedWrong);
          let next = 0;
          for (let i = 0; i < w * h; ++i) {
            const own = slotOf.get(this.keys[i]);
            this.slots[i] = own === undefined ? wrong[next++] : own;
          }
        }
        const colours = new Uint32Array(w * h);
        for (let i = 0; i < w * h; ++i) colours[i] = palette[this.slots[i]];
        paint(this.fixed, w, h, colours);
        paint(this.after, w, h, colours);
        paint(this.before, w, h, this.keys);
      }
      for (const svg of this.marks) svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
      this.draw();
      this.fit();
      this.section.dataset.ready = 'yes';
    }

    marked(i) {
      return this.chosen === null ? !babyz.has(this.keys[i]) : this.keys[i] === this.chosen;
    }

    // Finds what the marks show: the marked pixels, the groups they make
    // (pixels within two of each other, in the order of their first pixel),
    // and the strays, groups of one, which are easily missed.
    draw() {
      const { w, h } = this;
      const marked = (this.markedPixels = new Uint8Array(w * h));
      for (let i = 0; i < w * h; ++i) marked[i] = this.marked(i) ? 1 : 0;
      const seen = new Uint8Array(w * h);
      this.clusters = [];
      this.strays = [];
      const queue = new Int32Array(w * h);
      for (let first = 0; first < w * h; ++first) {
        if (!marked[first] || seen[first]) continue;
        seen[first] = 1;
        let head = 0, tail = 0;
        queue[tail++] = first;
        let left = w, right = 0, top = h, bottom = 0;
        while (head < tail) {
          const i = queue[head++];
          const x = i % w, y = (i - x) / w;
          left = Math.min(left, x); right = Math.max(right, x);
          top = Math.min(top, y); bottom = Math.max(bottom, y);
          for (let dy = Math.max(-2, -y); dy <= 2 && y + dy < h; ++dy)
            for (let dx = Math.max(-2, -x); dx <= 2 && x + dx < w; ++dx) {
              const j = i + dy * w + dx;
              if (marked[j] && !seen[j]) {
                seen[j] = 1;
                queue[tail++] = j;
              }
            }
        }
        this.clusters.push({ first, left, right, top, bottom, pixels: tail });
        if (tail === 1) this.strays.push(first);
      }
      this.at = -1;
      this.drawMap();
      this.drawMarks();
    }

    // The map: grey, wrong pixels magenta. Shown smaller than 1:1 it is drawn
    // at the size shown, each of its pixels magenta if any pixel it stands
    // for is, so that no wrong pixel drops out.
    drawMap() {
      const { w, h } = this;
      const step = this.zoom < 1 ? Math.round(1 / this.zoom) : 1;
      const mw = Math.ceil(w / step), mh = Math.ceil(h / step);
      this.map.width = mw;
      this.map.height = mh;
      const context = this.map.getContext('2d');
      const out = context.createImageData(mw, mh);
      const data = out.data;
      for (let my = 0; my < mh; ++my)
        for (let mx = 0; mx < mw; ++mx) {
          let wrong = false;
          for (let y = my * step; y < Math.min(h, (my + 1) * step) && !wrong; ++y)
            for (let x = mx * step; x < Math.min(w, (mx + 1) * step) && !wrong; ++x) wrong = this.markedPixels[y * w + x] === 1;
          const o = 4 * (my * mw + mx);
          if (wrong) {
            data[o] = 255; data[o + 1] = 0; data[o + 2] = 255;
          } else {
            data[o] = data[o + 1] = data[o + 2] = this.grey[my * step * w + mx * step];
          }
          data[o + 3] = 255;
        }
      context.putImageData(out, 0, 0);
      this.mapStep = step;
    }

    // A ring round every stray pixel, whatever their number, the same size
    // on screen at any zoom; a square round the group gone to.
    drawMarks() {
      const r = 9 / this.zoom;
      let rings = '';
      for (const i of this.strays) {
        const cx = (i % this.w) + 0.5, cy = Math.floor(i / this.w) + 0.5;
        rings += `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
      }
      // On the map each stray pixel again over the rings, so that another's
      // ring never hides it: the square of pixels it is drawn in.
      const step = this.mapStep || 1;
      let dots = '';
      for (const i of this.strays) {
        const x = i % this.w, y = Math.floor(i / this.w);
        dots += `M${x - (x % step)} ${y - (y % step)}h${step}v${step}h${-step}z`;
      }
      const group = this.clusters[this.at];
      for (const svg of this.marks) {
        const path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
        path.setAttribute('class', 'rings');
        path.setAttribute('d', rings);
        svg.replaceChildren(path);
        if (svg.parentNode.contains(this.map)) {
          const over = document.createElementNS('http://www.w3.org/2000/svg', 'path');
          over.setAttribute('class', 'dots');
          over.setAttribute('d', dots);
          svg.append(over);
        }
        if (group) {
          const pad = 5 / this.zoom;
          const square = document.createElementNS('http://www.w3.org/2000/svg', 'rect');
          square.setAttribute('class', 'current');
          square.setAttribute('x', group.left - pad);
          square.setAttribute('y', group.top - pad);
          square.setAttribute('width', group.right - group.left + 1 + 2 * pad);
          square.setAttribute('height', group.bottom - group.top + 1 + 2 * pad);
          svg.append(square);
        }
      }
    }

    // The next or previous group of wrong pixels, centred at a zoom where it
    // shows: at least 4 x, as close as lets it fill half the frame.
    go(direction) {
      const count = this.clusters.length;
      if (!count) return;
      this.at = this.at < 0 ? (direction > 0 ? 0 : count - 1) : (this.at + direction + count) % count;
      const group = this.clusters[this.at];
      const frame = this.frames[0];
      const gw = group.right - group.left + 1, gh = group.bottom - group.top + 1;
      if (this.zoom < 4) {
        let zoom = 4;
        for (const level of levels)
          if (level > 4 && level <= 16 && gw * level <= frame.clientWidth / 2 && gh * level <= 200) zoom = level;
        this.setZoom(zoom);
      }
      this.look({ px: group.left + gw / 2, py: group.top + gh / 2 });
      const x = group.first % this.w, y = Math.floor(group.first / this.w);
      this.section.dataset.at = `${this.picture.x + x},${this.picture.y + y}`;
      this.drawMarks();
      this.tell(group.first, `Wrong pixels ${this.at + 1} of ${count}` +
        (group.pixels > 1 ? ` (${group.pixels} together)` : '') + ': ');
    }

    // What a pixel is, in the probe's line: its column and row as the
    // command line numbers them, its colour, its slot or its nearest, and
    // what fix makes of it.
    tell(i, before = '') {
      const x = i % this.w, y = Math.floor(i / this.w);
      const key = this.keys[i];
      const hex = (colour) => colour.toString(16).toUpperCase().padStart(6, '0');
      let words = `X ${this.picture.x + x}, Y ${this.picture.y + y}: ${hex(key)}, `;
      const slot = slotOf.get(key) ?? -1;
      if (slot >= 0) {
        words += `Babyz colour, slot ${slot}`;
      } else {
        const near = nearestSlot(key);
        words += `not a Babyz colour; nearest ${hex(palette[near])} (slot ${near}); ` + (this.slots
          ? `fix makes it ${hex(palette[this.slots[i]])} (slot ${this.slots[i]})`
          : 'fix would write nothing');
      }
      this.section.querySelector('.probe').textContent = before + words;
    }

    // Where the frames look, in the picture's pixels: the pixel at the
    // anchor (a frame's middle unless given, in the frame's own terms),
    // which a zoom or a switch of views keeps where it is.
    position(anchor) {
      const frame = this.frames[0];
      // A section hidden by the filter has no frame on show.
      if (!frame) return null;
      const box = frame.getBoundingClientRect();
      const layer = frame.querySelector('.layer').getBoundingClientRect();
      const ax = anchor ? anchor.x : box.width / 2;
      const ay = anchor ? anchor.y : box.height / 2;
      return { anchor, px: (box.left + ax - layer.left) / this.zoom, py: (box.top + ay - layer.top) / this.zoom };
    }

    look(at) {
      if (!at) return;
      const { anchor, px, py } = at;
      for (const frame of this.frames) {
        const box = frame.getBoundingClientRect();
        const layer = frame.querySelector('.layer').getBoundingClientRect();
        frame.scrollLeft += layer.left + px * this.zoom - (box.left + (anchor ? anchor.x : box.width / 2));
        frame.scrollTop += layer.top + py * this.zoom - (box.top + (anchor ? anchor.y : box.height / 2));
      }
    }

    setZoom(zoom, anchor) {
      const at = this.position(anchor);
      this.zoom = zoom;
      const width = `${this.w * zoom}px`, height = `${this.h * zoom}px`;
      for (const element of this.section.querySelectorAll('.layer, .layer > img, .layer > canvas, svg.marks')) {
        element.style.width = width;
        element.style.height = height;
      }
      if (this.keys && (zoom < 1 ? Math.round(1 / zoom) : 1) !== this.mapStep) this.drawMap();
      this.level.textContent = zoom >= 1 ? `${zoom}\u00d7` : `1/${1 / zoom}`;
      this.section.dataset.zoom = zoom;
      this.look(at);
      this.drawMarks();
    }

    step(direction, anchor) {
      // The zoom is always one of the levels.
      const index = levels.indexOf(this.zoom) + direction;
      if (index >= 0 && index < levels.length) this.setZoom(levels[index], anchor);
    }

    fit() {
      const frame = this.frames[0];
      if (!frame) return;
      const room = Math.min((frame.clientWidth - 24) / this.w, 400 / this.h);
      let best = levels[0];
      for (const l of levels) if (l <= room) best = l;
      this.setZoom(best);
    }

    choose(row) {
      const key = row ? Number(row.dataset.key) : null;
      this.chosen = key === this.chosen ? null : key;
      for (const r of this.section.querySelectorAll('tr[data-key]'))
        r.classList.toggle('chosen', this.chosen !== null && Number(r.dataset.key) === this.chosen);
      this.all.hidden = this.chosen === null;
      if (this.keys) this.draw();
    }

    // Side by side, a swipe or a blink, at the same zoom and place.
    setMode(mode) {
      if (!this.fixed) return;
      const at = this.keys && this.position();
      this.section.dataset.mode = mode;
      for (const button of this.section.querySelectorAll('button[data-mode]'))
        button.setAttribute('aria-pressed', String(button.dataset.mode === mode));
      this.swipe.hidden = mode !== 'swipe';
      this.blinked = false;
      this.showCompared();
      if (at) this.look(at);
    }

    blink() {
      if (!this.fixed) return;
      if (this.section.dataset.mode !== 'blink') {
        this.setMode('blink');
        return;
      }
      this.blinked = !this.blinked;
      this.showCompared();
    }

    // In a swipe the repaired picture right of the divider, the original
    // left; in a blink one or the other.
    showCompared() {
      const mode = this.section.dataset.mode;
      const cut = mode === 'swipe' ? Number(this.swipe.value) : mode === 'blink' && !this.blinked ? 100 : 0;
      this.after.style.clipPath = `inset(0 0 0 ${cut}%)`;
      this.divider.style.left = `${cut}%`;
      this.divider.hidden = mode !== 'swipe';
      this.section.querySelector('.compare figcaption').textContent = mode !== 'blink'
        ? 'Original left of the divider, repaired right'
        : this.blinked ? 'Repaired: Blink (B) shows the original' : 'Original: Blink (B) shows the repair';
    }

    moveDivider(by) {
      if (!this.fixed) return;
      if (this.section.dataset.mode !== 'swipe') this.setMode('swipe');
      this.swipe.value = String(Math.min(100, Math.max(0, Number(this.swipe.value) + by)));
      this.showCompared();
    }

    save() {
      const link = make('a', { download: this.picture.file });
      link.href = URL.createObjectURL(new Blob([bitmapOf(this.w, this.h, this.slots)], { type: 'image/bmp' }));
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    wire() {
      const on = (selector, handler) => {
        for (const element of this.section.querySelectorAll(selector)) element.addEventListener('click', handler);
      };
      on('button[data-in]', () => this.step(1));
      on('button[data-out]', () => this.step(-1));
      on('button[data-fit]', () => this.fit());
      on('button[data-save]', () => this.save());
      on('button[data-next]', () => this.go(1));
      on('button[data-previous]', () => this.go(-1));
      on('button[data-picture]', () => goToPicture(1, this.section));
      for (const layer of this.layers) {
        layer.addEventListener('pointermove', (event) => {
          if (!this.keys) return;
          const box = layer.getBoundingClientRect();
          const x = Math.floor((event.clientX - box.left) / this.zoom);
          const y = Math.floor((event.clientY - box.top) / this.zoom);
          if (x >= 0 && y >= 0 && x < this.w && y < this.h) this.tell(y * this.w + x);
        });
      }
      for (const button of this.section.querySelectorAll('button[data-mode]'))
        button.addEventListener('click', () =>
          (button.dataset.mode === 'blink' ? this.blink() : this.setMode(button.dataset.mode)));
      this.all.addEventListener('click', () => this.choose(null));
      if (this.swipe) this.swipe.addEventListener('input', () => this.showCompared());
      for (const frame of this.section.querySelectorAll('.frame')) {
        // The wheel scrolls; with Ctrl (and a pinch, which comes as one) it
        // zooms around the pointer.
        frame.addEventListener('wheel', (event) => {
          if (!this.keys || !event.ctrlKey) return;
          event.preventDefault();
          const box = frame.getBoundingClientRect();
          this.step(event.deltaY < 0 ? 1 : -1, { x: event.clientX - box.left, y: event.clientY - box.top });
        }, { passive: false });
        // The views move together; moved with the keys, the probe tells the
        // pixel in the middle.
        frame.addEventListener('scroll', () => {
          if (frame === document.activeElement && this.keys) {
            const { px, py } = this.position();
            const x = Math.floor(px), y = Math.floor(py);
            if (x >= 0 && y >= 0 && x < this.w && y < this.h) this.tell(y * this.w + x, 'In the middle: ');
          }
          for (const other of this.frames) {
            if (other === frame) continue;
            if (other.scrollLeft !== frame.scrollLeft) other.scrollLeft = frame.scrollLeft;
            if (other.scrollTop !== frame.scrollTop) other.scrollTop = frame.scrollTop;
          }
        });
      }
      // The divider follows a drag across the compared pictures.
      const compare = this.section.querySelector('.compare .layer');
      if (compare && this.swipe) {
        const drag = (event) => {
          if (this.section.dataset.mode !== 'swipe' || !(event.buttons & 1)) return;
          const box = compare.getBoundingClientRect();
          this.swipe.value = String(Math.round(((event.clientX - box.left) / box.width) * 100));
          this.showCompared();
        };
        compare.addEventListener('pointerdown', drag);
        compare.addEventListener('pointermove', drag);
      }
      for (const row of this.section.querySelectorAll('tr[data-key]')) {
        row.addEventListener('click', () => this.choose(row));
        row.addEventListener('keydown', (event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            this.choose(row);
          }
        });
      }
    }
  }

  // Sections are given their views and their pictures decoded as they come
  // near the window, so that a page of thousands opens at once.
  const pictures = new Map();
  const views = new Map();
  const start = (section) => {
    const picture = pictures.get(section);
    if (!picture || section.dataset.built) return;
    observer.unobserve(section);
    build(section, picture);
    if (!picture.png) return;
    const view = new View(section, picture);
    views.set(section, view);
    view.wire();
    view.loaded = view.load().catch((error) => {
      section.dataset.ready = 'failed';
      section.querySelector('.probe').textContent = 'This picture could not be shown: ' + error;
    });
  };
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) if (entry.isIntersecting) start(entry.target);
  }, { rootMargin: '600px' });
  const sections = [...document.querySelectorAll('section.picture')];
  // Where sorted sections go: before what followed them as written.
  const afterSections = sections.length ? sections[sections.length - 1].nextSibling : null;
  sections.forEach((section, i) => {
    pictures.set(section, data.pictures[i]);
    observer.observe(section);
  });

  // A picture's address, page.html#name, opens its section built and in
  // view; the index and the summary's counts are links too.
  const goToAddress = async () => {
    let id = location.hash.slice(1);
    try {
      id = decodeURIComponent(id);
    } catch {
      // Not percent-encoded text: the name as it stands.
    }
    const target = id && document.getElementById(id);
    if (!target) return;
    const details = target.closest('details');
    if (details) details.open = true;
    start(target);
    target.scrollIntoView();
    const view = views.get(target);
    if (view) {
      await view.loaded;
      target.scrollIntoView();
    }
  };
  window.addEventListener('hashchange', goToAddress);

  // What to show and in which order, kept in the address (?show=&sort=),
  // which a reload keeps where a file:// page may be refused storage.
  const settings = new URLSearchParams(location.search);
  const choices = {
    show: [['all', 'All pictures'], ['wrong', 'With wrong colours'], ['unreadable', 'Could not be read']],
    sort: [['given', 'As given'], ['name', 'By name'], ['pixels', 'By wrong pixels']],
  };
  const apply = () => {
    const show = settings.get('show') || 'all';
    const sort = settings.get('sort') || 'given';
    document.body.dataset.show = show;
    const key = {
      given: (section) => Number(section.dataset.order),
      name: (section) => section.querySelector('h2').textContent,
      pixels: (section) => -Number(section.dataset.pixels),
    }[sort] || ((section) => Number(section.dataset.order));
    const sorted = [...sections].sort((a, b) => {
      const ka = key(a), kb = key(b);
      return ka < kb ? -1 : ka > kb ? 1 : Number(a.dataset.order) - Number(b.dataset.order);
    });
    if (sections.length) sections[0].parentNode.insertBefore(fragmentOf(sorted), afterSections);
    for (const select of document.querySelectorAll('.toolbar select'))
      select.value = select.name === 'show' ? show : sort;
  };
  const fragmentOf = (elements) => {
    const fragment = document.createDocumentFragment();
    fragment.append(...elements);
    return fragment;
  };
  const toolbar = make('div', { class: 'toolbar' });
  for (const [name, options] of Object.entries(choices)) {
    const select = make('select', { name, 'aria-label': name === 'show' ? 'Show' : 'Order' },
      ...options.map(([value, text]) => make('option', { value }, text)));
    select.addEventListener('change', () => {
      settings.set(name, select.value);
      history.replaceState(null, '', '?' + settings.toString() + location.hash);
      apply();
    });
    toolbar.append(make('label', {}, name === 'show' ? 'Show ' : 'Order ', select));
  }
  document.querySelector('header').append(toolbar);
  if (sections.length) {
    toolbar.after(make('p', { class: 'hint' }, 'Ctrl and the wheel zoom a picture around the pointer; N and P go ' +
      'to the next and previous wrong pixel, J and K to the next and previous picture. Press ? for every key. Choose a colour in a table to mark only its ' +
      'pixels.'));
  }

  // The picture keys act on: the one holding the focus, else the first on
  // show in the middle of the window.
  const shownSections = () => [...document.querySelectorAll('section.picture')].filter((e) => e.offsetParent !== null);
  const current = () => {
    const focused = document.activeElement && document.activeElement.closest('section.picture');
    if (focused) return focused;
    return shownSections().find((section) => {
      const box = section.getBoundingClientRect();
      return box.bottom > innerHeight * 0.3 && box.top < innerHeight * 0.7;
    }) || shownSections().find((section) => section.getBoundingClientRect().bottom > 0);
  };
  const goToPicture = (direction, from = current()) => {
    const list = shownSections();
    const here = list.indexOf(from);
    const target = list[here < 0 ? 0 : here + direction];
    if (!target) return;
    start(target);
    const heading = target.querySelector('h2');
    heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
    target.scrollIntoView();
  };
  // Every key, once: what it does and how the list of keys says it.
  const keyTable = [
    [['?'], 'Show or hide this list of keys', () => toggleKeys()],
    [['n'], 'Next wrong pixel, or group of them', (view) => view.go(1)],
    [['p'], 'Previous wrong pixel, or group of them', (view) => view.go(-1)],
    [['j'], 'Next picture', () => goToPicture(1)],
    [['k'], 'Previous picture', () => goToPicture(-1)],
    [['+', '='], 'Zoom in', (view) => view.step(1)],
    [['-'], 'Zoom out', (view) => view.step(-1)],
    [['0'], 'Fit the picture to its frame', (view) => view.fit()],
    [['s'], 'Original, repair and map side by side', (view) => view.setMode('side')],
    [['w'], 'Swipe: a divider between original and repair', (view) => view.setMode('swipe')],
    [['b'], 'Blink between original and repair', (view) => view.blink()],
    [['[', ']'], 'Move the divider left or right', (view, key) => view.moveDivider(key === '[' ? -10 : 10)],
    [['a'], 'Mark every wrong colour again, not only the chosen one', (view) => view.chosen !== null && view.choose(null)],
    [['d'], 'Save the repaired picture', (view) => view.picture.file && view.save()],
  ];
  const described = {
    '?': '?', '+': '+', '=': '=', '-': '\u2212', '[': '[', ']': ']',
  };
  const keyList = make('dialog', { class: 'keys', 'aria-label': 'Keys' }, make('h2', {}, 'Keys'),
    make('table', {}, make('tbody', {}, ...keyTable.map(([names, words]) =>
      make('tr', {}, make('td', {}, ...names.map((name) => make('kbd', {}, described[name] || name.toUpperCase()))),
        make('td', {}, words))),
    make('tr', {}, make('td', {}, make('kbd', {}, 'Tab')), make('td', {}, 'The next control; arrows move a picture in ' +
      'its frame, Enter or Space chooses a colour of a table'))),
    ), make('p', {}, 'Pointing at a pixel, or going to it, tells its column and row, its colour and what fix ' +
      'makes of it.'), button({ 'data-close': '' }, 'Close'));
  document.body.append(keyList);
  keyList.querySelector('button[data-close]').addEventListener('click', () => keyList.close());
  const toggleKeys = () => (keyList.open ? keyList.close() : keyList.showModal());
  const actions = new Map();
  for (const [names, , action] of keyTable) for (const name of names) actions.set(name, action);
  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target.closest && event.target.closest('input, select, textarea')) return;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const action = actions.get(key);
    if (!action || (keyList.open && key !== '?')) return;
    event.preventDefault();
    const section = current();
    const view = section && views.get(section);
    // Keys of a picture need one built; the others do not.
    if (view && view.keys) action(view, key);
    else if (action.length === 0) action();
  });
  apply();
  goToAddress();

  // Printing (and saving as PDF) shows every picture: each section is
  // built before the page is laid out for paper.
  const buildAll = () => {
    for (const section of sections) start(section);
  };
  window.addEventListener('beforeprint', buildAll);
  matchMedia('print').addEventListener('change', (event) => {
    if (event.matches) buildAll();
  });
})();
