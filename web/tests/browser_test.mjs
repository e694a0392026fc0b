// The page in headless Chromium, against the native programs on the bundled examples: every
// record of the example graphics pack through decodeRecord equals tovdump's PNG of it; melvar's
// listing and its offline WAV of the example sound pack on each device match the page's; live
// play keeps up and answers keys (measured and printed); an idle player rests; a bad file
// shows an error and nothing breaks. Screenshots of both views land in the output folder, to be
// looked at. (What an idle page costs is a benchmark: web/bench/idle_cpu.mjs.)
//   node browser_test.mjs   (environment: PC98_BIN, PC98_SITE, PC98_WEB_OUT, PC98_NPM, CHROMIUM)
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {readPng, readWav} from './files.mjs';
import {launchChromium, openPack} from '../tools/chromium.mjs';
import {serve} from '../tools/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const bin = process.env.PC98_BIN || join(root, 'build/bin');
const site = process.env.PC98_SITE || join(root, 'build-web/site');
const out = process.env.PC98_WEB_OUT || join(root, 'build-web/test-output');
const devices = {beeper: '-B', ssg: '-S', board86: '-H'};

const work = mkdtempSync(join(tmpdir(), 'pc98-web-test-'));
let server, browser, page;
const pageErrors = [];

// The example graphics pack built by tov, as scripts/example.sh builds it; once, for any test
// that needs it first.
let graphicsPackPath = null;
function graphicsPack() {
  if (!graphicsPackPath) graphicsPackPath = buildGraphicsPack();
  return graphicsPackPath;
}

function buildGraphicsPack() {
  cpSync(join(root, 'examples/pictures'), join(work, 'example/pictures'), {recursive: true});
  cpSync(join(root, 'examples/demo.mak'), join(work, 'example/demo.mak'));
  const env = {...process.env, PATH: `${bin}:${process.env.PATH}`};
  execFileSync(join(bin, 'tov'), ['../demo.mak'], {cwd: join(work, 'example/pictures'), env, stdio: 'ignore'});
  return join(work, 'example/demo.tov');
}

const asBase64 = (bytes) => Buffer.from(bytes).toString('base64');

// In the page: base64 in, base64 out, so that large arrays cross quickly.
async function inPage(fn, ...args) { return page.evaluate(fn, ...args); }

before(async () => {
  mkdirSync(out, {recursive: true});
  server = await serve(site, 0, {'/test-packs/': work});
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.pc98);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(work, {recursive: true, force: true});
});

