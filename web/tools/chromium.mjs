// Headless Debian chromium, driven by puppeteer-core installed by scripts/web.sh (no browser
// download), as the tests and the benchmarks run it; and a pack opened on a page through its
// test hook.
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const puppeteer = createRequire(join(resolve(process.env.PC98_NPM || join(root, 'build-web/npm')), 'x.js'))('puppeteer-core');

// Sound may start without a gesture, as a test cannot click first.
export function launchChromium() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

// window.pc98.open on `bytes` (a Buffer or Uint8Array), sent as base64 so that a large pack
// crosses quickly; gives what the hook gives.
export function openPack(page, bytes, name) {
  return page.evaluate((b, n) => window.pc98.open(Uint8Array.from(atob(b), (c) => c.charCodeAt(0)), n),
                       Buffer.from(bytes).toString('base64'), name);
}
