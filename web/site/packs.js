// The page's door to the WebAssembly module: graphics packs decoded, sound packs listed and
// rendered offline on the page's own module instance; live play in the live-player worklet,
// which runs an instance of its own on the audio thread. Nothing here draws: the views do
// (graphics-view.js, sound-view.js).
'use strict';

const Packs = (() => {
  // Compiled once: the page's instance and every live player's are made from it.
  const wasm = fetch('pc98web.wasm').then((response) => {
    if (!response.ok) throw new Error('pc98web.wasm: ' + response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  }).then((buffer) => WebAssembly.compile(buffer));
  const instantiateWasm = (imports, done) => {
    wasm.then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled)));
    return {};
  };

  // The machine's notes and errors (standard error), kept for the run that made them.
  let notes = [];
  const module = createPc98({print: () => {}, printErr: (text) => { notes.push(text); console.warn(text); },
                             instantiateWasm});

  // Shift-JIS bytes as text, as the console shows them: control characters other than CR, LF
  // and TAB in caret notation, C1 controls as U+FFFD.
  const sjis = new TextDecoder('shift_jis');
  function text(bytes) {
    return sjis.decode(bytes)
      .replace(/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/g, (c) => '^' + String.fromCharCode(c.charCodeAt(0) ^ 0x40))
      .replace(/[\x80-\x9F]/g, '\uFFFD');
  }

  const ascii = (bytes, from, to) => String.fromCharCode(...bytes.subarray(from, to));

  // A build script also begins with "TOV", then text, where a graphics pack has five zero bytes.
  const isBuildScript = (bytes) => ascii(bytes, 0, 3) === 'TOV' && bytes.length > 3 && bytes[3] !== 0;

  // What the first bytes say the file is.
  function kind(bytes) {
    const magic = ascii(bytes, 0, 3);
    return magic === 'TOV' && !isBuildScript(bytes) ? 'graphics' : magic === 'ROZ' ? 'sound' : null;
  }

  // Files that are often opened in place of a pack: a build script, the pictures and sound
  // files packs are made of. [what it is, what makes a pack of it]
  const pictureMaker = 'tov builds a graphics pack from the pictures a build script names';
  const soundMaker = 'rozpack makes a sound pack of sound files';
  const notPacks = [
    [isBuildScript, 'a build script', 'tov builds the graphics pack it names; open that pack here'],
    [(b) => ascii(b, 0, 4) === '\x89PNG', 'a PNG picture', pictureMaker],
    [(b) => ascii(b, 0, 4) === 'GIF8', 'a GIF picture', pictureMaker],
    [(b) => ascii(b, 0, 2) === 'BM', 'a BMP picture', pictureMaker],
    [(b) => ascii(b, 0, 6) === 'MAKI02', 'a MAG picture', pictureMaker],
    [(b) => ascii(b, 0, 6) === 'MAKI01', 'a MAKI01 picture', pictureMaker],
    [(b) => ascii(b, 0, 3) === 'PIC', 'a PIC picture', pictureMaker],
    [(b) => ascii(b, 0, 2) === 'Pi', 'a Pi picture', pictureMaker],
    [(b) => ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 12) === 'WAVE', 'a WAV sound file', soundMaker],
    [(b) => ascii(b, 0, 4) === 'fLaC', 'a FLAC sound file', soundMaker],
    [(b) => ascii(b, 0, 4) === 'OggS', 'an Ogg sound file', soundMaker],
    [(b) => ascii(b, 0, 4) === 'FORM' && /^AIF[FC]$/.test(ascii(b, 8, 12)), 'an AIFF sound file', soundMaker],
    [(b) => ascii(b, 0, 3) === 'ID3' || (b[0] === 0xFF && (b[1] & 0xE0) === 0xE0), 'an MP3 sound file', soundMaker],
  ];

  // Why a file that is not a pack cannot be shown, and what to do instead.
  function notAPack(bytes, name) {
    const known = notPacks.find(([test]) => test(bytes));
    return known ? `${name} is ${known[1]}, not a pack: ${known[2]}`
                 : `${name} is neither a graphics pack (TOV) nor a sound pack (ROZ)`;
  }

  // A name melvar can be given for the pack: letters (Japanese ones too), digits, '.', '_' and '-',
  // with a '.'; as melvar at a shell, it lists the pack under that name.
  function packName(name) {
    let safe = String(name || '').split(/[\\/]/).pop().replace(/[^\p{L}\p{N}._-]/gu, '');
    if (!safe || safe.startsWith('.')) safe = 'PACK' + safe;
    return safe.includes('.') ? safe : safe + '.roz';
  }

  async function readGraphicsPack(bytes) { return (await module).readGraphicsPack(bytes); }

  async function decodeRecord(bytes, n) {
    const result = (await module).decodeRecord(bytes, n);
    if (result.error) throw new Error(result.error);
    return result;
  }

  async function listSoundPack(bytes, name) {
    const run = (await module).listSoundPack(bytes, packName(name));
    return {exitCode: run.exitCode, listing: text(run.output), errors: text(run.errors), samples: run.samples,
            unkeyed: run.unkeyed};
  }

  const devices = ['beeper', 'ssg', 'board86'];

  async function render(bytes, device, keyScript) {
    if (!devices.includes(device)) throw new Error('device is one of ' + devices.join(', '));
    const pc98 = await module;
    notes = [];
    const run = pc98.renderSoundPack(bytes, 'PACK.roz', device, String(keyScript));
    if (!run) throw new Error('the render could not be set up');
    if (run.exitCode !== 0)
      throw new Error([...notes, ...text(run.output).split('\n'), ...text(run.errors).split('\n')]
                        .map((line) => line.trim()).filter(Boolean).pop() || 'melvar failed');
    return run.samples;
  }

  // Live play: one player (a worklet node) at a time. When nothing has sounded and no key has
  // come for a while, the sound output is suspended: the machine, pulled by it, stands still
  // until the next key, so that an idle page costs next to nothing.
  const restAfterMs = 3000;
  const endWaitMs = 1000;  // how long a stopped player may take to end its run

  class Live {
    constructor() {
      this.context = null;
      this.node = null;
      this.stats = {underruns: 0, quanta: 0, latencies: [], playing: false, rests: 0};
      this.onlevel = null;   // (peak) for a meter
      this.onended = null;
      this.onnote = null;    // (text) for what the machine says while it plays
      this.resting = false;
      this.lastActivity = 0;
    }

    async start(bytes, name, device) {
      this.stop();
      if (!this.context) {
        // Kept only once it works, so that a failed start can be tried again.
        const context = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
        try {
          await context.audioWorklet.addModule('live-player.js');
        } catch (error) {
          context.close();
          throw error;
        }
        this.analyser = context.createAnalyser();
        this.analyser.fftSize = 1024;
        this.context = context;
      }
      // The player starts up (its module made, melvar's start) while the output stands still,
      // so that the work lands before the first quantum is due.
      await this.context.suspend();
      const node = new AudioWorkletNode(this.context, 'live-player', {
        numberOfInputs: 0,
        outputChannelCount: [2],
        processorOptions: {wasm: await wasm, bytes, name: packName(name), device},
      });
      node.connect(this.context.destination);
      node.connect(this.analyser);
      const ready = new Promise((resolve) => (node.ready = resolve));
      node.port.onmessage = (event) => this.report(node, event.data);
      node.onprocessorerror = () => this.report(node, {ended: true, exitCode: 1, error: 'the live player failed'});
      this.node = node;
      this.stats = {underruns: 0, quanta: 0, latencies: [], playing: true, rests: 0};
      this.resting = false;
      this.restTimer = setInterval(() => this.restIfIdle(), 500);
      await ready;
      this.lastActivity = performance.now();
      if (this.node === node) await this.context.resume();
    }

    report(node, data) {
      if (data.note) {
        console.warn(data.note);
        node.lastNote = data.note;
        if (node === this.node && this.onnote) this.onnote(data.note);
      }
      if (data.ready || data.ended) node.ready();
      if (data.ended) {
        if (data.error) console.warn(data.error);
        this.release(node);
        // A run that failed says why in its error or, as melvar does, in its last message.
        if (this.node === node) this.ended(data.exitCode, data.error || (data.exitCode ? node.lastNote || '' : ''));
        return;
      }
      if (node !== this.node) return;
      if (data.onset && data.keyTime !== null) this.stats.latencies.push(performance.now() - data.keyTime);
      if (typeof data.underruns === 'number') {
        if (data.peak > 1e-3) this.lastActivity = performance.now();
        this.stats.underruns = data.underruns;
        this.stats.quanta = data.quanta;
        if (this.onlevel) this.onlevel(data.peak);
      }
    }

    // What the browser says of its audio output: glitches it had to fill (where it tells) and
    // the time from a quantum to the speaker.
    output() {
      const stats = this.context && this.context.playbackStats;
      return {outputUnderruns: stats ? stats.underrunEvents : null,
              outputLatencyMs: this.context ? 1000 * this.context.outputLatency : null};
    }

    restIfIdle() {
      if (this.resting || !this.node || performance.now() - this.lastActivity < restAfterMs) return;
      this.resting = true;
      ++this.stats.rests;
      this.context.suspend();
    }

    // The key goes with the time it was struck: the player times the sound that starts after
    // silence from the first key that came in it.
    async key(byte) {
      if (!this.node) return;
      this.lastActivity = performance.now();
      this.node.port.postMessage({key: byte, time: this.lastActivity});
      if (this.resting) {
        this.resting = false;
        await this.context.resume();
      }
    }

    ended(exitCode, fault) {
      this.stats.playing = false;
      this.stats.exitCode = exitCode;
      this.detach();
      if (this.onended) this.onended(exitCode, fault);
    }

    detach() {
      clearInterval(this.restTimer);
      this.resting = false;
      this.node = null;
    }

    // A player's node leaves the graph once its run has ended (or failed to end in time).
    release(node) {
      clearTimeout(node.endTimer);
      node.port.onmessage = null;
      node.disconnect();
      if (!this.node && this.context) this.context.suspend();
    }

    // ESC ends melvar's run; the output goes on until it has.
    stop() {
      if (!this.node) return;
      const node = this.node;
      this.stats.playing = false;
      this.detach();
      node.port.postMessage({key: 0x1B});
      if (this.context.state !== 'running') this.context.resume();
      node.endTimer = setTimeout(() => this.release(node), endWaitMs);
    }
  }

  return {text, kind, notAPack, packName, readGraphicsPack, decodeRecord, listSoundPack, render, devices,
          live: new Live()};
})();