describe('graphics packs', () => {
  test('every record through decodeRecord equals tovdump\'s picture of it', async () => {
    const pack = graphicsPack();
    const pngs = join(work, 'png');
    execFileSync(join(bin, 'tovdump'), [pack, '--png', pngs], {stdio: 'ignore'});
    const files = readdirSync(pngs).sort();
    assert.ok(files.length >= 5, 'the example pack has records of several kinds');
    const packBytes = asBase64(readFileSync(pack));
    for (const [n, file] of files.entries()) {
      const record = await inPage(async (bytes, n) => {
        const r = await window.pc98.decodeRecord(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)), n);
        const b64 = (a) => btoa(Array.from(a, (x) => String.fromCharCode(x)).join(''));
        return {indices: b64(r.indices), drawn: b64(r.drawn), palette: b64(r.palette)};
      }, packBytes, n);
      const indices = Buffer.from(record.indices, 'base64'), drawn = Buffer.from(record.drawn, 'base64');
      const palette = Buffer.from(record.palette, 'base64');
      assert.equal(indices.length, 307200);
      assert.equal(drawn.length, 307200);
      assert.equal(palette.length, 768);
      const png = readPng(readFileSync(join(pngs, file)));
      if (file.includes('palette')) {
        // A swatch: entry e fills the 16 x 16 cell (e mod 16, e div 16) when the record sets it.
        assert.equal(png.width, 256);
        assert.ok(drawn.every((d) => d === 0), `${file}: a palette record draws nothing`);
        for (let e = 0; e < 256; ++e) {
          const p = ((e >> 4) * 16 * 256 + (e & 15) * 16) * 4;
          if (png.rgba[p + 3] === 0) continue;
          assert.deepEqual([...png.rgba.subarray(p, p + 3)], [...palette.subarray(3 * e, 3 * e + 3)], `${file}: entry ${e}`);
        }
      } else {
        const expected = new Uint8Array(307200 * 4);
        for (let p = 0; p < 307200; ++p)
          if (drawn[p]) expected.set([...palette.subarray(3 * indices[p], 3 * indices[p] + 3), 255], p * 4);
        assert.ok(Buffer.from(expected).equals(Buffer.from(png.rgba)), `${file}: the pixels differ`);
      }
    }
  });

  test('the view lists the records and draws one; a screenshot is kept', async () => {
    const pack = readFileSync(graphicsPack());
    const opened = await openPack(page, pack, 'demo.tov');
    assert.deepEqual(opened, {kind: 'graphics', ok: true});
    const rows = await page.$$eval('#records tr', (trs) => trs.length);
    assert.ok(rows >= 5);
    await page.click('#records tr:nth-child(3)');
    await page.click('#composite');
    await page.waitForFunction(() => document.querySelector('#records tr.chosen'));
    await page.screenshot({path: join(out, 'graphics.png')});
    // At 2x the pointer names the pixel under it and its colour number, as decodeRecord has it.
    await page.click('#composite');
    await page.click('#records tr:nth-child(2)');
    await page.click('input[name=zoom][value="2"]');
    const [x, y] = [101, 57];
    const expected = await inPage(async (b, x, y) => {
      const r = await window.pc98.decodeRecord(Uint8Array.from(atob(b), (c) => c.charCodeAt(0)), 1);
      return r.indices[y * 640 + x];
    }, asBase64(pack), x, y);
    const at = await page.$eval('#screen', (e) => {
      const box = e.getBoundingClientRect();
      return {left: box.left + e.clientLeft, top: box.top + e.clientTop, width: box.width};
    });
    assert.ok(at.width >= 1280, 'the canvas is shown at twice its size');
    await page.mouse.move(at.left + 2 * x + 1, at.top + 2 * y + 1);
    const pointer = await page.$eval('#pointer', (e) => e.textContent);
    assert.ok(pointer.startsWith(`(${x}, ${y}): colour ${expected} = `), pointer);
    await page.click('input[name=zoom][value="1"]');
  });
  // A laptop's screen: the title, the list and the whole 1x picture at once, the list beside the
  // picture, every record's names whole (wrapped) in it. A screenshot is kept, to be looked at.
  test('at 1366 x 768 the list and the whole picture fit together, the names shown whole', async () => {
    await page.setViewport({width: 1366, height: 768});
    try {
      await openPack(page, readFileSync(graphicsPack()), 'demo.tov');
      await page.click('#records tr:nth-child(4)');  // backdrop.png:sprite.png
      await page.waitForFunction(() => document.getElementById('screen').dataset.record === '3');
      const layout = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const cut = [...document.querySelectorAll('#records td.names')]
          .filter((td) => td.scrollWidth > td.clientWidth || td.title !== td.textContent).map((td) => td.textContent);
        return {screen: box('screen').toJSON(), list: document.querySelector('.list').getBoundingClientRect().toJSON(),
                title: box('title').toJSON(), cut, innerHeight, innerWidth, scrollY};
      });
      await page.screenshot({path: join(out, 'graphics-1366x768.png')});
      assert.equal(layout.scrollY, 0);
      assert.ok(layout.screen.bottom <= layout.innerHeight, `the picture ends at y ${layout.screen.bottom}`);
      assert.ok(layout.screen.right <= layout.innerWidth, `the picture ends at x ${layout.screen.right}`);
      assert.ok(layout.list.right <= layout.screen.left && layout.list.top < layout.screen.bottom,
                `the list beside the picture: ${JSON.stringify(layout.list)}`);
      assert.ok(layout.title.bottom <= layout.innerHeight);
      assert.deepEqual(layout.cut, [], 'names cut short');
    } finally {
      await page.setViewport({width: 1400, height: 1000});
    }
  });

  test('a record drawn in colours no palette record before it sets is noted, as tovdump notes it', async () => {
    graphicsPack();  // the example pictures, copied into the work folder
    writeFileSync(join(work, 'example/cover.mak'),
                  ['TOV cover', '..\\cover.tov', 'palette coverage', '.', 'norm0,0,319,99: banner.gif;',
                   'pal0 16 tiles.bmp;', 'norm0,0,639,479: backdrop.png;', 'end', ''].join('\r\n'));
    execFileSync(join(bin, 'tov'), ['../cover.mak'], {cwd: join(work, 'example/pictures'),
                                                      env: {...process.env, PATH: `${bin}:${process.env.PATH}`}, stdio: 'ignore'});
    const pack = join(work, 'example/cover.tov');
    const notes = [];  // tovdump's note under each record's line, or ''
    for (const line of execFileSync(join(bin, 'tovdump'), [pack]).toString('latin1').split('\n')) {
      if (/^record \d+ /.test(line)) notes.push('');
      else if (line.startsWith('  note: ')) notes[notes.length - 1] = line.trim();
    }
    assert.equal(notes.length, 3);
    assert.ok(notes[0] && notes[2], `the first and the last record have notes: ${notes}`);
    assert.deepEqual(await openPack(page, readFileSync(pack), 'cover.tov'), {kind: 'graphics', ok: true});
    for (const [n, note] of notes.entries()) {
      await page.click(`#records tr:nth-child(${n + 1})`);
      await page.waitForFunction((n) => document.getElementById('screen').dataset.record === String(n), {}, n);
      assert.equal(await page.$eval('#coverage', (e) => e.textContent), note, `record ${n}`);
    }
  });

  // What the pointer names must be what the eye sees under it: the readout's colour is checked
  // against the screen's own pixel there (a screenshot of it), at 1x and 2x, with the picture
  // nudged to a fractional position, where the browser paints it snapped to whole pixels.
  test('the colour under the pointer is the one painted there, also with the picture between pixels', async () => {
    await openPack(page, readFileSync(graphicsPack()), 'demo.tov');
    await page.click('#records tr:nth-child(10)');  // the photo: its colours change from pixel to pixel
    const nudge = await page.addStyleTag({content: '#graphics .view { padding: 0.37px 0 0 0.41px; }'});
    const mismatches = [];
    for (const zoom of [1, 2]) {
      await page.click(`input[name=zoom][value="${zoom}"]`);
      await page.$eval('#screen', (e) => e.scrollIntoView({block: 'center'}));
      const box = await page.$eval('#screen', (e) => {
        const b = e.getBoundingClientRect();
        return {left: b.left, top: b.top, scrollX, scrollY};
      });
      for (let i = 0; i < 20; ++i) {
        const mx = Math.ceil(box.left) + 2 + i * 11, my = Math.ceil(box.top) + 60 + i * 4;
        await page.mouse.move(mx, my);
        const text = await page.$eval('#pointer', (e) => e.textContent);
        const named = /R (\d+) G (\d+) B (\d+)$/.exec(text);
        const clip = {x: mx + box.scrollX, y: my + box.scrollY, width: 1, height: 1};  // in the page's coordinates
        const shot = readPng(await page.screenshot({clip}));
        const painted = [...shot.rgba.subarray(0, 3)];
        if (!named || named.slice(1).join() !== painted.join())
          mismatches.push(`${zoom}x at (${mx}, ${my}): "${text}", painted ${painted}`);
      }
    }
    await nudge.evaluate((e) => e.remove());
    await page.click('input[name=zoom][value="1"]');
    assert.deepEqual(mismatches, []);
  });
});

