// What the page takes from npm, bundled by esbuild into the page's packages.js: the measure panel's
// TIFF decoder (the camera's usual export: greyscale, 8 or 16 bits, any compression the package
// reads) as window.PelorantisTiff, and the file panel's zip writer as window.PelorantisZip.
import { zipSync } from 'fflate';
import { decode } from 'tiff';

globalThis.PelorantisTiff = { decode };
globalThis.PelorantisZip = { zipSync };
