// The measure panel's image decoding (web/pattern_image.js) under node: the bounds read from each
// format's header before anything is decoded, the refusals in the panel's words, and TIFFs the
// npm decoder (web/node_modules/tiff) reads. PNG and JPEG pixels are the browser's to decode
// (tests/e2e/web_measure.py); here only what is checked before the browser is given them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const zlib = require('node:zlib');

const image = require(path.join(__dirname, '..', '..', 'web', 'pattern_image.js'));
const tiffPackage = path.join(__dirname, '..', '..', 'web', 'node_modules', 'tiff', 'lib', 'index.js');

// ---- fixtures -----------------------------------------------------------------------------------

// A little-endian TIFF: one directory at the end, its entries {tag: [type, values]} with the
// usual ones made from the options; the pixels from `pixels` (bytes as the samples are stored).
function tiff(options) {
  const o = Object.assign({width: 64, height: 64, bits: 8, samples: 1, colour: 1, compression: 1}, options);
  const bytesPer = o.bits / 8;
  let pixels = o.pixels;
  if (!pixels) {
    pixels = Buffer.alloc(o.width * o.height * o.samples * bytesPer);
    for (let i = 0; i < o.width * o.height * o.samples; i++) {
      if (bytesPer === 1) pixels[i] = i % 251;
      else if (bytesPer === 2) pixels.writeUInt16LE((i * 37) % 65521, 2 * i);
      else pixels.writeFloatLE(i / 8, 4 * i);
    }
  }
  const data = o.compression === 8 ? zlib.deflateSync(pixels) : pixels;
  const entries = Object.assign({
    256: [4, [o.width]], 257: [4, [o.height]], 258: [3, Array(o.samples).fill(o.bits)], 259: [3, [o.compression]],
    262: [3, [o.colour]], 273: [4, [8]], 277: [3, [o.samples]], 278: [4, [o.height]], 279: [4, [data.length]]
  }, o.entries || {});
  const tags = Object.keys(entries).map(Number).filter((tag) => entries[tag]).sort((a, b) => a - b);
  const directory = 8 + data.length + (data.length & 1);
  let extra = directory + 2 + 12 * tags.length + 4;  // values of more than four bytes go after it
  const head = Buffer.alloc(8);
  head.write('II', 0, 'latin1');
  head.writeUInt16LE(42, 2);
  head.writeUInt32LE(directory, 4);
  const table = Buffer.alloc(2 + 12 * tags.length + 4);
  table.writeUInt16LE(tags.length, 0);
  const values = [];
  tags.forEach((tag, k) => {
    const [type, list] = entries[tag];
    const size = {1: 1, 3: 2, 4: 4}[type];
    const bytes = Buffer.alloc(Math.max(4, size * list.length));
    list.forEach((v, i) => (size === 1 ? bytes.writeUInt8(v, i) : size === 2 ? bytes.writeUInt16LE(v, 2 * i) :
                                                                    bytes.writeUInt32LE(v, 4 * i)));
    const at = 2 + 12 * k;
    table.writeUInt16LE(tag, at);
    table.writeUInt16LE(type, at + 2);
    table.writeUInt32LE(list.length, at + 4);
    if (size * list.length <= 4) {
      bytes.copy(table, at + 8, 0, 4);
    } else {
      table.writeUInt32LE(extra, at + 8);
      values.push(bytes);
      extra += bytes.length;
    }
  });
  table.writeUInt32LE(o.next === 'itself' ? directory : o.next || 0, 2 + 12 * tags.length);
  const file = Buffer.concat([head, data, Buffer.alloc(data.length & 1), table, ...values]);
  return new Uint8Array(o.cut ? file.subarray(0, o.cut) : file);
}

function pngChunk(kind, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(kind, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(zlib.crc32 ? zlib.crc32(out.subarray(4, 8 + body.length)) : 0, 8 + body.length);
  return out;
}

// A grey PNG whose header says width x height; its data is one row's worth, enough for the header.
function png(width, height, options) {
  const o = options || {};
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const chunks = [o.first || pngChunk('IHDR', header)];
  if (!o.noData) chunks.push(pngChunk('IDAT', zlib.deflateSync(Buffer.alloc(width + 1))));
  chunks.push(pngChunk('IEND', Buffer.alloc(0)));
  const file = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), ...chunks]);
  return new Uint8Array(o.cut ? file.subarray(0, file.length - o.cut) : file);
}

function segment(code, body) {
  return Buffer.concat([Buffer.from([0xff, code, (body.length + 2) >> 8, (body.length + 2) & 255]), body]);
}

function frame(width, height) {
  return segment(0xc0, Buffer.from([8, height >> 8, height & 255, width >> 8, width & 255, 1, 1, 0x11, 0]));
}