describe('sound packs', () => {
  const roz = join(root, 'examples/sounds/example.roz');
  const keys = join(root, 'examples/sounds/demo.keys');

  test('the listing is melvar\'s, and the keys show which samples there are', async () => {
    const native = execFileSync(join(bin, 'melvar'), ['example.roz'],
                                {cwd: dirname(roz), env: {...process.env, PC98_CONSOLE: 'sjis', PC98_AUDIO: 'none'}});
    const opened = await openPack(page, readFileSync(roz), 'example.roz');
    assert.deepEqual(opened, {kind: 'sound', ok: true});
    const listing = await page.$eval('#listing', (e) => e.textContent);
    assert.equal(listing, new TextDecoder('shift_jis').decode(native));
    const live = await page.$$eval('#keys button:not(.unused)', (keys) => keys.map((k) => k.textContent));
    assert.deepEqual(live, ['0', '1', '2', '3', 'space', 'return'], 'the keys with a sample (four) stand out');
    assert.equal(await page.$eval('#unkeyed', (e) => e.textContent), '');
  });

  test('a pack of more samples than keys says, as melvar does, that space reaches the rest', async () => {
    const folder = join(work, 'many');
    execFileSync(join(bin, 'rozpack'), ['--extract', roz, folder], {stdio: 'ignore'});
    const many = join(work, 'many.roz');
    execFileSync(join(bin, 'rozpack'), [many, '--force', ...Array(38).fill(join(folder, readdirSync(folder).sort()[0]))],
                 {stdio: 'ignore'});
    const said = spawnSync(join(bin, 'melvar'), ['-S', many],
                           {env: {...process.env, PC98_KEYS: keys, PC98_AUDIO: 'none'}, encoding: 'latin1'}).stderr;
    assert.deepEqual(await openPack(page, readFileSync(many), 'many.roz'), {kind: 'sound', ok: true});
    const shown = await page.$eval('#unkeyed', (e) => e.textContent);
    assert.equal(shown, 'melvar: samples 36 to 37 have no key; space reaches them in turn');
    assert.ok(said.includes(`${shown}\n`), said);
  });

  for (const [device, option] of Object.entries(devices)) {
    test(`render on the ${device} equals melvar's WAV byte for byte`, async () => {
      const wavPath = join(work, `melvar-${device}.wav`);
      execFileSync(join(bin, 'melvar'), [option, roz],
                   {env: {...process.env, PC98_KEYS: keys, PC98_AUDIO: `wav:${wavPath}`}, stdio: 'ignore'});
      const wav = readWav(readFileSync(wavPath));
      assert.deepEqual([wav.rate, wav.channels, wav.bits], [44100, 2, 16]);
      const rendered = await inPage(async (b, device, script) => {
        const s = await window.pc98.render(Uint8Array.from(atob(b), (c) => c.charCodeAt(0)), device, script);
        const bytes = new Uint8Array(s.buffer, s.byteOffset, s.byteLength);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return {type: s.constructor.name, data: btoa(text)};
      }, asBase64(readFileSync(roz)), device, readFileSync(keys, 'utf8'));
      assert.equal(rendered.type, 'Int16Array');
      const bytes = Buffer.from(rendered.data, 'base64');
      const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
      assert.equal(samples.length, wav.samples.length, 'the same length');
      const differing = samples.filter((v, i) => v !== wav.samples[i]).length;
      assert.equal(differing, 0, `${differing} of ${samples.length} samples differ`);
    });
  }

  test('render refuses an unknown device, a bad key script and one past an hour with a message; play an unknown device', async () => {
    const messages = await inPage(async (b) => {
      const bytes = Uint8Array.from(atob(b), (c) => c.charCodeAt(0));
      const out = [];
      for (const [device, script] of [['opl', '0 esc\n'], ['ssg', 'soon 0\n'], ['ssg', '0.1 1\n3600.5 esc\n']])
        out.push(await window.pc98.render(bytes, device, script).then(() => '', (e) => e.message));
      out.push(await window.pc98.play('opl').then(() => '', (e) => e.message));
      return out;
    }, asBase64(readFileSync(roz)));
    assert.equal(messages.length, 4);
    assert.match(messages[0], /device is one of beeper, ssg, board86/);
    assert.match(messages[1], /key script line 1/);
    assert.match(messages[2], /runs past an hour/);
    assert.match(messages[3], /device is one of beeper, ssg, board86/);
  });
});

