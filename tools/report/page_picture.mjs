// Draws the README's picture of the report page, docs/report-page.png: a cot
// whose blanket was drawn with a soft brush (its edge blended into the sky)
// and two stray pixels, checked with --report beside its repaired copy and a
// broken file, then the page in Debian's
// chromium, headless, at 1200 x 1000. Usage, after a build and the report
// page's tests (which install playwright-core):
//   node tools/report/page_picture.mjs build/cli/tintwell-cli build/tests/report/node docs/report-page.png
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { bmp24 } from '../../tests/support/bmp24.mjs';

const [cli, modules, out] = process.argv.slice(2).map((p) => path.resolve(p));
const { chromium } = createRequire(path.join(modules, 'package.json'))('playwright-core');

const W = 56, H = 40;
const sky = 0xadd6f7, wood = 0x8c5242, blanket = 0xf7bdf7;
const mix = (a, b, t) => [16, 8, 0].reduce((c, s) =>
  c | (Math.round(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t) << s), 0);
const pixels = Array.from({ length: H }, (_, y) => Array.from({ length: W }, (_, x) => {
  if ((y >= 24 && y < 32 && x >= 6 && x < 50) || (y >= 14 && y < 24 && (x >= 8 && x < 12 || x >= 44 && x < 48))) return wood;
  // The blanket: an ellipse whose edge a soft brush blended into the sky.
  const d = Math.hypot((x + 0.5 - 28) / 10, (y + 0.5 - 15) / 8);
  return d < 0.85 ? blanket : d < 1.05 ? mix(blanket, sky, (d - 0.85) / 0.2) : sky;
}));
pixels[3][3] = pixels[37][52] = 0xf0f0f0;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tintwell-page-picture-'));
try {
  fs.writeFileSync(path.join(work, 'cot.bmp'), bmp24(pixels));
  execFileSync(cli, ['fix', 'cot.bmp'], { cwd: work, stdio: 'pipe' });
  fs.writeFileSync(path.join(work, 'broken.bmp'), 'BMxx');
  const page = path.join(work, 'page.html');
  try {
    execFileSync(cli, ['check', '--report', page, 'cot.bmp', 'broken.bmp', 'cot.bmp.fixed.bmp'],
      { cwd: work, stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: wrong colours, as expected
  }
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const tab = await browser.newPage({ viewport: { width: 1200, height: 1000 } });
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForSelector('section.picture[data-ready="yes"]');
    // Pointing at a smoothed pixel of the blanket's edge.
    const layer = await tab.locator('figure.original .layer').boundingBox();
    const zoom = Number(await tab.locator('section.picture').getAttribute('data-zoom'));
    await tab.mouse.move(layer.x + 18.5 * zoom, layer.y + 15.5 * zoom);
    await tab.screenshot({ path: out });
  } finally {
    await browser.close();
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
