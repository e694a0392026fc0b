// The site's server keeps to its folder by the real path of what it serves: a link inside that
// leads out, a FIFO, a folder and an address that climbs out are not served, and nothing waits.
//   node --test serve_test.mjs
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {serve} from '../tools/serve.mjs';

const work = mkdtempSync(join(tmpdir(), 'pc98-serve-test-'));
const site = join(work, 'site');
let server;

// The raw path goes out as written: fetch() would resolve "..".
function get(path) {
  return new Promise((done, failed) => {
    const asked = request({host: '127.0.0.1', port: server.address().port, path}, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => done({status: response.statusCode, body}));
    });
    asked.on('error', failed);
    asked.end();
  });
}

before(async () => {
  mkdirSync(join(site, 'inner'), {recursive: true});
  writeFileSync(join(site, 'index.html'), 'home');
  writeFileSync(join(site, 'inner/a.txt'), 'inside');
  writeFileSync(join(work, 'secret.txt'), 'outside');
  mkdirSync(join(work, 'elsewhere'));
  writeFileSync(join(work, 'elsewhere/b.txt'), 'outside too');
  symlinkSync('inner/a.txt', join(site, 'near.txt'));
  symlinkSync('../secret.txt', join(site, 'far.txt'));
  symlinkSync(join(work, 'elsewhere'), join(site, 'away'));
  execFileSync('mkfifo', [join(site, 'pipe.txt')]);
  server = await serve(site);
});

after(() => {
  if (server) server.close();
  rmSync(work, {recursive: true, force: true});
});

test('serves the files whose real path lies inside the site, and nothing else', async () => {
  const cases = [
    ['/', 200, 'home'],
    ['/inner/a.txt', 200, 'inside'],
    ['/near.txt', 200, 'inside'],     // a link that stays inside
    ['/far.txt', 403, ''],            // a link to a file outside
    ['/away/b.txt', 403, ''],         // through a link to a folder outside
    ['/..%2fsecret.txt', 403, ''],    // an address that climbs out
    ['/pipe.txt', 404, 'not found\n'],  // a FIFO: answered at once
    ['/inner', 404, 'not found\n'],   // a folder
    ['/missing.txt', 404, 'not found\n'],
    ['/%E0%A4%A', 400, ''],           // malformed
  ];
  for (const [path, status, body] of cases) {
    const answer = await get(path);
    assert.equal(answer.status, status, path);
    assert.equal(answer.body, body, path);
  }
});