describe('live play', () => {
  const roz = join(root, 'examples/sounds/example.roz');
  const quantumMs = (128 / 44100) * 1000;
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const stats = () => page.evaluate(() => window.pc98.liveStats());
  const measurements = {};

  before(async () => {
    const opened = await openPack(page, readFileSync(roz), 'example.roz');
    assert.deepEqual(opened, {kind: 'sound', ok: true});
  });

  after(() => {
    writeFileSync(join(out, 'live.json'), JSON.stringify(measurements, null, 2) + '\n');
    console.log('live play:', JSON.stringify(measurements));
  });

  // Keys 0 and 1 in turn, each after silence, so that each sound starts alone: their rates
  // differ (8000 and 11025 Hz), so on the 86 board every key restarts the engine at a new rate,
  // which takes the machine itself a fixed time before the sound starts. melvar's own WAV of the
  // same keys, the same time apart, tells that time; the page may add at most 50 ms to it (after
  // the quantum the key arrives in).
  const keyGapS = 1.5, firstKeyS = 0.5, strikes = '01010';
  const onsetLevel = 0.01 * 32768;   // as the player's onset: a peak above 1 % after silence

  function machineKeyToSoundMs(device) {
    const script = join(work, 'live-keys.txt'), wavPath = join(work, `live-${device}.wav`);
    writeFileSync(script, [...strikes].map((k, i) => `${firstKeyS + i * keyGapS} ${k}`).join('\n') +
                          `\n${firstKeyS + strikes.length * keyGapS} esc\n`);
    execFileSync(join(bin, 'melvar'), [devices[device], roz],
                 {env: {...process.env, PC98_KEYS: script, PC98_AUDIO: `wav:${wavPath}`}, stdio: 'ignore'});
    const {samples} = readWav(readFileSync(wavPath));
    return [...strikes].map((k, i) => {
      const key = Math.round((firstKeyS + i * keyGapS) * 44100);
      let frame = key;
      while (2 * frame + 1 < samples.length &&
             Math.max(Math.abs(samples[2 * frame]), Math.abs(samples[2 * frame + 1])) <= onsetLevel) ++frame;
      return (frame - key) / 44.1;
    });
  }

  const tenth = (ms) => Math.round(ms * 10) / 10;

  // Four voices at once for 10 s, struck again and again (samples 1 to 3 share their rate:
  // sample 0's own rate would restart the engine, which cuts what sounds). Gives the dropouts of
  // the browser's output and the player's queue over them.
  async function fourVoices() {
    const before = await stats();
    const t0 = performance.now();
    while (performance.now() - t0 < 10000) {
      for (const key of '1231') await page.keyboard.press(key);
      await sleep(150);
    }
    const after = await stats();
    return {outputUnderruns: after.outputUnderruns === null ? null : after.outputUnderruns - before.outputUnderruns,
            underruns: after.underruns - before.underruns, quanta: after.quanta - before.quanta};
  }

  // The browser's own count of output dropouts also counts those that other load on the
  // computer causes: a bare worklet sine in the same browser has them too (see
  // web/bench/busy_output.mjs). So the 10 s of four voices are played up to three times, and
  // one of them must be clean; every try is kept in live.json. The player's own queue must
  // never run short, over the whole run.
  const tries = 3;

  // Live play depends on the machine's load; the measurements are printed and kept in live.json.
  for (const device of Object.keys(devices)) {
    test(`the ${device}: each key heard within 50 ms of the machine's own time; no underrun over 10 s of four voices`, async () => {
      const machine = machineKeyToSoundMs(device);
      await page.evaluate((d) => window.pc98.play(d), device);
      const started = await stats();
      await sleep(firstKeyS * 1000);
      for (const key of strikes) {
        await page.keyboard.press(key);
        await sleep(keyGapS * 1000);
      }
      const struck = await stats();
      const runs = [];
      do runs.push(await fourVoices());
      while (runs.at(-1).outputUnderruns && runs.length < tries);
      const after = await stats();
      await page.evaluate(() => window.pc98.stop());
      const added = struck.latencies.map((ms, i) => ms - machine[i]);
      const wholeRun = after.outputUnderruns === null ? null : after.outputUnderruns - started.outputUnderruns;
      measurements[device] = {keyToSoundMs: struck.latencies.map(tenth), machineOwnMs: machine.map(tenth),
                              pageAddsMs: added.map(tenth), fourVoices: runs, underruns: after.underruns,
                              outputUnderrunsWholeRun: wholeRun, outputLatencyMs: after.outputLatencyMs};
      assert.equal(struck.latencies.length, strikes.length, 'every key was heard');
      for (const ms of added) assert.ok(ms <= 50 + quantumMs, `key to sound: ${struck.latencies} (the machine's own: ${machine})`);
      assert.ok(runs.every((run) => run.quanta > 3000), 'the audio clock ran');
      assert.equal(after.underruns, 0, `the player's queue ran short ${after.underruns} times in ${after.quanta} quanta`);
      if (runs[0].outputUnderruns !== null)
        assert.equal(runs.at(-1).outputUnderruns, 0,
                     `the browser's output ran dry in every try: ${runs.map((run) => run.outputUnderruns)}`);
    });
  }

  test('without sound or keys the output rests, and the next key wakes it', async () => {
    await page.evaluate(() => window.pc98.play('board86'));
    await sleep(4500);
    const before = await stats();
    await page.keyboard.press('1');
    await sleep(1500);
    const woken = await stats();
    await page.evaluate(() => window.pc98.stop());
    measurements.rest = {rests: before.rests, keyAfterRestMs: woken.latencies.map(tenth)};
    assert.equal(before.rests, 1);
    assert.equal(woken.latencies.length, 1, 'the key after the rest was heard');
  });

  // Return starts no sound: the key after it is timed from itself, not from the return.
  test('a key after return is timed from the key', async () => {
    await page.evaluate(() => window.pc98.play('beeper'));
    await sleep(500);
    await page.keyboard.press('Enter');
    await sleep(300);
    await page.keyboard.press('1');
    await sleep(1000);
    const timed = await stats();
    await page.evaluate(() => window.pc98.stop());
    assert.equal(timed.latencies.length, 1, 'the key was heard');
    assert.ok(timed.latencies[0] < 150, `key to sound ${timed.latencies[0]} ms, 300 ms after a return`);
  });

  test('a player that cannot start: a message on the page, and the next start plays', async () => {
    const shown = () => page.$eval('#error', (e) => (e.hidden ? '' : e.textContent));
    await page.evaluate(() => {
      window.realWorkletNode = window.AudioWorkletNode;
      window.AudioWorkletNode = class { constructor() { throw new Error('no audio worklet here'); } };
    });
    await page.keyboard.press('1');
    await page.waitForFunction(() => !document.getElementById('error').hidden);
    assert.match(await shown(), /the player could not start: no audio worklet here/);
    assert.equal((await stats()).playing, false);
    await page.evaluate(() => (window.AudioWorkletNode = window.realWorkletNode));
    await page.keyboard.press('1');
    await page.waitForFunction(() => window.pc98.liveStats().playing && window.pc98.liveStats().quanta > 100);
    assert.equal(await shown(), '', 'the message goes once the player starts');
    await page.evaluate(() => window.pc98.stop());
    assert.deepEqual(pageErrors, []);
  });

  test('the sound view, playing; a screenshot is kept', async () => {
    await page.evaluate(() => window.pc98.play('ssg'));
    await sleep(300);
    await page.keyboard.press('1');
    await sleep(150);
    await page.screenshot({path: join(out, 'sound.png')});
    await page.evaluate(() => window.pc98.stop());
  });
});

