// What an idle page costs: the CPU share of headless Chromium (all its processes) over 10 s with
// the example sound pack open and the player resting, and with it stopped, beside the same
// browser on a blank page, its peer in the same run. Bar: under 5 % of one core.
//   node idle_cpu.mjs   (environment: PC98_SITE, PC98_NPM, CHROMIUM)
import {readFileSync, readdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, openPack} from '../tools/chromium.mjs';
import {serve} from '../tools/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.PC98_SITE || join(root, 'build-web/site');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const bar = 0.05;

const server = await serve(site);
const browser = await launchChromium();

// CPU seconds used so far by the browser and every process under it.
function cpuSeconds() {
  const top = browser.process().pid, parent = new Map(), used = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      parent.set(Number(pid), Number(fields[1]));
      used.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => { for (; pid > 1; pid = parent.get(pid)) if (pid === top) return true; return false; };
  let seconds = 0;
  for (const [pid, s] of used) if (inTree(pid)) seconds += s;
  return seconds;
}

async function share(ms) {
  const start = cpuSeconds(), t0 = performance.now();
  await sleep(ms);
  return (cpuSeconds() - start) / ((performance.now() - t0) / 1000);
}

const percent = (x) => (100 * x).toFixed(1) + ' %';
const page = await browser.newPage();
await page.goto('about:blank');
await sleep(2000);
const blank = await share(10000);

await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => window.pc98);
await openPack(page, readFileSync(join(root, 'examples/sounds/example.roz')), 'example.roz');
await page.evaluate(() => window.pc98.play('board86'));
await sleep(4500);  // silence and no key: the output rests
const resting = await share(10000);
await page.evaluate(() => window.pc98.stop());
await sleep(1500);
const stopped = await share(10000);
await browser.close();
server.close();

console.log(`blank page (peer): ${percent(blank)} of one core`);
console.log(`sound pack open, player resting: ${percent(resting)} (${(resting / Math.max(blank, 0.001)).toFixed(1)}x the blank page)`);
console.log(`sound pack open, player stopped: ${percent(stopped)} (${(stopped / Math.max(blank, 0.001)).toFixed(1)}x the blank page)`);
const ok = resting < bar && stopped < bar;
console.log(ok ? `bar met: under ${percent(bar)}` : `bar NOT met: ${percent(bar)}`);
process.exit(ok ? 0 : 1);
