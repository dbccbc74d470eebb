#!/usr/bin/env node
// How close the measure panel's snap comes to a spot's true centre: 100 Gaussian spots at random
// sub-pixel centres on a noisy background, each clicked up to 3 pixels off, snapped with the panel's
// default window. Prints the mean, RMS and largest error in pixels.
// Usage: node bench/snap_accuracy.js [spots] [noise sigma] [seed]
'use strict';
const PatternImage = require('../web/pattern_image.js');

const spots = Number(process.argv[2] || 100);
const noise = Number(process.argv[3] || 4);
let seed = Number(process.argv[4] || 1);
function random() {  // a small fixed generator: the same figures every run
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function gaussian() {
  return Math.sqrt(-2 * Math.log(random() + 1e-12)) * Math.cos(2 * Math.PI * random());
}

const size = 64, errors = [];
for (let n = 0; n < spots; n++) {
  const cx = 24 + 16 * random(), cy = 24 + 16 * random();
  const width = 1.5 + 1.5 * random(), height = 60 + 200 * random();
  const samples = new Float32Array(size * size);
  for (let j = 0; j < size; j++) {
    for (let i = 0; i < size; i++) {
      const d2 = (i - cx) ** 2 + (j - cy) ** 2;
      samples[j * size + i] = 20 + height * Math.exp(-d2 / (2 * width * width)) + noise * gaussian();
    }
  }
  const image = PatternImage.fromSamples(size, size, samples, 1, 'synthetic');
  const angle = 2 * Math.PI * random(), off = 3 * random();
  const found = PatternImage.snap(image, cx + off * Math.cos(angle), cy + off * Math.sin(angle), 11);
  errors.push(found ? Math.hypot(found.x - cx, found.y - cy) : Infinity);
}
const mean = errors.reduce((a, b) => a + b, 0) / errors.length;
const rms = Math.sqrt(errors.reduce((a, b) => a + b * b, 0) / errors.length);
console.log(`snap over ${spots} spots (sigma 1.5..3 px, peak 60..260 over noise ${noise}): ` +
            `mean ${mean.toFixed(3)} px, rms ${rms.toFixed(3)} px, largest ${Math.max(...errors).toFixed(3)} px, ` +
            `within 0.5 px: ${errors.filter((e) => e <= 0.5).length}`);