describe('opening a pack', () => {
  test('by the file picker and by dropping it on the page', async () => {
    const input = await page.$('#file');
    await input.uploadFile(join(root, 'examples/sounds/example.roz'));
    await page.waitForFunction(() => !document.getElementById('sound').hidden);
    assert.match(await page.$eval('#listing', (e) => e.textContent), /voice\.wav/);
    await inPage((b) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(b), (c) => c.charCodeAt(0))], 'demo.tov'));
      dispatchEvent(new DragEvent('drop', {dataTransfer: data, cancelable: true}));
    }, asBase64(readFileSync(graphicsPack())));
    await page.waitForFunction(() => !document.getElementById('graphics').hidden);
    assert.equal(await page.$eval('#name', (e) => e.textContent), 'demo.tov');
  });

  test('the same file picked again is read again (rebuilt since)', async () => {
    const same = join(work, 'same.pack');
    cpSync(graphicsPack(), same);
    const input = await page.$('#file');
    await input.uploadFile(same);
    await page.waitForFunction(() => !document.getElementById('graphics').hidden);
    cpSync(join(root, 'examples/sounds/example.roz'), same);
    await input.uploadFile(same);
    await page.waitForFunction(() => !document.getElementById('sound').hidden);
  });

  test('a pack named in Japanese keeps its name, by address as in melvar\'s listing', async () => {
    cpSync(join(root, 'examples/sounds/example.roz'), join(work, '日本語.roz'));
    const home = `http://127.0.0.1:${server.address().port}/`;
    await page.goto(`${home}?pack=test-packs/${encodeURIComponent('日本語.roz')}`);
    await page.waitForFunction(() => !document.getElementById('sound').hidden);
    assert.equal(await page.$eval('#name', (e) => e.textContent), '日本語.roz');
    assert.match(await page.$eval('#listing', (e) => e.textContent), /data : 日本語\.roz/);
    await page.goto(home);
    await page.waitForFunction(() => window.pc98);
  });

  test('by ?pack=URL from the same site; one from elsewhere is refused', async () => {
    const home = `http://127.0.0.1:${server.address().port}/`;
    graphicsPack();
    await page.goto(`${home}?pack=test-packs/example/demo.tov`);
    await page.waitForFunction(() => document.querySelectorAll('#records tr').length > 0);
    assert.equal(await page.$eval('#graphics', (e) => e.hidden), false);
    await page.goto(`${home}?pack=http://example.invalid/demo.tov`);
    await page.waitForFunction(() => !document.getElementById('error').hidden);
    assert.match(await page.$eval('#error', (e) => e.textContent), /only packs from this site/);
    await page.goto(home);
    await page.waitForFunction(() => window.pc98);
  });
});

