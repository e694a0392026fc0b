// Opening a pack: the file picker, a file dropped on the page, or ?pack=URL (same origin). The
// magic decides the view. window.pc98 holds the hooks for automated tests (README.md).
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);

  function showError(message) {
    $('error').textContent = message;
    $('error').hidden = !message;
  }

  async function open(bytes, name) {
    showError('');
    $('name').textContent = name;
    const kind = Packs.kind(bytes);
    $('graphics').hidden = kind !== 'graphics';
    $('sound').hidden = kind !== 'sound';
    $('welcome').hidden = !!kind;
    if (kind !== 'sound') SoundView.close();
    try {
      if (!kind) throw new Error(Packs.notAPack(bytes, name));
      const fault = kind === 'graphics' ? await GraphicsView.open(bytes) : await SoundView.open(bytes, name);
      showError(fault);
      return {kind, ok: !fault};
    } catch (error) {
      showError(error.message || String(error));
      return {kind, ok: false};
    }
  }

  async function openFile(file) {
    if (file) await open(new Uint8Array(await file.arrayBuffer()), file.name);
  }

  // The last part of an address's path, as its file is named.
  function fileName(address) {
    const last = address.pathname.split('/').pop();
    try {
      return decodeURIComponent(last);
    } catch {
      return last;
    }
  }

  async function openUrl(url) {
    try {
      const address = new URL(url, location.href);
      if (address.origin !== location.origin) throw new Error(`${url}: only packs from this site can be opened`);
      const response = await fetch(address);
      if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
      return await open(new Uint8Array(await response.arrayBuffer()), fileName(address));
    } catch (error) {
      showError(error.message);
      return {kind: null, ok: false};
    }
  }

  window.pc98 = {
    decodeRecord: (bytes, n) => Packs.decodeRecord(bytes, n),
    render: (bytes, device, keyScript) => Packs.render(bytes, device, keyScript),
    open: (bytes, name) => open(bytes, name || 'pack'),
    key: (character) => {
      const byte = character === 'space' ? 0x20 : character === 'return' ? 0x0D : character.toUpperCase().charCodeAt(0);
      return Packs.live.key(byte);
    },
    play: (device) => SoundView.play(device),
    stop: () => SoundView.stop(),
    liveStats: () => ({...Packs.live.stats, latencies: [...Packs.live.stats.latencies], ...Packs.live.output()}),
  };

  addEventListener('DOMContentLoaded', () => {
    GraphicsView.init();
    SoundView.init(showError);
    $('file').addEventListener('change', async (event) => {
      await openFile(event.target.files[0]);
      event.target.value = '';  // so that picking the same file again (rebuilt since) opens it again
    });
    addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dropping'); });
    addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dropping');
      openFile(event.dataTransfer.files[0]);
    });
    const pack = new URLSearchParams(location.search).get('pack');
    if (pack) openUrl(pack);
  });
})();
