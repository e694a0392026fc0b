// The live player, on the audio thread: melvar on a machine of its own inside the page's sound
// output. Each quantum plays what the machine has rendered and then lets it run on, to a little
// past what is heard, so the sound never waits on another thread's timers. Keys come from the
// page through the port. The build appends this file to the module's loader (pc98web.js): an
// audio worklet can load no other script.
//
// Reports to the page: {ready} when melvar first waits for a key (its start-up is done: the
// module made, the pack listed and loaded, so the page may start the output without a glitch);
// {note} for the machine's messages; every fourth quantum {underruns, quanta, peak}; {onset,
// keyTime} at the quantum where a sound begins after silence, with the page's time of the first
// key that came in the silence (null when none did); {ended, exitCode, error} at the end of the run.

globalThis.performance ??= {now: () => Date.now()};  // the audio thread has no performance clock

const quietQuanta = 8;  // a sound after this many silent quanta is an onset

class LivePlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunks = [];      // interleaved 16-bit frames, as the machine wrote them
    this.offset = 0;       // frames of chunks[0] already played
    this.queued = 0;       // frames waiting
    this.started = false;  // the queue has filled once: from now on a short quantum counts
    this.ended = false;
    this.underruns = 0;
    this.quanta = 0;
    this.quiet = 0;        // quanta in a row without sound
    this.peak = 0;         // since the last report
    this.keys = [];
    this.keyTime = null;   // the page's time of the first key in this silence
    this.resume = null;    // ends the machine's wait in progress
    this.ready = false;
    this.port.onmessage = (event) => {
      if (typeof event.data.key === 'number') {
        // Return and Esc start no sound: the next key's sound is timed from that key.
        const startsSound = event.data.key !== 0x0D && event.data.key !== 0x1B;
        if (startsSound && this.quiet >= quietQuanta && this.keyTime === null && typeof event.data.time === 'number')
          this.keyTime = event.data.time;
        this.keys.push(event.data.key);
        this.wake();
      }
    };
    this.run(options.processorOptions).then(
      (exitCode) => this.end({ended: true, exitCode}),
      (error) => this.end({ended: true, exitCode: 1, error: String(error)}));
  }

  async run({wasm, bytes, name, device}) {
    const host = {
      hasKey: () => this.keys.length > 0,
      takeKey: () => (this.keys.length ? this.keys.shift() : -1),
      writeFrames: (frames) => this.take(frames.slice()),
      queuedFrames: () => this.queued,
      // Until the next quantum has been played, or a key comes.
      wait: () => {
        if (!this.ready) {
          this.ready = true;
          this.port.postMessage({ready: true});
        }
        return new Promise((resume) => (this.resume = resume));
      },
    };
    const module = await createPc98({
      pc98Host: host,
      print: () => {},
      printErr: (note) => this.port.postMessage({note}),
      instantiateWasm(imports, done) {
        done(new WebAssembly.Instance(wasm, imports), wasm);
        return {};
      },
    });
    module.FS.mkdir('/packs');
    module.FS.writeFile('/packs/' + name, bytes);
    return module.ccall('web_play', 'number', ['string', 'string'], [name, device], {async: true});
  }

  end(report) {
    this.ended = true;
    this.port.postMessage(report);
  }

  wake() {
    const resume = this.resume;
    this.resume = null;
    if (resume) resume();
  }

  take(frames) {
    if (!frames.length) return;
    this.chunks.push(frames);
    this.queued += frames.length / 2;
    if (this.queued >= 128) this.started = true;
  }

  // Fills `left` and `right` from the queue; gives the frames filled and their peak.
  play(left, right) {
    let filled = 0, peak = 0;
    while (filled < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const frames = chunk.length / 2;
      const n = Math.min(left.length - filled, frames - this.offset);
      for (let i = 0; i < n; ++i) {
        const l = chunk[2 * (this.offset + i)] / 32768, r = chunk[2 * (this.offset + i) + 1] / 32768;
        left[filled + i] = l;
        if (right) right[filled + i] = r;
        peak = Math.max(peak, Math.abs(l), Math.abs(r));
      }
      filled += n;
      this.offset += n;
      if (this.offset === frames) { this.chunks.shift(); this.offset = 0; }
    }
    left.fill(0, filled);
    if (right) right.fill(0, filled);
    this.queued -= filled;
    return {filled, peak};
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const {filled, peak} = this.play(left, right);
    ++this.quanta;
    if (this.started && filled < left.length && !this.ended) ++this.underruns;
    this.peak = Math.max(this.peak, peak);
    if (peak > 0.01) {
      if (this.quiet >= quietQuanta) {
        this.port.postMessage({onset: true, keyTime: this.keyTime});
        this.keyTime = null;
      }
      this.quiet = 0;
    } else {
      ++this.quiet;
    }
    if (this.quanta % 4 === 0) {
      this.port.postMessage({underruns: this.underruns, quanta: this.quanta, peak: this.peak});
      this.peak = 0;
    }
    this.wake();  // the machine runs on, past what is heard now
    return !this.ended || this.queued > 0;
  }
}

registerProcessor('live-player', LivePlayer);
