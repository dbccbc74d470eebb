// The measure panel's TIFF decoder, bundled by esbuild into the page's tiff.js: the camera's usual
// export (greyscale, 8 or 16 bits, any compression the package reads) as window.PelorantisTiff.
import { decode } from 'tiff';

globalThis.PelorantisTiff = { decode };
