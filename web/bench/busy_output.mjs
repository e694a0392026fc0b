// Live play on a busy computer: how often the browser's audio output ran dry (its own count,
// AudioContext.playbackStats) over 10 s of four voices on each device, while every core runs
// a busy loop, beside the same browser playing a bare worklet sine under the same load, its
// peer in the same run, measured before and after the page (under load its count varies from
// one 10 s to the next, from none to dozens). On an idle computer both are 0; under load some
// dropouts are the computer's, and the peer shows how many. Figures only, no bar.
//   node busy_output.mjs   (environment: PC98_SITE, PC98_NPM, CHROMIUM)
import {fork} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {availableParallelism, tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, openPack} from '../tools/chromium.mjs';
import {serve} from '../tools/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.PC98_SITE || join(root, 'build-web/site');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

if (process.argv[2] === '--spin') for (;;);  // one core's load

const peer = mkdtempSync(join(tmpdir(), 'pc98-busy-'));
writeFileSync(join(peer, 'sine.js'), `registerProcessor('sine', class extends AudioWorkletProcessor {
  phase = 0;
  process(inputs, [[left, right]]) {
    for (let i = 0; i < left.length; ++i) left[i] = right[i] = 0.1 * Math.sin((this.phase += 0.06));
    return true;
  }
});`);

const server = await serve(site, 0, {'/peer/': peer});
const home = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
const page = await browser.newPage();
const spinners = Array.from({length: availableParallelism()}, () => fork(fileURLToPath(import.meta.url), ['--spin']));

try {
  const bareSine = async () => {
    await page.goto(home + 'peer/sine.js');
    return page.evaluate(async () => {
      const context = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
      await context.audioWorklet.addModule('sine.js');
      new AudioWorkletNode(context, 'sine', {numberOfInputs: 0, outputChannelCount: [2]}).connect(context.destination);
      await new Promise((done) => setTimeout(done, 500));
      const before = context.playbackStats.underrunEvents;
      await new Promise((done) => setTimeout(done, 10000));
      const dry = context.playbackStats.underrunEvents - before;
      await context.close();
      return dry;
    });
  };
  const bare = [await bareSine()];
  console.log(`bare worklet sine (peer), every core busy: the output ran dry ${bare[0]} times in 10 s`);

  await page.goto(home);
  await page.waitForFunction(() => window.pc98);
  await openPack(page, readFileSync(join(root, 'examples/sounds/example.roz')), 'example.roz');
  for (const device of ['beeper', 'ssg', 'board86']) {
    await page.evaluate((d) => window.pc98.play(d), device);
    await sleep(500);
    const {dry, short} = await page.evaluate(async () => {
      const before = window.pc98.liveStats();
      const t0 = performance.now();
      while (performance.now() - t0 < 10000) {   // four voices, struck again and again
        for (const key of '1231') window.pc98.key(key);
        await new Promise((done) => setTimeout(done, 150));
      }
      const after = window.pc98.liveStats();
      return {dry: after.outputUnderruns - before.outputUnderruns, short: after.underruns - before.underruns};
    });
    await page.evaluate(() => window.pc98.stop());
    console.log(`the page, four voices on the ${device}, every core busy: the output ran dry ${dry} times in 10 s ` +
                `(the peer: ${bare[0]}); the player's queue was short ${short} times`);
  }
  bare.push(await bareSine());
  console.log(`bare worklet sine (peer) again, every core busy: the output ran dry ${bare[1]} times in 10 s`);
} finally {
  for (const spinner of spinners) spinner.kill();
  await browser.close();
  server.close();
  rmSync(peer, {recursive: true, force: true});
}
