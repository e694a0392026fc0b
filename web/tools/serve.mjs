// Serves a folder on 127.0.0.1: node serve.mjs FOLDER [PORT] (0 or none: a free port). Prints
// the address once listening. A module for the tests as well: serve(folder, port, mounts), where
// mounts maps a path prefix ('/packs/') to another folder.
import {createServer} from 'node:http';
import {readFile, realpath, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
};

const inside = (file, root) => file === root || file.startsWith(root + sep);

// The file a request names, by its real path (links followed), when that lies inside `root`
// and is a plain file (a FIFO would hold the answer for ever); else the status to answer.
async function servedFile(root, file) {
  if (!inside(file, root)) return {status: 403};
  let real;
  try {
    real = await realpath(file);
    if (!inside(real, await realpath(root))) return {status: 403};  // a link that leads out
    if (!(await stat(real)).isFile()) return {status: 404};
  } catch {
    return {status: 404};
  }
  return {real};
}

export function serve(folder, port = 0, mounts = {}) {
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();  // a malformed address
      return;
    }
    let root = resolve(folder);
    for (const [prefix, other] of Object.entries(mounts))
      if (path.startsWith(prefix)) { root = resolve(other); path = '/' + path.slice(prefix.length); }
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    const {real, status} = await servedFile(root, file);
    if (status === 403) { response.writeHead(403).end(); return; }  // outside the folder
    try {
      if (!real) throw new Error('not a file of the site');
      const body = await readFile(real);
      response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream',
                               'Cache-Control': 'no-cache'});
      response.end(body);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 0));
  console.log(`serving ${resolve(process.argv[2] || '.')} at http://127.0.0.1:${server.address().port}/`);
}