// The markers of a JPEG (no real coded data: the browser is not asked): SOI, an EXIF part holding
// a thumbnail's own frame header, the frame, a scan with a stuffed 0xFF and a restart, EOI.
function jpeg(width, height, options) {
  const o = options || {};
  const thumbnail = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), Buffer.from([0xff, 0xd8]), frame(160, 120)]);
  const scan = Buffer.from([0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56]);
  const parts = [Buffer.from([0xff, 0xd8]), segment(0xe1, thumbnail)];
  if (o.scanFirst) parts.push(segment(0xda, Buffer.from([1, 1, 0, 0, 63, 0])), scan);
  parts.push(frame(width, height), segment(0xda, Buffer.from([1, 1, 0, 0, 63, 0])), scan, Buffer.from([0xff, 0xd9]));
  const file = Buffer.concat(parts);
  return new Uint8Array(o.cut ? file.subarray(0, file.length - o.cut) : file);
}

async function refusal(bytes, what) {
  try {
    await image.decodeBytes(bytes, '');
  } catch (error) {
    assert.ok(error.reason, (what || '') + ': not a refusal: ' + error);
    return error.reason;
  }
  assert.fail((what || '') + ': decoded');
}

test.before(async () => {
  globalThis.PelorantisTiff = await import(tiffPackage);
});

// ---- the header's size, before anything is decoded ---------------------------------------------

test('the size is read from each format\'s header', () => {
  const cases = [
    [png(640, 480), 'PNG', 640, 480],
    [jpeg(1024, 768), 'JPEG', 1024, 768],  // not the thumbnail's 160 x 120 inside the EXIF part
    [tiff({width: 100, height: 30}), 'TIFF', 100, 30],
  ];
  for (const [bytes, format, width, height] of cases) {
    const header = image.readHeader(bytes);
    assert.deepStrictEqual([header.format, header.width, header.height], [format, width, height], format);
  }
});

test('a header that promises too many pixels is refused before a buffer is made', async () => {
  const tooLarge = 'too large (20000 × 20000 pixels; up to 67108864 pixels, as 8192 × 8192)';
  for (const bytes of [png(20000, 20000), jpeg(20000, 20000), tiff({width: 20000, height: 20000, pixels: Buffer.alloc(64)})])
    assert.strictEqual(await refusal(bytes), tooLarge);
  assert.strictEqual(await refusal(png(10000, 10000)),
                     'too large (10000 × 10000 pixels; up to 67108864 pixels, as 8192 × 8192)');
  // Exactly the bound is taken.
  assert.strictEqual(image.readHeader(png(8192, 8192)).width, 8192);
  assert.strictEqual(await refusal(png(0, 10)), 'damaged: the header gives the image no pixels (0 × 10 pixels)');
  assert.strictEqual(await refusal({length: image.MaxFileBytes + 1}), 'too large a file (512 MB; up to 512 MB)');
});

// ---- refusals in the panel's words ---------------------------------------------------------------

