// How long Debian's chromium takes to open a report page from file://: until
// its load event, and until the first picture is drawn with its map; median of
// three. Usage: node report_open.mjs NODE_MODULES_FOLDER PAGE
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, page] = process.argv.slice(2).map((p) => path.resolve(p));
const { chromium } = createRequire(path.join(modules, 'package.json'))('playwright-core');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const loads = [], firsts = [];
for (let run = 0; run < 3; ++run) {
  const tab = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const start = performance.now();
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load', timeout: 120000 });
  loads.push(performance.now() - start);
  await tab.waitForSelector('section.picture[data-ready="yes"]', { timeout: 120000 });
  firsts.push(performance.now() - start);
  await tab.close();
}
await browser.close();
const median = (values) => values.sort((a, b) => a - b)[1] / 1000;
console.log(`opened in ${median(loads).toFixed(2)} s, first picture and map drawn at ${median(firsts).toFixed(2)} s`);
