// The measure panel's image of a diffraction pattern: decoding into one grey intensity a pixel at
// the file's own depth, the contrast of the view, and the snap of a click to a spot's centre. No DOM
// here but what decoding needs, so that node runs the snap too (bench/snap_accuracy.js).
//
// An image is {width, height, data: Float32Array (row by row), min, max, kind, noise}. Pixel (i, j) has its
// centre at x = i, y = j: the coordinates of the markers, the snap and ψ, ρ.
(function(root) {
  'use strict';

  var MaxPixels = 64 * 1024 * 1024;

  function fromSamples(width, height, samples, channels, kind) {
    if (!(width > 0 && height > 0)) throw new Error('the image has no pixels');
    if (width * height > MaxPixels) throw new Error('the image is too large (' + width + ' x ' + height + ')');
    var count = width * height;
    var data = new Float32Array(count);
    // Colour images are read as their mean of red, green and blue; alpha is left out.
    var used = Math.min(channels, 3);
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

  function isTiff(bytes) {
    return bytes.length >= 4 &&
        ((bytes[0] === 0x49 && bytes[1] === 0x49 && bytes[2] === 42 && bytes[3] === 0) ||
         (bytes[0] === 0x4d && bytes[1] === 0x4d && bytes[2] === 0 && bytes[3] === 42));
  }

  // The first image of a TIFF file, through the npm decoder bundled into packages.js.
  function decodeTiff(bytes) {
    if (!root.PelorantisTiff) throw new Error('the TIFF decoder (packages.js) did not load');
    var pages = root.PelorantisTiff.decode(bytes);
    if (!pages.length) throw new Error('the TIFF file holds no image');
    var page = pages[0];
    var bits = page.bitsPerSample;
    var channels = page.samplesPerPixel || 1;
    return fromSamples(page.width, page.height, page.data, channels,
                       'TIFF, ' + (channels === 1 ? 'grey' : channels + ' samples a pixel') + ', ' + bits + ' bits');
  }

  // PNG, JPEG (and what else the browser reads) through the browser: 8 bits a channel.
  function decodeByBrowser(blob) {
    return createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'}).then(function(bitmap) {
      var canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      var context = canvas.getContext('2d', {willReadFrequently: true});
      context.drawImage(bitmap, 0, 0);
      var pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      bitmap.close();
      return fromSamples(canvas.width, canvas.height, pixels, 4, (blob.type || 'image') + ', 8 bits');
    });
  }

  // A file as an image, or a promise rejected with what is wrong, in words for the user.
  function decodeFile(file) {
    return file.arrayBuffer().then(function(buffer) {
      var bytes = new Uint8Array(buffer);
      if (isTiff(bytes)) {
        try {
          return decodeTiff(bytes);
        } catch (e) {
          throw new Error('the TIFF file could not be read (' + (e && e.message || e) + ')');
        }
      }
      return decodeByBrowser(new Blob([bytes], {type: file.type})).catch(function() {
        throw new Error('not an image the panel opens (PNG, JPEG or TIFF), or a damaged one');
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

  // The window of `half` pixels either side of (cx, cy), within the image, with the background (the
  // median of its edge) and its brightest value.
  function windowAt(image, cx, cy, half) {
    var w = {x0: Math.max(Math.round(cx) - half, 0), y0: Math.max(Math.round(cy) - half, 0),
             x1: Math.min(Math.round(cx) + half, image.width - 1), y1: Math.min(Math.round(cy) + half, image.height - 1)};
    if (w.x1 <= w.x0 || w.y1 <= w.y0) return null;
    var edge = [], peak = -Infinity, i, j;
    for (i = w.x0; i <= w.x1; i++) edge.push(image.data[w.y0 * image.width + i], image.data[w.y1 * image.width + i]);
    for (j = w.y0 + 1; j < w.y1; j++) edge.push(image.data[j * image.width + w.x0], image.data[j * image.width + w.x1]);
    for (j = w.y0; j <= w.y1; j++)
      for (i = w.x0; i <= w.x1; i++) peak = Math.max(peak, image.data[j * image.width + i]);
    var byValue = function(a, b) { return a - b; };
    edge.sort(byValue);
    w.background = edge[edge.length >> 1];
    w.peak = peak;
    return w;
  }

  // The centre of the spot near (x, y): a centroid weighted by the intensity above the local
  // background and by a Gaussian window about the current centre, repeated until it moves less
  // than a thousandth of a pixel. The window's weight makes the centroid of a symmetric spot its
  // centre, whatever part of the spot the window's edge cuts. `size` is the window's width in
  // pixels; a spot wider than that (a saturated transmitted beam, whose edge is as bright as its
  // middle) widens it, up to eight times. Returns {x, y, moved}, or null when nothing stands out of
  // the noise there.
  function snap(image, x, y, size) {
    var base = Math.max(1, Math.round((size - 1) / 2)), half = base;
    var w = windowAt(image, x, y, half);
    while (w && w.peak - w.background < 0.25 * (w.peak - image.min) && half < 8 * base) {
      half *= 2;
      w = windowAt(image, x, y, half);
    }
    if (!w || !(w.peak - w.background > 5 * image.noise) || !(w.peak > w.background)) return null;
    var sigma = Math.max(half / 2, 0.75);
    var cx = x, cy = y;
    for (var round = 0; round < 50; round++) {
      w = windowAt(image, cx, cy, half);
      if (!w) return null;
      var sw = 0, sx = 0, sy = 0;
      for (var j = w.y0; j <= w.y1; j++) {
        for (var i = w.x0; i <= w.x1; i++) {
          var v = image.data[j * image.width + i] - w.background;
          if (v <= 0) continue;
          var dx = i - cx, dy = j - cy;
          var weight = v * Math.exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
          sw += weight;
          sx += weight * i;
          sy += weight * j;
        }
      }
      if (!(sw > 0)) return null;
      var nx = sx / sw, ny = sy / sw;
      var step = Math.hypot(nx - cx, ny - cy);
      cx = nx;
      cy = ny;
      if (step < 1e-3) break;
    }
    return {x: cx, y: cy, moved: Math.hypot(cx - x, cy - y)};
  }

  var api = {decodeFile: decodeFile, fromSamples: fromSamples, isTiff: isTiff, percentiles: percentiles,
             levelMap: levelMap, snap: snap};
  root.PatternImage = api;
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
})(typeof window !== 'undefined' ? window : globalThis);
