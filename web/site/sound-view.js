// The sound pack view: melvar's listing, the device, the keys on screen and on the keyboard
// (0-9 and A-Z play samples 0 to 35, space the next in turn, return stops them all), and a
// scope with a level meter of what is heard.
'use strict';

const SoundView = (() => {
  const $ = (id) => document.getElementById(id);
  const live = Packs.live;
  let bytes = null, name = '', peak = 0, drawing = false;
  let showFault = () => {};  // the page's error line

  const keyBytes = {' ': 0x20, Enter: 0x0D};
  for (const c of '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') keyBytes[c] = c.charCodeAt(0);

  // The sample keys the pack has no sample for play nothing: they are shown dimmed. Of samples
  // past the last key, melvar's note says that space reaches them.
  function markKeys(count, unkeyed) {
    for (const button of document.querySelectorAll('#keys button[data-sample]'))
      button.classList.toggle('unused', Number(button.dataset.sample) >= count);
    $('unkeyed').textContent = unkeyed.trim();
  }

  function device() { return document.querySelector('input[name=device]:checked').value; }

  function setPlaying(playing) {
    $('play').textContent = playing ? 'Stop' : 'Play';
    $('sound').classList.toggle('playing', playing);
    for (const input of document.querySelectorAll('input[name=device]')) input.disabled = playing;
  }

  async function start() {
    showFault('');
    showNotes([]);
    try {
      await live.start(bytes, name, device());
    } catch (error) {
      showFault(`the player could not start: ${error.message || error}`);
    }
    setPlaying(live.stats.playing);  // a player that failed to start has ended already
    if (live.stats.playing) scope();
  }

  function stop() {
    live.stop();
    setPlaying(false);
    clearScope();
  }

  // The key struck lights up on the screen for a moment, from the keyboard as from a click.
  function light(byte) {
    const button = document.querySelector(`#keys button[data-byte="${byte}"]`);
    if (!button) return;
    button.classList.add('down');
    clearTimeout(button.lightTimer);
    button.lightTimer = setTimeout(() => button.classList.remove('down'), 150);
  }

  async function press(byte) {
    if (!bytes) return;
    light(byte);
    if (!live.stats.playing) await start();
    live.key(byte);
  }

  // The scope draws only while something sounds or has just stopped (the level reports start
  // it again), so that an idle page costs nothing; and at half the display's frame rate, a
  // point every other pixel: drawing competes with the audio thread for the processor, and on
  // a busy computer without graphics hardware a full-rate scope made the output run dry.
  const scopeStep = 2;  // pixels between points, and display frames between drawings
  function scope() {
    if (drawing) return;
    drawing = true;
    const canvas = $('scope'), g = canvas.getContext('2d');
    const samples = new Float32Array(live.analyser.fftSize);
    const points = canvas.width / scopeStep;
    let quietFrames = 0, skipped = 0;
    const frame = () => {
      if (!live.stats.playing) { drawing = false; return; }
      if (++skipped < scopeStep) { requestAnimationFrame(frame); return; }
      skipped = 0;
      live.analyser.getFloatTimeDomainData(samples);
      const loud = samples.some((s) => Math.abs(s) > 1e-4);
      quietFrames = loud ? 0 : quietFrames + 1;
      if (quietFrames < 3) {
        g.clearRect(0, 0, canvas.width, canvas.height);
        g.strokeStyle = '#7fd0ff';
        g.beginPath();
        for (let i = 0; i < points; ++i) {
          const y = (0.5 - samples[Math.floor((i * samples.length) / points)] / 2) * canvas.height;
          i ? g.lineTo(i * scopeStep, y) : g.moveTo(0, y);
        }
        g.stroke();
        $('meter').value = peak;
      }
      if (quietFrames < 3) requestAnimationFrame(frame);
      else drawing = false;
    };
    requestAnimationFrame(frame);
  }

  // A stopped player leaves no picture of its last sound.
  function clearScope() {
    const canvas = $('scope');
    canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
    $('meter').value = 0;
    peak = 0;
  }

  function keyboard() {
    const keys = $('keys');
    for (const label of [...'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'space', 'return']) {
      const button = document.createElement('button');
      button.textContent = label;
      button.className = label.length > 1 ? 'wide' : '';
      const byte = label === 'space' ? 0x20 : label === 'return' ? 0x0D : label.charCodeAt(0);
      button.dataset.byte = String(byte);
      if (label.length === 1) button.dataset.sample = String(keys.children.length);
      button.addEventListener('pointerdown', () => press(byte));
      keys.append(button);
    }
    document.addEventListener('keydown', (event) => {
      if (!bytes || $('sound').hidden || event.ctrlKey || event.altKey || event.metaKey || event.repeat) return;
      if (event.key === 'Escape') { stop(); return; }
      const byte = keyBytes[event.key.length === 1 ? event.key.toUpperCase() : event.key];
      if (byte === undefined) return;
      event.preventDefault();
      press(byte);
    });
  }

  async function open(fileBytes, fileName) {
    stop();
    bytes = null;
    $('sound').classList.add('unplayable');
    const run = await Packs.listSoundPack(fileBytes, fileName);
    $('listing').textContent = run.listing;
    if (run.exitCode !== 0) return run.errors.trim() || 'melvar could not read the pack (its message ends the listing)';
    $('sound').classList.remove('unplayable');
    bytes = fileBytes;
    name = fileName;
    markKeys(run.samples, run.unkeyed);
    return '';
  }

  function close() { stop(); bytes = null; }

  // What the machine says while it plays, each once, under the keys.
  let notes = [];
  function showNotes(list) {
    notes = list;
    $('notes').textContent = notes.join('\n');
    $('notes').hidden = !notes.length;
  }

  // `onFault(message)` shows why the player could not start or stopped by itself ('' clears it).
  function init(onFault) {
    showFault = onFault;
    keyboard();
    $('play').addEventListener('click', () => (live.stats.playing ? stop() : start()));
    live.onlevel = (level) => {
      peak = level;
      if (level > 1e-3) scope();
    };
    live.onnote = (note) => {
      const text = note.trim();
      if (text && !notes.includes(text)) showNotes([...notes, text]);
    };
    live.onended = (exitCode, fault) => {
      setPlaying(false);
      clearScope();
      if (fault) showFault(`the player stopped: ${fault}`);
    };
  }

  // For the test hooks: plays through `name` ('beeper', 'ssg', 'board86') once started.
  async function play(deviceName) {
    const choice = document.querySelector(`input[name=device][value="${CSS.escape(String(deviceName))}"]`);
    if (!choice) throw new Error('device is one of beeper, ssg, board86');
    choice.checked = true;
    if (live.stats.playing) stop();
    await start();
  }

  return {init, open, close, play, stop};
})();
