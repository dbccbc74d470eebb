// The measure panel's image of a diffraction pattern: decoding into one grey intensity a pixel at
// the file's own depth, within bounds checked before anything is decoded, and the contrast of the
// view. No DOM here but what decoding needs, so that node runs the header checks too. The page
// loads this script twice: as itself, and as the worker that decodes (decodeFile). The spots are
// found by the program's own code (measure_panel.js), not here.
//
// An image is {width, height, data: Float32Array (row by row), min, max, kind, noise}. Pixel (i, j) has its
// centre at x = i, y = j: the coordinates of the markers, the spots and ψ, ρ.
(function(root) {
  'use strict';

  // Bounds set before anything is decoded. The image's size is read from the file's own header
  // (PNG's IHDR, JPEG's frame header, the TIFF's first directory) and checked before any buffer
  // for its pixels is made: a header may promise 20000 x 20000 pixels in a few hundred bytes.
  var MaxPixels = 64 * 1024 * 1024;  // 8192 x 8192
  var MaxFileBytes = 512 * 1024 * 1024;
  // The decoding runs in a worker of its own (decodeFile), stopped when it takes longer than this.
  // The bounds make every known runaway impossible (only the first directory of a TIFF is read,
  // every value and strip of it lies inside the file, the directories make no loop, the pixels
  // are counted first), but a compressed strip may still inflate far beyond its share before the
  // decoder notices: that one only the time limit stops, without freezing the page, whose own
  // thread never decodes. The largest image allowed, LZW-compressed, takes some 10 s.
  var TimeLimitMs = 30000;

  var EndsInHeader = 'damaged: the file ends inside its header';
  var EndsInImage = 'damaged: the file ends inside the image';

  // A refusal: `reason` in the panel's words; `detail`, what a decoder said, if anything.
  function Refusal(reason, detail) {
    var error = new Error(reason);
    error.reason = reason;
    error.detail = detail || '';
    return error;
  }

  // Any error as {reason, detail}: a refusal as it is, anything else as the decoder's words
  // under `reason`. A buffer the browser could not make is said as such.
  function refusalOf(error, reason) {
    if (error && error.reason) return {reason: error.reason, detail: error.detail};
    var text = String(error && error.message || error);
    if (error instanceof RangeError && /allocat/i.test(text))
      return {reason: 'not read: the browser did not have the memory to decode it', detail: text};
    return {reason: reason, detail: text};
  }

  function pixelCount(width, height) {
    return width + ' × ' + height + ' pixels';
  }

  function checkSize(width, height) {
    if (!(width > 0 && height > 0)) throw Refusal('damaged: the header gives the image no pixels (' +
                                                  pixelCount(width, height) + ')');
    if (width * height > MaxPixels)
      throw Refusal('too large (' + pixelCount(width, height) + '; up to ' + MaxPixels + ' pixels, as 8192 × 8192)');
  }

  // `colours`: the samples of a pixel that hold its intensity, 1 (grey) or 3 (red, green, blue);
  // the others (alpha) are left out. Default: the first three.
  function fromSamples(width, height, samples, channels, kind, colours) {
    checkSize(width, height);
    var count = width * height;
    var data = new Float32Array(count);
    // Colour images are read as their mean of red, green and blue.
    var used = colours || Math.min(channels, 3);
    var min = Infinity, max = -Infinity;
    for (var i = 0; i < count; i++) {
      var sum = 0;
      for (var c = 0; c < used; c++) sum += samples[i * channels + c];
      var v = sum / used;
      data[i] = v;
      if (v < min) min = v;
      if (v > max) max = v;
    }
    return {width: width, height: height, data: data, min: min, max: max, kind: kind, noise: noiseOf(data)};
  }

  // The background's noise as a standard deviation: the median absolute deviation of a sample of
  // the pixels, most of which are background in a diffraction pattern.
  function noiseOf(data) {
    var step = Math.max(1, Math.floor(data.length / 20011)), sample = [];
    for (var i = 0; i < data.length; i += step) sample.push(data[i]);
    var byValue = function(a, b) { return a - b; };
    sample.sort(byValue);
    var median = sample[sample.length >> 1];
    var deviations = sample.map(function(v) { return Math.abs(v - median); }).sort(byValue);
    return 1.4826 * deviations[deviations.length >> 1];
  }

  function startsWith(bytes, signature) {
    if (bytes.length < signature.length) return false;
    for (var i = 0; i < signature.length; i++)
      if (bytes[i] !== signature[i]) return false;
    return true;
  }

  function isTiff(bytes) {
    return startsWith(bytes, [0x49, 0x49, 42, 0]) || startsWith(bytes, [0x4d, 0x4d, 0, 42]);
  }

  // What the file is by its first bytes: 'PNG', 'JPEG', 'TIFF', or null.
  function formatOf(bytes) {
    if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'PNG';
    if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'JPEG';
    if (isTiff(bytes)) return 'TIFF';
    if (startsWith(bytes, [0x49, 0x49, 43, 0]) || startsWith(bytes, [0x4d, 0x4d, 0, 43])) return 'BigTIFF';
    return null;
  }

  function viewOf(bytes) {
    return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  // ---- PNG: the size from IHDR, the first chunk; the chunks walked to IEND --------------------

  function chunkType(bytes, at) {
    return String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
  }

  function pngSize(bytes) {
    if (bytes.length < 8 + 8 + 13) throw Refusal(EndsInHeader);
    var view = viewOf(bytes);
    if (view.getUint32(8) !== 13 || chunkType(bytes, 12) !== 'IHDR')
      throw Refusal('damaged: the PNG does not start with its header (IHDR)');
    return {width: view.getUint32(16), height: view.getUint32(20)};
  }

  // A file cut short is said so here: the browser only says that it could not decode it.
  function pngWhole(bytes) {
    var view = viewOf(bytes), at = 8, data = false;
    while (at + 8 <= bytes.length) {
      var next = at + 12 + view.getUint32(at), kind = chunkType(bytes, at + 4);
      if (next > bytes.length) break;
      if (kind === 'IEND') {
        if (!data) throw Refusal('damaged: the PNG holds no image data (IDAT)');
        return;
      }
      if (kind === 'IDAT') data = true;
      at = next;
    }
    throw Refusal(EndsInImage);
  }

  // A PNG of 16-bit samples, not interlaced, at its own depth: a browser gives only 8 bits of it,
  // and a camera's counts need all 16 (the batch tool reads them so). The zlib stream inflates
  // through the browser's own DecompressionStream; the rows are unfiltered here. Null when the PNG
  // is not such a one (the browser decodes it then).
  var PngChannels = {0: 1, 2: 3, 4: 2, 6: 4};
  function decodePng16(bytes) {
    var view = viewOf(bytes);
    var width = view.getUint32(16), height = view.getUint32(20), depth = bytes[24], colour = bytes[25];
    if (depth !== 16 || bytes[28] !== 0 || !PngChannels[colour] || typeof DecompressionStream === 'undefined')
      return null;
    var channels = PngChannels[colour], parts = [], at = 8;
    while (at + 12 <= bytes.length) {
      var length = view.getUint32(at), kind = chunkType(bytes, at + 4);
      if (kind === 'IDAT') parts.push(bytes.subarray(at + 8, at + 8 + length));
      if (kind === 'IEND') break;
      at += 12 + length;
    }
    var stream = new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function(buffer) {
      var raw = new Uint8Array(buffer), stride = width * channels * 2, samples = new Uint16Array(width * height * channels);
      if (raw.length < (stride + 1) * height) throw Refusal(EndsInImage);
      var previous = new Uint8Array(stride), row = new Uint8Array(stride);
      for (var y = 0; y < height; y++) {
        var start = y * (stride + 1), filter = raw[start];
        if (filter > 4) throw Refusal('damaged: a row of the PNG has filter ' + filter);
        for (var i = 0; i < stride; i++) {
          var left = i >= 2 * channels ? row[i - 2 * channels] : 0, up = previous[i];
          var upLeft = i >= 2 * channels ? previous[i - 2 * channels] : 0, value = raw[start + 1 + i];
          if (filter === 1) value += left;
          else if (filter === 2) value += up;
          else if (filter === 3) value += (left + up) >> 1;
          else if (filter === 4) {
            var p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
            value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
          }
          row[i] = value & 255;
        }
        for (var k = 0, base = y * width * channels; k < width * channels; k++)
          samples[base + k] = row[2 * k] << 8 | row[2 * k + 1];
        var swap = previous;
        previous = row;
        row = swap;
      }
      return fromSamples(width, height, samples, channels,
                         'PNG, ' + (channels < 3 ? 'grey' : 'colour') + ', 16 bits', channels < 3 ? 1 : 3);
    }, function(e) {
      throw Refusal('damaged: the PNG\'s image data does not inflate', String(e && e.message || e));
    });
  }

  // ---- JPEG: the markers walked from SOI; the size from the first frame header (SOFn) ---------

  function isFrameHeader(code) {
    return code >= 0xc0 && code <= 0xcf && code !== 0xc4 && code !== 0xc8 && code !== 0xcc;
  }

  // The frame's size, and with `whole` the walk goes on through the scans to EOI.
  function jpegWalk(bytes, whole) {
    var n = bytes.length, at = 2, frame = null;
    var ends = function() { return Refusal(frame ? EndsInImage : EndsInHeader); };
    for (;;) {
      if (at >= n) throw ends();
      if (bytes[at] !== 0xff) throw Refusal('damaged: the JPEG\'s markers are out of place');
      while (at < n && bytes[at] === 0xff) at++;  // fill bytes
      if (at >= n) throw ends();
      var code = bytes[at++];
      if (code === 0xd9) {  // EOI
        if (!frame) throw Refusal('damaged: the JPEG holds no frame header (SOF)');
        return frame;
      }
      if (code === 0x01 || (code >= 0xd0 && code <= 0xd7)) continue;  // markers without a length
      if (at + 2 > n) throw ends();
      var length = bytes[at] << 8 | bytes[at + 1];
      if (length < 2) throw Refusal('damaged: the JPEG\'s markers are out of place');
      if (at + length > n) throw ends();
      if (isFrameHeader(code) && !frame) {
        if (length < 8) throw Refusal('damaged: the JPEG\'s frame header (SOF) is cut short');
        frame = {height: bytes[at + 3] << 8 | bytes[at + 4], width: bytes[at + 5] << 8 | bytes[at + 6]};
        if (!whole) return frame;
      }
      at += length;
      if (code === 0xda) {  // SOS: the scan's data, up to the next marker that is not a restart
        if (!frame) throw Refusal('damaged: the JPEG\'s image data comes before its frame header (SOF)');
        for (;;) {
          at = bytes.indexOf(0xff, at);
          if (at < 0 || at + 1 >= n) throw Refusal(EndsInImage);
          var next = bytes[at + 1];
          if (next !== 0 && next !== 0xff && !(next >= 0xd0 && next <= 0xd7)) break;
          at++;
        }
      }
    }
  }

  // ---- TIFF: the first directory, read and checked before the decoder is given the file --------

  var TiffTypeSizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8};
  var TiffSubDirectories = [0x8769, 0x8825];  // EXIF and GPS, which the decoder reads too
  var TiffCompressions = {1: 'none', 5: 'LZW', 8: 'Deflate', 32946: 'Deflate'};
  var TiffCompressionNames = {2: 'CCITT RLE', 3: 'CCITT Group 3', 4: 'CCITT Group 4', 6: 'JPEG', 7: 'JPEG',
                              32773: 'PackBits', 34712: 'JPEG 2000', 34887: 'LERC', 34925: 'LZMA',
                              50000: 'Zstandard', 50001: 'WebP'};
  var TiffColourModels = {3: 'a palette image', 4: 'a transparency mask', 5: 'a CMYK image', 6: 'a YCbCr image',
                          8: 'a CIE L*a*b* image', 9: 'an ICC L*a*b* image', 10: 'an ITU L*a*b* image'};

  function tiffReader(bytes) {
    var view = viewOf(bytes), little = bytes[0] === 0x49;
    return {
      length: bytes.length,
      u16: function(at) { return view.getUint16(at, little); },
      u32: function(at) { return view.getUint32(at, little); },
      // The i-th value of an entry of whole numbers.
      value: function(entry, i) {
        var at = entry.at + i * TiffTypeSizes[entry.type];
        return entry.type === 1 ? bytes[at] : entry.type === 3 ? view.getUint16(at, little) :
                                                                 view.getUint32(at, little);
      }
    };
  }

  // One directory: tag -> {type, count, at (where its values lie)}. Every value lies inside the
  // file, so nothing the decoder reads of it can run past the end or be made larger than the file.
  function tiffDirectory(read, offset) {
    if (offset + 2 > read.length) throw Refusal(EndsInHeader);
    var count = read.u16(offset);
    if (offset + 2 + 12 * count + 4 > read.length) throw Refusal(EndsInHeader);
    var entries = new Map();
    for (var i = 0; i < count; i++) {
      var at = offset + 2 + 12 * i;
      var tag = read.u16(at), type = read.u16(at + 2), n = read.u32(at + 4), size = TiffTypeSizes[type];
      if (!size) continue;  // a type the decoder does not know: it passes over the entry
      var where = size * n > 4 ? read.u32(at + 8) : at + 8;
      if (where + size * n > read.length) throw Refusal(EndsInHeader);
      entries.set(tag, {type: type, count: n, at: where});
    }
    return entries;
  }

  // The EXIF and GPS directories below `entries`, which the decoder reads wherever they are,
  // checked as the first one; directories that lead back to one already read are a loop.
  function tiffSubDirectories(read, entries, seen) {
    TiffSubDirectories.forEach(function(tag) {
      var entry = entries.get(tag);
      if (!entry) return;
      if (entry.count !== 1 || [1, 3, 4].indexOf(entry.type) < 0)
        throw Refusal('damaged: the TIFF\'s directory names its EXIF or GPS part wrongly');
      var offset = read.value(entry, 0);
      if (seen.indexOf(offset) >= 0) throw Refusal('damaged: the TIFF\'s directories lead round in a loop');
      seen.push(offset);
      tiffSubDirectories(read, tiffDirectory(read, offset), seen);
    });
  }

  function tiffHeader(bytes) {
    if (bytes.length < 8) throw Refusal(EndsInHeader);
    var read = tiffReader(bytes), first = read.u32(4);
    if (first === 0) throw Refusal('damaged: the TIFF holds no image directory');
    var entries = tiffDirectory(read, first);
    tiffSubDirectories(read, entries, [first]);
    // One whole number of the directory, or `fallback` when it is not there.
    var scalar = function(tag, fallback) {
      var entry = entries.get(tag);
      if (!entry) return fallback;
      if (entry.count !== 1 || [1, 3, 4].indexOf(entry.type) < 0)
        throw Refusal('damaged: the TIFF\'s tag ' + tag + ' is not one whole number');
      return read.value(entry, 0);
    };
    var width = scalar(256), height = scalar(257);
    if (width === undefined || height === undefined) throw Refusal('damaged: the TIFF gives no image size');
    return {format: 'TIFF', width: width, height: height, read: read, entries: entries, scalar: scalar};
  }

  // What the decoder is asked to read is what it reads right; the rest is refused in words.
  // Returns {bits, channels, colours}.
  function tiffChecks(header) {
    var entries = header.entries, scalar = header.scalar, read = header.read;
    var width = header.width, height = header.height;
    var channels = scalar(277, 1);
    var bitsEntry = entries.get(258), bits = 1;
    if (bitsEntry) {
      if (bitsEntry.count < 1 || [1, 3, 4].indexOf(bitsEntry.type) < 0)
        throw Refusal('damaged: the TIFF\'s sample depth is not a whole number');
      bits = read.value(bitsEntry, 0);
      for (var s = 1; s < bitsEntry.count; s++)
        if (read.value(bitsEntry, s) !== bits) throw Refusal('samples of different depths are not read');
    }
    var formatEntry = entries.get(339), format = 1;
    if (formatEntry) {
      if (formatEntry.count < 1 || [1, 3, 4].indexOf(formatEntry.type) < 0)
        throw Refusal('damaged: the TIFF\'s sample format is not a whole number');
      format = read.value(formatEntry, 0);
    }
    if (bits !== 8 && bits !== 16 && bits !== 32)
      throw Refusal(bits + '-bit samples are not read; 8, 16 and 32-bit are');
    if (bits === 32 && format !== 3)
      throw Refusal('32-bit whole-number samples are not read; 32-bit floating-point ones are');
    if (bits !== 32 && format === 2) throw Refusal('signed ' + bits + '-bit samples are not read; unsigned ones are');
    if (bits !== 32 && format === 3)
      throw Refusal(bits + '-bit floating-point samples are not read; 32-bit ones are');
    if (bits !== 32 && format !== 1) throw Refusal('samples of format ' + format + ' are not read');

    var colour = scalar(262);
    if (colour === undefined) throw Refusal('damaged: the TIFF does not say how its samples make a colour');
    if (colour !== 0 && colour !== 1 && colour !== 2)
      throw Refusal((TiffColourModels[colour] || 'colour model ' + colour) + ' is not read; grey and RGB are');
    var colours = colour === 2 ? 3 : 1;
    if (channels < colours) throw Refusal('damaged: an RGB TIFF with ' + channels + ' samples a pixel');

    var compression = scalar(259, 1);
    if (!TiffCompressions[compression])
      throw Refusal('compressed by ' + (TiffCompressionNames[compression] || 'method ' + compression) +
                    ', which is not read; uncompressed, LZW and Deflate are');
    var predictor = scalar(317, 1);
    if (predictor === 2 && bits === 32)
      throw Refusal('horizontal differencing of 32-bit samples is not read; of 8 and 16-bit ones it is');
    if (predictor !== 1 && predictor !== 2) throw Refusal('predictor ' + predictor + ' is not read');
    var orientation = scalar(274, 1);
    if (orientation !== 1) throw Refusal('rows in another order than top-left first (orientation ' + orientation +
                                         ') are not read');
    if (channels > 1 && scalar(284, 1) !== 1) throw Refusal('samples stored as separate planes are not read');

    // The strips or tiles: as many as the rows need, each inside the file (the decoder decodes every
    // one it is given, whether the image needs it or not).
    var tiled = [322, 323, 324, 325].every(function(tag) { return entries.has(tag); });
    var pieces, offsets, counts, bytesOf;
    var sampleBytes = bits / 8;
    if (tiled) {
      var tileWidth = scalar(322), tileHeight = scalar(323);
      if (!(tileWidth > 0 && tileHeight > 0)) throw Refusal('damaged: the TIFF\'s tiles have no size');
      if (channels > 1) throw Refusal('tiled colour images are not read; tiled grey ones and colour in strips are');
      var across = Math.ceil(width / tileWidth), down = Math.ceil(height / tileHeight);
      if (across * tileWidth * down * tileHeight > 2 * MaxPixels)
        throw Refusal('damaged: tiles of ' + tileWidth + ' × ' + tileHeight + ' for ' + pixelCount(width, height));
      pieces = across * down;
      offsets = entries.get(324);
      counts = entries.get(325);
      bytesOf = function() { return tileWidth * tileHeight * channels * sampleBytes; };
    } else {
      var rows = Math.min(scalar(278, 0) || height, height);
      pieces = Math.ceil(height / rows);
      offsets = entries.get(273);
      counts = entries.get(279);
      if (!offsets) throw Refusal('damaged: the TIFF does not say where its image lies (StripOffsets)');
      if (!counts) throw Refusal('damaged: the TIFF does not give the sizes of its strips (StripByteCounts)');
      bytesOf = function(i) { return Math.min(rows, height - i * rows) * width * channels * sampleBytes; };
    }
    [offsets, counts].forEach(function(entry) {
      if ([3, 4].indexOf(entry.type) < 0) throw Refusal('damaged: the TIFF\'s strip places are not whole numbers');
    });
    if (offsets.count !== pieces || counts.count !== pieces)
      throw Refusal('damaged: the TIFF has ' + offsets.count + ' ' + (tiled ? 'tiles' : 'strips') + ' where its ' +
                    pixelCount(width, height) + ' need ' + pieces);
    for (var i = 0; i < pieces; i++) {
      var start = read.value(offsets, i), size = read.value(counts, i);
      if (start + size > read.length) throw Refusal(EndsInImage);
      if (compression === 1 && size < bytesOf(i))
        throw Refusal('damaged: a ' + (tiled ? 'tile' : 'strip') + ' of the TIFF is shorter than its pixels');
    }
    return {bits: bits, channels: channels, colours: colours};
  }

  // The first image of a TIFF file, through the npm decoder bundled into packages.js. Only the
  // first directory is decoded: a file whose next directory is itself is read as any other.
  function decodeTiff(bytes, header) {
    var checked = tiffChecks(header);
    if (!root.PelorantisTiff) throw Refusal('not read: the TIFF decoder (packages.js) did not load');
    var page;
    try {
      page = root.PelorantisTiff.decode(bytes, {pages: [0]})[0];
    } catch (e) {
      var refusal = refusalOf(e, 'damaged: the TIFF\'s image data does not decode');
      refusal.detail = 'the TIFF decoder: ' + refusal.detail;
      throw Refusal(refusal.reason, refusal.detail);
    }
    if (!page || page.width !== header.width || page.height !== header.height || !page.data ||
        page.data.length < header.width * header.height * checked.channels)
      throw Refusal('damaged: the TIFF\'s image data does not decode');
    var channels = checked.channels;
    return fromSamples(page.width, page.height, page.data, channels,
                       'TIFF, ' + (channels === 1 ? 'grey' : channels + ' samples a pixel') + ', ' + checked.bits +
                           ' bits', checked.colours);
  }

  // PNG and JPEG through the browser: 8 bits a channel. In a worker the pixels are read through
  // an OffscreenCanvas.
  function decodeByBrowser(bytes, type) {
    var failed = function(e) {
      throw Refusal('damaged: the browser could not decode the image data', 'the browser: ' + (e && e.message || e));
    };
    return createImageBitmap(new Blob([bytes], {type: type}), {colorSpaceConversion: 'none',
                                                               premultiplyAlpha: 'none'}).then(function(bitmap) {
      var width = bitmap.width, height = bitmap.height;
      checkSize(width, height);
      var canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(width, height) :
                                                            document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      var context = canvas.getContext('2d', {willReadFrequently: true});
      context.drawImage(bitmap, 0, 0);
      bitmap.close();
      var pixels = context.getImageData(0, 0, width, height).data;
      return fromSamples(width, height, pixels, 4, (type || 'image') + ', 8 bits');
    }, failed);
  }

  // What the panel reads of a file before it decodes anything: its format and size, every bound
  // checked. Throws a refusal.
  function readHeader(bytes) {
    var format = formatOf(bytes), header;
    if (format === 'BigTIFF') throw Refusal('a BigTIFF file, which is not read; TIFF is');
    if (format === 'PNG') header = pngSize(bytes);
    else if (format === 'JPEG') header = jpegWalk(bytes, false);
    else if (format === 'TIFF') header = tiffHeader(bytes);
    else throw Refusal('not an image the panel opens (PNG, JPEG or TIFF)');
    header.format = format;
    checkSize(header.width, header.height);
    return header;
  }

  // The bytes of a file as an image: a promise of it, or of a refusal.
  function decodeBytes(bytes, type) {
    return new Promise(function(resolve) {
      if (bytes.length > MaxFileBytes) throw fileTooLarge(bytes.length);
      var header = readHeader(bytes);
      if (header.format === 'TIFF') {
        resolve(decodeTiff(bytes, header));
        return;
      }
      if (header.format === 'PNG') {
        pngWhole(bytes);
        var deep = decodePng16(bytes);
        if (deep) {
          resolve(deep);
          return;
        }
      } else {
        jpegWalk(bytes, true);
      }
      resolve(decodeByBrowser(bytes, type));
    });
  }

  function megabytes(size) {
    return (size / (1024 * 1024)).toFixed(size < 10 * 1024 * 1024 ? 1 : 0) + ' MB';
  }

  function fileTooLarge(size) {
    return Refusal('too large a file (' + megabytes(size) + '; up to ' + megabytes(MaxFileBytes) + ')');
  }

  // This script as the decoding worker: the bytes come in, the image (its pixels handed over, not
  // copied) or the refusal goes back.
  var inWorker = typeof WorkerGlobalScope !== 'undefined' && root instanceof WorkerGlobalScope;
  if (inWorker) {
    root.onmessage = function(event) {
      decodeBytes(new Uint8Array(event.data.buffer), event.data.type).then(function(image) {
        root.postMessage({image: image}, [image.data.buffer]);
      }, function(error) {
        root.postMessage({refusal: refusalOf(error, 'not read: the image decoder stopped')});
      });
    };
    try {
      root.importScripts('packages.js');
    } catch (e) {
      // said when a TIFF is given
    }
  }
  var workerScript = typeof document !== 'undefined' && document.currentScript ? document.currentScript.src : '';

  // A file as an image, or a promise rejected with a refusal ({reason, detail}). The file is read
  // whole only when its size is within bounds; it is decoded in a worker, stopped after
  // PatternImage.TimeLimitMs (as it is when the decoding starts: a test shortens it).
  function decodeFile(file) {
    if (file.size > MaxFileBytes) return Promise.reject(fileTooLarge(file.size));
    var limit = api.TimeLimitMs;
    return file.arrayBuffer().then(function(buffer) {
      return new Promise(function(resolve, reject) {
        var worker = new Worker(workerScript);
        var done = function() {
          clearTimeout(timer);
          worker.terminate();
        };
        var timer = setTimeout(function() {
          done();
          reject(Refusal('not read: decoding took longer than ' + limit / 1000 + ' s, and was stopped'));
        }, limit);
        worker.onmessage = function(event) {
          done();
          if (event.data.image) resolve(event.data.image);
          else reject(Refusal(event.data.refusal.reason, event.data.refusal.detail));
        };
        worker.onerror = function(event) {
          event.preventDefault();
          done();
          reject(Refusal('not read: the image decoder stopped', event.message));
        };
        worker.postMessage({buffer: buffer, type: file.type}, [buffer]);
      });
    });
  }

  // The value below which `fraction` of the pixels lie, from a histogram of 4096 bins.
  function percentiles(image, fractions) {
    var bins = 4096, counts = new Uint32Array(bins), span = image.max - image.min || 1;
    for (var i = 0; i < image.data.length; i++)
      counts[Math.min(bins - 1, Math.floor((image.data[i] - image.min) / span * bins))]++;
    return fractions.map(function(fraction) {
      var wanted = fraction * image.data.length, seen = 0;
      for (var b = 0; b < bins; b++) {
        seen += counts[b];
        if (seen >= wanted) return image.min + (b + 1) / bins * span;
      }
      return image.max;
    });
  }

  // An intensity as a display level 0..255: between the black and the white point, linear, through
  // a gamma, or logarithmic (the transmitted beam is orders of magnitude brighter than the spots).
  function levelMap(contrast) {
    var black = contrast.black, span = Math.max(contrast.white - contrast.black, 1e-12);
    var gamma = contrast.gamma > 0 ? contrast.gamma : 1;
    var k = 1000;
    var logNorm = Math.log(1 + k);
    return function(value) {
      var t = (value - black) / span;
      if (t <= 0) return 0;
      if (t >= 1) return 255;
      if (contrast.mode === 'gamma') t = Math.pow(t, gamma);
      else if (contrast.mode === 'log') t = Math.log(1 + k * t) / logNorm;
      return Math.round(t * 255);
    };
  }

  var api = {decodeFile: decodeFile, decodeBytes: decodeBytes, readHeader: readHeader, fromSamples: fromSamples,
             isTiff: isTiff, percentiles: percentiles, levelMap: levelMap, MaxPixels: MaxPixels,
             MaxFileBytes: MaxFileBytes, TimeLimitMs: TimeLimitMs};
  root.PatternImage = api;
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
})(typeof window !== 'undefined' ? window : globalThis);
