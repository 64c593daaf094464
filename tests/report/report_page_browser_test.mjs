// The report page in a real browser: Debian's chromium, headless, driven over
// the DevTools protocol by playwright-core, the page opened from a file://
// address with the network off. Usage:
//   node report_page_browser_test.mjs TINTWELL_CLI WORK_FOLDER NODE_MODULES_FOLDER
// Writes its screenshots into WORK_FOLDER; exits 1 at the first failure.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { bmp24 } from '../support/bmp24.mjs';

const [cli, work, modules] = process.argv.slice(2).map((p) => path.resolve(p));
// Each program this test starts is ended after this long, and the whole test
// well before ctest's deadline, so that a hang is told and leaves no browser
// behind.
const kProgramMs = 60_000;
const kTestMs = 200_000;
const { chromium } = createRequire(path.join(modules, 'package.json'))('playwright-core');

// A green sprite with a pink square, two stray F0F0F0 pixels (EFEFEF is
// Babyz) and one 123456, seen first.
const W = 64, H = 48;
const strays = { 0xf0f0f0: [[40, 5], [50, 40]], 0x123456: [[12, 2]] };
const sprite = Array.from({ length: H }, (_, y) =>
  Array.from({ length: W }, (_, x) => (x >= 10 && x < 30 && y >= 10 && y < 30 ? 0xf7bdf7 : 0x219431)));
for (const [colour, places] of Object.entries(strays)) for (const [x, y] of places) sprite[y][x] = Number(colour);

// The same with 123456 replaced by a colour near the sprite's green, so that
// fix repairs it, and the square's right edge smoothed over two columns:
// B0AFB5 is nearest ADADAD, but fix keeps the edge hard, pink and green.
const near = sprite.map((row, y) => row.map((c, x) => {
  if (y >= 10 && y < 30 && (x === 30 || x === 31)) return x === 30 ? 0xb0afb5 : 0x68a273;
  return c === 0x123456 ? 0x209530 : c;
}));

