// The OpenStreetMap page with an offline map file, in headless Chromium: drivlook-cli
// writes a small MBTiles file of coloured tiles at zoom 1 and 2 (one tile left out) and
// serves the page with it. The tile requests go to /tiles/…, the tiles show their colours
// in a screenshot at both zooms, the page takes the file's attribution, a tile the file
// does not hold is a 404 with no body (the map's own background shows there) and an
// address outside the tile grid gets no bytes at all. Nothing is fetched from elsewhere.
//
// node offline_map_test.js --cli PATH --program-folder DIR [--chromium PATH] --work DIR
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { Browser, sleep } = require('./cdp');
const { startServer, waitUntil, parseOptions, openOfflinePage, check, finish } = require('./harness');
const { decodePng } = require('./png');

const options = parseOptions({ chromium: '/usr/bin/chromium' });
const width = 1024, height = 768;
const background = [0xf2, 0xef, 0xe9];
const missingTile = [2, 3, 0];

// The sample writer's colour of a tile (red from x, green from y, blue from zoom).
function tileColour(zoom, x, y) {
  return [30 + 60 * (x % 4), 30 + 60 * (y % 4), zoom === 1 ? 60 : 200];
}

function near(a, b) { return a.every((v, i) => Math.abs(v - b[i]) <= 3); }

function rawRequest(port, text) {
  return new Promise((resolve) => {
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1', () => socket.write(text));
    socket.on('data', (d) => chunks.push(d));
    socket.on('close', () => resolve(Buffer.concat(chunks)));
    socket.on('error', () => resolve(Buffer.concat(chunks)));
  });
}

function httpGet(port, target) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: target }, (response) => {
      const chunks = [];
      response.on('data', (d) => chunks.push(d));
      response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

async function main() {
  fs.mkdirSync(options.work, { recursive: true });
  const tiles = path.join(options.work, 'sample.mbtiles');
  execFileSync(options.cli, ['make-sample-tiles', tiles]);
  const served = startServer(options.cli, options.programFolder, ['--map-type', '5', '--mbtiles', tiles]);
  await waitUntil(() => served.port && served.lines.some((l) => l.startsWith('Offline map ')), 10000, 'serve-map');
  const origin = 'http://127.0.0.1:' + served.port;

  const browser = Browser.launch(options.chromium);
  try {
    const page = await openOfflinePage(browser, origin, { viewport: { width, height } });
    const { evaluate, fetched, errors } = page;
    // Waits until the tile layer has settled, then reads the screen.
    const screenshot = async () => {
      await evaluate('new Promise(r => { const t = Object.values(map._layers).find(l => l instanceof L.TileLayer);' +
        ' if (!t.isLoading()) r(); else t.once("load", () => r()); })');
      await sleep(300);
      const shot = await page.send('Page.captureScreenshot', { format: 'png' });
      return decodePng(Buffer.from(shot.data, 'base64'));
    };
    // Where each tile of a zoom shows on screen: the middle of its visible part.
    const tilePlaces = (zoom) => evaluate(`(() => {
      const places = [], size = map.getSize(), n = 1 << ${zoom};
      for (let x = 0; x < n; x++) for (let y = 0; y < n; y++) {
        const nw = map.latLngToContainerPoint(map.unproject(L.point(x * 256, y * 256), ${zoom}));
        const left = Math.max(nw.x, 0), top = Math.max(nw.y, 0);
        const right = Math.min(nw.x + 256, size.x), bottom = Math.min(nw.y + 256, size.y);
        if (right - left >= 40 && bottom - top >= 40)
          places.push({ x, y, px: Math.round((left + right) / 2), py: Math.round((top + bottom) / 2) });
      }
      return places; })()`);

    await evaluate(`void initialize(${JSON.stringify(origin)})`);
    await evaluate('void noData()');
    check(await evaluate('map.getZoom()') === 1, 'the first view takes the file\'s centre and zoom');
    for (const zoom of [1, 2]) {
      if (zoom === 2) await evaluate('void map.setView([0, 0], 2, { animate: false })');
      const shot = await screenshot();
      const places = await tilePlaces(zoom);
      const wrong = places.filter((p) => {
        const missing = zoom === missingTile[0] && p.x === missingTile[1] && p.y === missingTile[2];
        return !near(shot.pixel(p.px, p.py), missing ? background : tileColour(zoom, p.x, p.y));
      });
      check(places.length >= (zoom === 1 ? 4 : 12) && wrong.length === 0,
        `zoom ${zoom}: ${places.length} tiles show their colours` +
        (wrong.length ? '; wrong: ' + wrong.map((p) => `${p.x}/${p.y} ${shot.pixel(p.px, p.py)}`).join(', ') : ''));
    }
    const tileUrls = fetched.filter((u) => u.startsWith(origin + '/tiles/'));
    check(tileUrls.length >= 4 + 12 && tileUrls.every((u) => /\/tiles\/[12]\/\d\/\d$/.test(u)),
      `the tile requests reach /tiles/z/x/y (${tileUrls.length})`);
    check(fetched.every((u) => u.startsWith(origin + '/')), 'nothing is fetched from elsewhere');
    check(/Sample tiles © Drivlook/.test(await evaluate('document.querySelector(".leaflet-control-attribution").textContent')),
      'the page shows the file\'s attribution');
    check(await evaluate('document.getElementById("tileNotice").style.display') !== 'block',
      'no tile notice while the file has tiles');

    const missing = await httpGet(served.port, '/tiles/' + missingTile.join('/'));
    check(missing.status === 404 && missing.body.length === 0, 'a tile the file does not hold is a 404 with no body');
    const present = await httpGet(served.port, '/tiles/2/1/3');
    check(present.status === 200 && present.body.subarray(1, 4).toString() === 'PNG', 'a tile the file holds comes as PNG');
    for (const target of ['/tiles/2/4/0', '/tiles/3/8/0', '/tiles/2/1/3/../0', '/tiles/25/0/0']) {
      const reply = await rawRequest(served.port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${served.port}\r\n\r\n`);
      check(reply.length === 0, `${target} outside the tile grid gets no bytes`);
    }
    check(errors.length === 0, 'no script error' + (errors.length ? ': ' + errors.join(' | ') : ''));
  } finally {
    served.server.kill('SIGKILL');
    await browser.close();
  }
}

finish(main());