describe('bad files', () => {
  // A build script, a picture or a sound file opened in place of a pack says what it is and
  // what makes a pack of it.
  test('a file that is not a pack says what it is', async () => {
    const files = [
      ['demo.mak', 'examples/demo.mak', 'is a build script, not a pack: tov builds the graphics pack it names'],
      ['backdrop.png', 'examples/pictures/backdrop.png', 'is a PNG picture, not a pack: tov builds a graphics pack'],
      ['banner.gif', 'examples/pictures/banner.gif', 'is a GIF picture, not a pack'],
      ['tiles.bmp', 'examples/pictures/tiles.bmp', 'is a BMP picture, not a pack'],
      ['hit.wav', 'examples/sounds/hit.wav', 'is a WAV sound file, not a pack: rozpack makes a sound pack'],
    ];
    for (const [name, path, said] of files) {
      assert.deepEqual(await openPack(page, readFileSync(join(root, path)), name), {kind: null, ok: false});
      const error = await page.$eval('#error', (e) => e.textContent);
      assert.ok(error.startsWith(`${name} ${said}`), error);
    }
  });

  test('a graphics pack broken after one record says the record before it is shown', async () => {
    const pack = readFileSync(graphicsPack());
    const listing = execFileSync(join(bin, 'tovdump'), [graphicsPack()]).toString('latin1');
    const second = Number(/^record 1 at offset (\d+)/m.exec(listing)[1]);
    const opened = await openPack(page, pack.subarray(0, second + 5), 'cut.tov');
    assert.deepEqual(opened, {kind: 'graphics', ok: false});
    assert.match(await page.$eval('#error', (e) => e.textContent), / \(the record before it is shown\)$/);
  });

  const cases = [
    ['not a pack at all', () => Buffer.from('PK\x03\x04 something else')],
    ['a sound pack cut inside its header', () => readFileSync(join(root, 'examples/sounds/example.roz')).subarray(0, 20)],
    ['a sound pack cut inside a sample', () => readFileSync(join(root, 'examples/sounds/example.roz')).subarray(0, 300)],
    ['a graphics pack cut inside a record', () => readFileSync(graphicsPack()).subarray(0, 200)],
    ['a graphics pack with a bad stream', () => {
      const pack = Buffer.from(readFileSync(graphicsPack()));
      pack.fill(0xFF, 80, 400);
      return pack;
    }],
  ];
  for (const [name, bytes] of cases) {
    test(`${name}: an error on the page, and the page still works`, async () => {
      const opened = await openPack(page, bytes(), 'bad.bin');
      assert.equal(opened.ok, false);
      const error = await page.$eval('#error', (e) => (e.hidden ? '' : e.textContent));
      assert.ok(error.length > 0, 'an error is shown');
      const again = await openPack(page, readFileSync(graphicsPack()), 'demo.tov');
      assert.deepEqual(again, {kind: 'graphics', ok: true});
      assert.deepEqual(pageErrors, []);
    });
  }
});