// An 8-bit bitmap's pixels as 0xRRGGBB, top row first, through its table.
function readBmp8(bytes) {
  const width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  assert.equal(bytes.readUInt16LE(28), 8);
  const stride = Math.ceil(width / 4) * 4, offset = bytes.readUInt32LE(10);
  const colour = (slot) => bytes.readUIntBE(54 + 4 * slot, 3);  // B G R: reversed below
  const rgb = (slot) => { const bgr = colour(slot); return ((bgr & 0xff) << 16) | (bgr & 0xff00) | (bgr >> 16); };
  return Array.from({ length: height }, (_, y) => Array.from({ length: width },
    (_, x) => rgb(bytes[offset + (height - 1 - y) * stride + x])));
}

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const hostile = '<img src=x onerror=alert(1)>.bmp';
fs.writeFileSync(path.join(work, 'sprite.bmp'), bmp24(sprite));
fs.writeFileSync(path.join(work, 'near.bmp'), bmp24(near));
fs.writeFileSync(path.join(work, hostile), bmp24(sprite));
fs.writeFileSync(path.join(work, 'clean.bmp'), bmp24([[0x000000, 0xffffff]]));
fs.writeFileSync(path.join(work, 'broken.bmp'), Buffer.from('BMxx'));
const pagePath = path.join(work, 'page.html');
let status = 0;
try {
  execFileSync(cli, ['check', '--report', pagePath, 'sprite.bmp', 'near.bmp', hostile, 'clean.bmp', 'broken.bmp'],
    { cwd: work, stdio: 'pipe', timeout: kProgramMs });
} catch (error) {
  status = error.status;
}
assert.equal(status, 1, 'check exits 1 when a picture has wrong colours');

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  // Every fetch the network would make fails, and is counted below anyway.
  args: ['--no-sandbox', '--proxy-server=127.0.0.1:9'],
});
const failures = [];
const watchdog = setTimeout(() => {
  console.error(`report page test: no end after ${kTestMs / 1000} s`);
  browser.close().finally(() => process.exit(1));
}, kTestMs);
try {
  const context = await browser.newContext({ offline: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const pageUrl = pathToFileURL(pagePath).href;
  const pageUrls = new Set([pageUrl]);
  const fetched = [];
  page.on('request', (request) => {
    // The page itself, with its settings or address of a picture.
    if (!pageUrls.has(request.url().replace(/[?#].*/, ''))) fetched.push(request.url());
  });
  const refused = [];
  page.on('requestfailed', (request) => refused.push(`${request.url()} ${request.failure()?.errorText}`));
  const dialogs = [];
  page.on('dialog', async (dialog) => {
    dialogs.push(dialog.message());
    await dialog.dismiss();
  });
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));

  await page.goto(pageUrl);
  // Every name and wrong colour is in the page's text at once, built or not.
  const text = await page.evaluate(() => document.body.innerText);
  for (const words of ['sprite.bmp', 'near.bmp', hostile, '123456', '209530', 'F0F0F0', 'clean.bmp', 'broken.bmp'])
    assert.ok(text.includes(words), words);
  const count = (kind) => page.textContent(`[data-count="${kind}"]`);
  const inView = (locator) => locator.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return r.top >= -1 && r.top < innerHeight;
  });
  assert.equal(await count('wrong'), '3');
  assert.equal(await count('unreadable'), '1');
  assert.equal(await count('clean'), '1');
  assert.match(await page.textContent('section.unreadable'), /broken\.bmp: truncated header/);
  assert.deepEqual(await page.$$eval('section.clean li', (items) => items.map((i) => i.textContent)), ['clean.bmp']);


  // The map marks the wrong pixels, then only the chosen colour's.
  const section = page.locator('section.picture').first();
  await section.scrollIntoViewIfNeeded();
  await page.waitForSelector('section.picture[data-ready="yes"]');
  const markedIn = (section) => section.locator('canvas.map').evaluate((canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const places = [];
    for (let i = 0; i < canvas.width * canvas.height; ++i)
      if (data[4 * i] === 255 && data[4 * i + 1] === 0 && data[4 * i + 2] === 255)
        places.push([i % canvas.width, Math.floor(i / canvas.width)]);
    return places;
  });
  const marked = () => markedIn(section);
  const sorted = (places) => [...places].sort((a, b) => a[1] - b[1] || a[0] - b[0]);
  const everyWrong = sorted([...strays[0xf0f0f0], ...strays[0x123456]]);
  assert.deepEqual(sorted(await marked()), everyWrong);
  const row = (hex) => section.locator(`tr[data-key="${parseInt(hex, 16)}"]`);
  await row('F0F0F0').click();
  assert.deepEqual(sorted(await marked()), sorted(strays[0xf0f0f0]));
  assert.equal(await section.locator('tr.chosen').count(), 1);
  await page.screenshot({ path: path.join(work, 'chosen.png') });
  await row('123456').click();
  assert.deepEqual(sorted(await marked()), sorted(strays[0x123456]));
  await row('123456').click();  // again: every wrong colour
  assert.deepEqual(sorted(await marked()), everyWrong);
  // A Babyz pixel is grey as in the map files: 219431's luminance, 102,
  // halfway towards white.
  const grey = await section.locator('canvas.map').evaluate((c) => [...c.getContext('2d').getImageData(0, 0, 1, 1).data]);
  assert.deepEqual(grey, [179, 179, 179, 255]);

  // Zoom: the buttons and the wheel change it, hard pixel edges throughout.
  const shown = section.locator('img.shown');
  assert.equal(await shown.evaluate((img) => getComputedStyle(img).imageRendering), 'pixelated');
  const zoom = async () => Number(await section.getAttribute('data-zoom'));
  const before = await zoom();
  assert.ok(before >= 4, `a sprite is fitted large enough to see its stray pixels (${before}x)`);
  await section.locator('button[data-in]').click();
  const zoomedIn = await zoom();
  assert.ok(zoomedIn > before);
  assert.equal((await shown.boundingBox()).width, W * zoomedIn);
  await section.locator('button[data-fit]').click();
  assert.equal(await zoom(), before);
  // The wheel scrolls the page; Ctrl and the wheel zoom, the pixel under the
  // pointer staying under it.
  await page.evaluate(() => window.scrollTo(0, 0));
  const layer = section.locator('figure.original .layer');
  let box = await layer.boundingBox();
  const pointer = { x: box.x + 40.5 * before, y: box.y + 5.5 * before };
  await page.mouse.move(pointer.x, pointer.y);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction(() => window.scrollY > 0);
  assert.equal(await zoom(), before, 'the wheel alone does not zoom');
  // Zoomed in far enough that the frame scrolls both ways, the pointer on
  // (44, 20).
  for (let i = 0; i < 3; ++i) await section.locator('button[data-in]').click();
  const inZoom = await zoom();
  await section.locator('figure.original .frame').evaluate((f, z) => {
    f.scrollLeft = 40 * z - f.clientWidth / 2;
    f.scrollTop = 24 * z - f.clientHeight / 2;
  }, inZoom);
  box = await layer.boundingBox();
  pointer.x = box.x + 44.5 * inZoom;
  pointer.y = box.y + 20.5 * inZoom;
  await page.mouse.move(pointer.x, pointer.y);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -120);
  await page.keyboard.up('Control');
  const zoomed = await zoom();
  assert.ok(zoomed > inZoom, 'Ctrl and the wheel zoom in');
  box = await layer.boundingBox();
  assert.deepEqual([Math.floor((pointer.x - box.x) / zoomed), Math.floor((pointer.y - box.y) / zoomed)], [44, 20],
    'the pixel under the pointer stays');
  await section.locator('button[data-fit]').click();

  // The table lists the colours with most pixels first, by first pixel on
  // request.
  const rowOrder = () => section.locator('tr[data-key] td:first-child').allTextContents();
  assert.deepEqual(await rowOrder(), ['F0F0F0', '123456']);
  await section.locator('button[data-order]').click();
  assert.deepEqual(await rowOrder(), ['123456', 'F0F0F0']);
  await section.locator('button[data-order]').click();
  assert.deepEqual(await rowOrder(), ['F0F0F0', '123456']);
  // A ring round each stray pixel, in each view shown.
  const ringsIn = (section) => section.locator('svg.marks path.rings').evaluateAll((paths) =>
    paths.filter((p) => p.closest('.frame').offsetParent !== null).map((p) => (p.getAttribute('d').match(/M/g) || []).length));
  assert.deepEqual(await ringsIn(section), [3, 3]);

  // Next and previous go to each wrong pixel in turn, in reading order,
  // centred; the keys N and P as the buttons.
  const at = () => section.getAttribute('data-at');
  const visits = [];
  for (let i = 0; i < 4; ++i) {
    await section.locator('button[data-next]').click();
    visits.push(await at());
  }
  assert.deepEqual(visits, ['12,2', '40,5', '50,40', '12,2']);
  await page.keyboard.press('p');
  assert.equal(await at(), '50,40');
  await page.keyboard.press('n');
  assert.equal(await at(), '12,2');
  assert.match(await section.locator('.probe').textContent(), /^Wrong pixels 1 of 3: X 12, Y 2: 123456/);
  await section.locator('button[data-fit]').click();
  // J goes to the next picture, K back.
  const focusedPicture = () => page.evaluate(() => document.activeElement.closest('section.picture')?.id);
  await page.keyboard.press('j');
  assert.equal(await focusedPicture(), 'near.bmp');
  assert.ok(await inView(page.locator('section.picture[id="near.bmp"]')));
  await page.keyboard.press('k');
  assert.equal(await focusedPicture(), 'sprite.bmp');
  await section.locator('button[data-picture]').click();
  assert.equal(await focusedPicture(), 'near.bmp', 'and the button');

  // Where fix would refuse, the page says why and shows no repair.
  assert.match(await section.locator('figure.refused').textContent(), /No repair\. Nothing, as it stands: 1 colour is farther than 24\.0/);
  assert.equal(await section.locator('canvas.fixed, button[data-save]').count(), 0);

  // Where it repairs, the repaired view holds fix's pixels, and saving it
  // gives fix's file, which converts.
  execFileSync(cli, ['fix', 'near.bmp'], { cwd: work, stdio: 'pipe', timeout: kProgramMs });
  const fixedFile = fs.readFileSync(path.join(work, 'near.bmp.fixed.bmp'));
  const mended = page.locator('section.picture').nth(1);
  await mended.scrollIntoViewIfNeeded();
  await page.waitForSelector('section.picture:nth-of-type(2)[data-ready="yes"]');
  const pixelsOf = (canvas) => canvas.evaluate((c) => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return Array.from({ length: c.height }, (_, y) => Array.from({ length: c.width },
      (_, x) => (data[4 * (y * c.width + x)] << 16) | (data[4 * (y * c.width + x) + 1] << 8) | data[4 * (y * c.width + x) + 2]));
  });
  assert.deepEqual(await pixelsOf(mended.locator('canvas.fixed')), readBmp8(fixedFile));
  assert.equal(readBmp8(fixedFile)[10][30], 0xf7bdf7, 'the smoothed edge is kept hard, not made ADADAD');
  assert.equal((await mended.locator(`tr[data-key="${0xb0afb5}"] td:last-child`).textContent()).trim(),
    'edge kept hard: F7BDF7 (20 pixels)');
  const [download] = await Promise.all([page.waitForEvent('download'), mended.locator('button[data-save]').click()]);
  assert.equal(download.suggestedFilename(), 'near.bmp.fixed.bmp');
  const saved = path.join(work, 'saved', 'near.bmp.fixed.bmp');
  await download.saveAs(saved);
  assert.ok(fs.readFileSync(saved).equals(fixedFile), 'the saved file is the one fix writes');
  execFileSync(cli, ['convert', saved], { stdio: 'pipe', timeout: kProgramMs });
  assert.ok(fs.existsSync(saved + '.baf'), 'the repaired picture converts');

  // Pointing at a pixel of any view tells its column and row, its colour,
  // its slot or its nearest, and what fix makes of it.
  const pointAt = async (figure, x, y) => {
    const box = await mended.locator(`figure:has(.${figure}) .layer`).boundingBox();
    const z = Number(await mended.getAttribute('data-zoom'));
    await page.mouse.move(box.x + (x + 0.5) * z, box.y + (y + 0.5) * z);
    return mended.locator('.probe').textContent();
  };
  const pointed = [
    ['shown', 12, 2, 'X 12, Y 2: 209530, not a Babyz colour; nearest 219431 (slot 122); fix makes it 219431 (slot 122)'],
    ['fixed', 40, 5, 'X 40, Y 5: F0F0F0, not a Babyz colour; nearest EFEFEF (slot 65); fix makes it EFEFEF (slot 65)'],
    ['map', 0, 0, 'X 0, Y 0: 219431, Babyz colour, slot 122'],
  ];
  for (const [figure, x, y, words] of pointed) assert.equal(await pointAt(figure, x, y), words, figure);

  // Swipe and blink show original and repair in one frame, at the zoom and
  // place the side-by-side views had; what the screen shows at a repaired
  // pixel tells which one is on show.
  for (let i = 0; i < 3; ++i) await mended.locator('button[data-in]').click();
  const frameOf = (figure) => mended.locator(`figure.${figure} .frame`);
  // The middle of the frame on (40, 24), away from the edges.
  await frameOf('original').evaluate((f, zoom) => {
    f.scrollLeft = 40.5 * zoom - f.clientWidth / 2;
    f.scrollTop = 24.5 * zoom - f.clientHeight / 2;
  }, Number(await mended.getAttribute('data-zoom')));
  // The picture's pixel at the middle of a frame.
  const place = async (figure) => frameOf(figure).evaluate((f, zoom) =>
    [Math.floor((f.scrollLeft + f.clientWidth / 2) / zoom), Math.floor((f.scrollTop + f.clientHeight / 2) / zoom)],
  Number(await mended.getAttribute('data-zoom')));
  const sideZoom = Number(await mended.getAttribute('data-zoom'));
  const sidePlace = await place('original');
  // On screen, a pixel of the picture.
  await mended.locator('button[data-mode="swipe"]').click();
  assert.equal(Number(await mended.getAttribute('data-zoom')), sideZoom);
  assert.deepEqual(await place('compare'), sidePlace, 'the swipe looks where the views looked');
  assert.equal(await frameOf('original').isVisible(), false);
  // What the compare frame shows on screen at a pixel of the picture.
  const screenAt = async (x, y) => {
    const frame = frameOf('compare');
    const shot = await frame.screenshot();
    const [left, top] = await frame.evaluate((f, [x, y, zoom]) => {
      const frameBox = f.getBoundingClientRect(), layer = f.querySelector('.layer').getBoundingClientRect();
      return [layer.left - frameBox.left + (x + 0.5) * zoom, layer.top - frameBox.top + (y + 0.5) * zoom];
    }, [x, y, Number(await mended.getAttribute('data-zoom'))]);
    return page.evaluate(async ([bytes, left, top]) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const d = g.getImageData(Math.floor(left), Math.floor(top), 1, 1).data;
      return (d[0] << 16) | (d[1] << 8) | d[2];
    }, [[...shot], left, top]);
  };
  const setDivider = (value) => mended.locator('input.swipe').evaluate((input, v) => {
    input.value = v;
    input.dispatchEvent(new Event('input'));
  }, value);
  await setDivider(100);
  const original = await screenAt(50, 40);
  await setDivider(0);
  const repaired = await screenAt(50, 40);
  assert.notEqual(original, repaired, 'the divider moves between original and repair');
  // Dragged across the pictures, the divider follows the pointer.
  const seen = await frameOf('compare').boundingBox();
  const pictureBox = await frameOf('compare').locator('.layer').boundingBox();
  await page.mouse.move(seen.x + seen.width / 3, seen.y + seen.height / 2);
  await page.mouse.down();
  const dropAt = seen.x + seen.width / 2;
  await page.mouse.move(dropAt, seen.y + seen.height / 2, { steps: 4 });
  await page.mouse.up();
  assert.equal(Number(await mended.locator('input.swipe').inputValue()),
    Math.round(((dropAt - pictureBox.x) / pictureBox.width) * 100));
  await mended.locator('button[data-mode="blink"]').click();
  assert.deepEqual(await place('compare'), sidePlace);
  assert.equal(await screenAt(50, 40), original);
  await mended.locator('button[data-mode="blink"]').click();
  assert.equal(await screenAt(50, 40), repaired, 'a blink shows the repair in place');
  assert.equal(Number(await mended.getAttribute('data-zoom')), sideZoom);
  await page.screenshot({ path: path.join(work, 'blink.png') });
  await mended.locator('button[data-mode="side"]').click();
  assert.deepEqual(await place('original'), sidePlace, 'back side by side, at the same place');

  const second = page.locator('section.picture').nth(2);
  await second.scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.querySelectorAll('section.picture')[2]?.dataset.ready === 'yes');
  // The hostile name is a heading's text, and made no element of its own.
  const headings = await page.$$eval('section.picture h2', (hs) => hs.map((h) => h.textContent));
  assert.deepEqual(headings, ['sprite.bmp', 'near.bmp', hostile]);
  assert.equal(await page.locator('img').count(), 3, 'only the three pictures are images');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(work, 'page.png') });

  assert.deepEqual(dialogs, [], 'no script of a name ran');
  assert.deepEqual(fetched, [], 'nothing fetched');
  assert.deepEqual(problems, [], 'no error, no refused script or style');

  // Keys for what the buttons do, each listed by ?; Tab reaches the
  // controls, and shows where it is.
  await page.keyboard.press('Escape');
  await mended.locator('button[data-fit]').focus();
  await page.keyboard.press('0');
  const fitted = Number(await mended.getAttribute('data-zoom'));
  await page.keyboard.press('+');
  assert.ok(Number(await mended.getAttribute('data-zoom')) > fitted, '+ zooms in');
  await page.keyboard.press('0');
  assert.equal(Number(await mended.getAttribute('data-zoom')), fitted, '0 fits');
  for (const [key, mode] of [['w', 'swipe'], ['b', 'blink'], ['s', 'side']]) {
    await page.keyboard.press(key);
    assert.equal(await mended.getAttribute('data-mode'), mode, key);
  }
  await page.keyboard.press('?');
  const keyList = page.locator('dialog.keys');
  assert.ok(await keyList.isVisible());
  for (const key of ['N', 'P', 'J', 'B', 'W', 'D']) assert.ok((await keyList.locator('kbd').allTextContents()).includes(key), key);
  await page.screenshot({ path: path.join(work, 'keys.png') });
  await page.keyboard.press('Escape');
  assert.equal(await keyList.isVisible(), false);
  const outline = () => page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return [document.activeElement.tagName, style.outlineStyle, style.outlineWidth];
  });
  await page.keyboard.press('Tab');
  const [tag, style, width] = await outline();
  assert.equal(tag, 'BUTTON');
  assert.notEqual(style, 'none', 'the focus shows');
  assert.notEqual(width, '0px');

  // A picture's address opens its section, built and in view; the summary's
  // counts and the index are links.
  await page.goto(pageUrl + '#' + encodeURIComponent('near.bmp'));
  const nearSection = page.locator('section.picture[id="near.bmp"]');
  await page.waitForSelector('section.picture[id="near.bmp"][data-ready="yes"]');
  assert.ok(await inView(nearSection), '#near.bmp is in view');
  await page.click('[data-count="unreadable"]');
  assert.ok(await inView(page.locator('section.unreadable')));
  await page.click('[data-count="wrong"]');
  await page.locator('details.index a', { hasText: hostile }).click();
  assert.ok(await inView(page.locator('section.picture').nth(2)));

  // Filters and sorting stay in the address, and so over a reload.
  const headingOrder = () => page.locator('section.picture h2').allTextContents();
  await page.selectOption('select[name="sort"]', 'name');
  assert.deepEqual(await headingOrder(), [hostile, 'near.bmp', 'sprite.bmp']);
  await page.selectOption('select[name="show"]', 'wrong');
  assert.equal(await page.locator('section.unreadable').isVisible(), false);
  await page.reload();
  assert.deepEqual(await headingOrder(), [hostile, 'near.bmp', 'sprite.bmp']);
  assert.equal(await page.locator('section.unreadable').isVisible(), false);
  assert.equal(await page.inputValue('select[name="sort"]'), 'name');
  await page.selectOption('select[name="show"]', 'unreadable');
  assert.equal(await page.locator('section.picture').first().isVisible(), false);
  assert.ok(await page.locator('section.unreadable').isVisible());

  // A page of many pictures builds only those near the window; one far down
  // is built once scrolled to, and marks exactly its chosen colour's pixels.
  const many = 60;
  const names = Array.from({ length: many }, (_, i) => `many${String(i).padStart(2, '0')}.bmp`);
  for (const name of names) fs.writeFileSync(path.join(work, name), bmp24(sprite));
  const manyPath = path.join(work, 'many.html');
  try {
    execFileSync(cli, ['check', '--report', manyPath, ...names], { cwd: work, stdio: 'pipe', timeout: kProgramMs });
  } catch (error) {
    assert.equal(error.status, 1);
  }
  const manyUrl = pathToFileURL(manyPath).href;
  pageUrls.add(manyUrl);
  await page.goto(manyUrl);
  assert.equal(await count('wrong'), String(many));
  await page.waitForSelector('section.picture[data-ready="yes"]');
  const built = await page.locator('section.picture[data-built]').count();
  assert.ok(built >= 1 && built < 10, `only the sections near the window are built (${built})`);
  const last = page.locator('section.picture').last();
  await last.scrollIntoViewIfNeeded();
  await page.waitForSelector(`section.picture:last-of-type[data-ready="yes"]`);
  assert.equal(await last.locator('h2').textContent(), names[many - 1]);
  assert.deepEqual(sorted(await markedIn(last)), everyWrong);
  await last.locator(`tr[data-key="${0x123456}"]`).click();
  assert.deepEqual(sorted(await markedIn(last)), sorted(strays[0x123456]));
  assert.equal(await page.locator('tr.chosen').count(), 1, 'only the chosen row of that picture');
  await last.locator('button[data-in]').click();
  assert.ok(Number(await last.getAttribute('data-zoom')) > before, 'its zoom works');
  assert.deepEqual(dialogs, []);
  assert.deepEqual(fetched, []);
  assert.deepEqual(problems, []);

  // Printed, every section is built: the PDF holds every picture's name and
  // colour table.
  await page.emulateMedia({ media: 'print' });
  await page.waitForFunction((n) => document.querySelectorAll('section.picture[data-built]').length === n, many);
  const pdf = path.join(work, 'many.pdf');
  await page.pdf({ path: pdf });
  await page.emulateMedia({ media: 'screen' });
  const printed = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8', timeout: kProgramMs });
  for (const name of names) assert.ok(printed.includes(name), `${name} is in the PDF`);
  for (const colour of ['F0F0F0', '123456'])
    assert.equal(printed.split(colour).length - 1, many, `a table row of ${colour} for each picture`);

  // 100 strays on a 1024 x 1024 picture, two in its corners: at the first
  // zoom, smaller than 1:1, each shows on the screen's map, each has its
  // ring, and the corner's ring is whole.
  const side = 1024;
  const big = Array.from({ length: side }, () => new Array(side).fill(0x219431));
  const places = [[0, 0], [side - 1, side - 1]];
  for (let i = 0; places.length < 100; ++i) places.push([(i * 397 + 11) % side, (i * 631 + 29) % side]);
  for (const [x, y] of places) big[y][x] = 0xf0f0f0;
  fs.writeFileSync(path.join(work, 'strays.bmp'), bmp24(big));
  const bigPath = path.join(work, 'strays.html');
  try {
    execFileSync(cli, ['check', '--report', bigPath, 'strays.bmp'], { cwd: work, stdio: 'pipe', timeout: kProgramMs });
  } catch (error) {
    assert.equal(error.status, 1);
  }
  pageUrls.add(pathToFileURL(bigPath).href);
  await page.goto(pathToFileURL(bigPath).href);
  await page.waitForSelector('section.picture[data-ready="yes"]');
  const bigSection = page.locator('section.picture');
  const firstZoom = Number(await bigSection.getAttribute('data-zoom'));
  assert.ok(firstZoom < 1, `shown smaller than 1:1 (${firstZoom})`);
  const mapFrame = bigSection.locator('figure:has(canvas.map) .frame');
  const shot = await mapFrame.screenshot();
  const origin = await mapFrame.evaluate((f) => {
    const frame = f.getBoundingClientRect(), layer = f.querySelector('.layer').getBoundingClientRect();
    return [layer.left - frame.left, layer.top - frame.top];
  });
  const missing = await page.evaluate(async ([bytes, places, zoom, [left, top]]) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const magenta = (x, y) => {
      const o = 4 * (Math.floor(y) * bitmap.width + Math.floor(x));
      return d[o] > 200 && d[o + 1] < 60 && d[o + 2] > 200;
    };
    // Each at the middle of the screen pixel it falls in.
    const lost = places.filter(([x, y]) => !magenta(left + Math.floor(x * zoom) + 0.5, top + Math.floor(y * zoom) + 0.5));
    // Ring pixels left of the picture's top-left corner, in the room round it.
    let ring = 0;
    for (let y = Math.floor(top); y < top + 10; ++y)
      for (let x = Math.floor(left) - 10; x < left; ++x) ring += d[4 * (y * bitmap.width + x) + 2] > d[4 * (y * bitmap.width + x)] + 60;
    return { lost, ring };
  }, [[...shot], places, firstZoom, origin]);
  await page.screenshot({ path: path.join(work, 'strays.png') });
  assert.deepEqual(missing.lost, [], 'every stray shows on the map');
  assert.ok(missing.ring > 3, 'the corner ring is drawn outside the picture, not cut');
  assert.deepEqual(await ringsIn(bigSection), [100, 100, 100]);

  // And the policy refuses what the page never asks for: a picture from
  // elsewhere, and a script in the page not its own. The browser tells of
  // each such request, refused before it left.
  await page.evaluate(() => {
    const img = document.createElement('img');
    img.src = 'http://127.0.0.1:9/x.png';
    document.body.append(img);
    const frame = document.createElement('div');
    frame.innerHTML = '<img src=x onerror="alert(3)">';
    document.body.append(frame);
  });
  for (let i = 0; i < 100 && refused.length < 2; ++i) await page.waitForTimeout(50);
  assert.deepEqual(dialogs, [], 'an inline handler is refused');
  assert.equal(fetched.length, 2);
  assert.deepEqual(refused.sort(), fetched.sort().map((url) => `${url} csp`));
  assert.ok(problems.some((p) => /Content Security Policy/.test(p)), problems.join('\n'));

  // With scripts off the page says its pictures need them, and its tables
  // show.
  const off = await browser.newContext({ javaScriptEnabled: false, offline: true });
  const still = await off.newPage();
  await still.goto(pageUrl);
  assert.ok(await still.locator('.noscript').isVisible());
  assert.match(await still.locator('.noscript').textContent(), /script/);
  const stillRows = still.locator('section.picture[id="sprite.bmp"] tbody tr');
  assert.ok(await stillRows.first().isVisible());
  assert.deepEqual(await stillRows.locator('td:first-child').allTextContents(), ['F0F0F0', '123456']);
  await still.screenshot({ path: path.join(work, 'noscript.png') });
  await off.close();
} catch (error) {
  failures.push(error);
} finally {
  clearTimeout(watchdog);
  await browser.close();
}
if (failures.length) {
  console.error(failures[0]);
  process.exit(1);
}
console.log('report page: counts, marks, zoom, hostile name, nothing fetched: ok');