test('a damaged or unreadable file is refused with its reason', async () => {
  const ends = 'damaged: the file ends inside the image', header = 'damaged: the file ends inside its header';
  const full = tiff({});
  const cases = [
    ['text', new Uint8Array(Buffer.from('these are notes')), 'not an image the panel opens (PNG, JPEG or TIFF)'],
    ['notes behind a TIFF signature', new Uint8Array(Buffer.from('II*\0 these are notes, not an image\r\n')), header],
    ['BigTIFF', new Uint8Array(Buffer.from('II+\0\x08\0\0\0')), 'a BigTIFF file, which is not read; TIFF is'],
    ['PNG cut short', png(64, 64, {cut: 20}), ends],
    ['PNG cut in its header', png(64, 64).subarray(0, 20), header],
    ['PNG without IHDR first', png(64, 64, {first: pngChunk('gAMA', Buffer.alloc(4))}),
     'damaged: the PNG does not start with its header (IHDR)'],
    ['PNG without data', png(64, 64, {noData: true}), 'damaged: the PNG holds no image data (IDAT)'],
    ['JPEG cut inside the scan', jpeg(64, 64, {cut: 3}), ends],
    ['JPEG cut before its frame', jpeg(64, 64).subarray(0, 30), header],
    ['JPEG scan before its frame', jpeg(64, 64, {scanFirst: true}),
     'damaged: the JPEG\'s image data comes before its frame header (SOF)'],
    ['TIFF cut inside the strip', tiff({}).subarray(0, 2000), header],  // its directory is at the end
    ['TIFF cut inside the directory', full.subarray(0, full.length - 20), header],
    ['TIFF strip past the end', tiff({entries: {279: [4, [64 * 64 + 1000]]}}), ends],
    ['TIFF strip shorter than its rows', tiff({entries: {279: [4, [64 * 63]]}}),
     'damaged: a strip of the TIFF is shorter than its pixels'],
    ['12-bit', tiff({bits: 16, entries: {258: [3, [12]]}}), '12-bit samples are not read; 8, 16 and 32-bit are'],
    ['1-bit, by default', tiff({entries: {258: null}}), '1-bit samples are not read; 8, 16 and 32-bit are'],
    ['32-bit integers', tiff({bits: 32}), '32-bit whole-number samples are not read; 32-bit floating-point ones are'],
    ['signed', tiff({bits: 16, entries: {339: [3, [2]]}}), 'signed 16-bit samples are not read; unsigned ones are'],
    ['PackBits', tiff({compression: 32773}), 'compressed by PackBits, which is not read; uncompressed, LZW and Deflate are'],
    ['palette', tiff({colour: 3}), 'a palette image is not read; grey and RGB are'],
    ['no colour model', tiff({entries: {262: null}}), 'damaged: the TIFF does not say how its samples make a colour'],
    ['rotated', tiff({entries: {274: [3, [3]]}}), 'rows in another order than top-left first (orientation 3) are not read'],
    ['planes', tiff({samples: 3, colour: 2, entries: {284: [3, [2]]}}), 'samples stored as separate planes are not read'],
    ['more strips than rows need', tiff({entries: {273: [4, [8, 8]], 279: [4, [4096, 4096]]}}),
     'damaged: the TIFF has 2 strips where its 64 × 64 pixels need 1'],
    ['no strip sizes', tiff({entries: {279: null}}),
     'damaged: the TIFF does not give the sizes of its strips (StripByteCounts)'],
    ['no image size', tiff({entries: {257: null}}), 'damaged: the TIFF gives no image size'],
    ['no directory', new Uint8Array(Buffer.from('II*\0\0\0\0\0')), 'damaged: the TIFF holds no image directory'],
    ['EXIF directory that is the first one', tiff({entries: {0x8769: [4, [64 * 64 + 8]]}}),
     'damaged: the TIFF\'s directories lead round in a loop'],
    ['a value past the end', tiff({entries: {270: [4, [0, 0]]}}).subarray(0, 64 * 64 + 8 + 2 + 12 * 10 + 4), header],
  ];
  for (const [what, bytes, expected] of cases) assert.strictEqual(await refusal(bytes, what), expected, what);
});

// ---- TIFFs that are read -------------------------------------------------------------------------

test('a TIFF is read from its first directory, whatever its next one says', async () => {
  // The next directory is the first again: a reader of every page never ends.
  for (const next of [0, 'itself']) {
    const read = await image.decodeBytes(tiff({next: next}), 'image/tiff');
    assert.deepStrictEqual([read.width, read.height, read.kind], [64, 64, 'TIFF, grey, 8 bits'], String(next));
    assert.strictEqual(read.data[65], 65 % 251);
  }
});

test('TIFFs of each depth and layout read as their intensities', async () => {
  const rgb = Buffer.alloc(4 * 4 * 3), greyAlpha = Buffer.alloc(4 * 4 * 2);
  for (let i = 0; i < 16; i++) {
    rgb.set([30, 60, 90 + i], 3 * i);
    greyAlpha.set([i, 255], 2 * i);
  }
  const cases = [  // options, kind, pixel 5's intensity
    [{bits: 16}, 'TIFF, grey, 16 bits', (5 * 37) % 65521],
    [{bits: 32, entries: {339: [3, [3]]}}, 'TIFF, grey, 32 bits', 5 / 8],
    [{compression: 8}, 'TIFF, grey, 8 bits', 5],
    [{width: 4, height: 4, samples: 3, colour: 2, pixels: rgb}, 'TIFF, 3 samples a pixel, 8 bits', (30 + 60 + 95) / 3],
    // Grey and alpha: the alpha is no part of the intensity.
    [{width: 4, height: 4, samples: 2, pixels: greyAlpha, entries: {338: [3, [2]]}}, 'TIFF, 2 samples a pixel, 8 bits', 5],
    // Strips of 10 rows, the last one shorter.
    [{entries: {273: [4, [8, 648, 1288, 1928, 2568, 3208, 3848]], 278: [4, [10]],
                279: [4, [640, 640, 640, 640, 640, 640, 256]]}}, 'TIFF, grey, 8 bits', 5],
  ];
  for (const [options, kind, value] of cases) {
    const read = await image.decodeBytes(tiff(options), 'image/tiff');
    assert.strictEqual(read.kind, kind, kind);
    assert.ok(Math.abs(read.data[5] - value) < 1e-5 * Math.max(1, value), kind + ': ' + read.data[5] + ', expected ' + value);
  }
});
