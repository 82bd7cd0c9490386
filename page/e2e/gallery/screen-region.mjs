// A picture of part of the X screen, for what no page can show of itself (a window docked at the
// screen's edge): the root window dumped by xwd (Debian's x11-apps), cropped and saved as a PNG.
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { crc32, deflateSync } from 'node:zlib';

const run = promisify(execFile);

/** The pixels of an XWD dump (24 or 32 bits per pixel, as Xvfb serves them) as RGB rows. */
export function decodeXwd(dump) {
  const field = (index) => dump.readUInt32BE(index * 4);
  const headerSize = field(0);
  const [format, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [field(2), field(4), field(5), field(7), field(11), field(12)];
  const [redMask, greenMask, blueMask, colours] = [field(14), field(15), field(16), field(19)];
  if (format !== 2 || (bitsPerPixel !== 24 && bitsPerPixel !== 32)) {
    throw new Error(`xwd: only 24- and 32-bit ZPixmap dumps are read (format ${format}, ${bitsPerPixel} bits)`);
  }
  const bytesPerPixel = bitsPerPixel / 8;
  const start = headerSize + colours * 12;
  const shift = (mask) => Math.log2(mask & -mask);
  const channel = (pixel, mask) => ((pixel & mask) >>> shift(mask)) & 0xff;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = start + y * bytesPerLine + x * bytesPerPixel;
      const pixel = byteOrder === 0 ? dump.readUIntLE(at, bytesPerPixel) : dump.readUIntBE(at, bytesPerPixel);
      const out = (y * width + x) * 3;
      rgb[out] = channel(pixel, redMask);
      rgb[out + 1] = channel(pixel, greenMask);
      rgb[out + 2] = channel(pixel, blueMask);
    }
  }
  return { width, height, rgb };
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A PNG of the region {x, y, width, height} of an image from decodeXwd, clipped to it. */
export function encodePng(image, region) {
  const left = Math.max(0, region.x);
  const top = Math.max(0, region.y);
  const width = Math.min(image.width, region.x + region.width) - left;
  const height = Math.min(image.height, region.y + region.height) - top;
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    const from = ((top + y) * image.width + left) * 3;
    image.rgb.copy(rows, y * (width * 3 + 1) + 1, from, from + width * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Saves the region of the screen of `display` as a PNG at `file`. */
export async function saveScreenRegion(display, region, file) {
  const { stdout } = await run('xwd', ['-root', '-silent'], {
    env: { ...process.env, DISPLAY: display },
    encoding: 'buffer',
    maxBuffer: 256 * 1024 * 1024,
  });
  await writeFile(file, encodePng(decodeXwd(stdout), region));
}
