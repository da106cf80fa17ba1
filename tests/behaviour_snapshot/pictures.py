"""The inputs of the snapshot cases, made from fixed formulas: PIC pictures and
mask pictures, PPM and PGM, Alchemy RAW and PNG files of every kind, byte for
byte the same on every machine and Python 3 version."""
import math
import struct
import zlib


def pic_header(width, height):
    return struct.pack("<HH", width, height)


def pattern(count, seed):
    """The test suite's repeatable pseudo-random bytes (make_picture's xorshift)."""
    state = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray(count)
    for i in range(count):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


def picture(width, height, seed, channels=3):
    return pic_header(width, height) + pattern(width * height * channels, seed)


def mask(width, height, seed):
    return picture(width, height, seed, 1)


def photo_like(width, height):
    """Smooth ramps with a little noise: compresses as a photograph does."""
    noise = pattern(width * height * 3, 9)
    out = bytearray(pic_header(width, height))
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            for c in range(3):
                out.append(((x * (c + 1) + y * 2) // 3 + noise[i + c] % 5) & 0xFF)
    return bytes(out)


def pixels(pic):
    return pic[4:]


def demo_samples():
    """The demo's four 320 x 240 samples, by make_samples' own formulas."""
    width, height = 320, 240

    def make(channels, channel):
        out = bytearray(pic_header(width, height))
        for y in range(height):
            for x in range(width):
                for c in range(channels):
                    out.append(channel(x, y, c))
        return bytes(out)

    def gradient(x, y, c):
        return (x * 255 // (width - 1), y * 255 // (height - 1), 255 - x * 255 // (width - 1))[c]

    def checkers(x, y, c):
        light = ((x // 20) + (y // 20)) % 2 == 0
        return ((250, 220, 90) if light else (40, 60, 140))[c]

    def stripes(x, y, c):
        wave = 0.5 + 0.5 * math.sin((x + 2 * y) / 12.0)
        return (int(30 + 60 * wave), int(90 + 120 * wave), int(200 + 55 * wave))[c]

    def soft_disc(x, y, _):
        distance = math.hypot(x - width / 2.0, y - height / 2.0)
        inner, outer = height * 0.28, height * 0.42
        share = min(max((distance - inner) / (outer - inner), 0.0), 1.0)
        value = share * 255
        return int(math.floor(value + 0.5))

    return {
        "gradient.pic": make(3, gradient),
        "checkers.pic": make(3, checkers),
        "stripes.pic": make(3, stripes),
        "disc.pic": make(1, soft_disc),
    }


def ppm(pic, header=None):
    width, height = struct.unpack("<HH", pic[:4])
    return (header or b"P6\n%d %d\n255\n" % (width, height)) + pixels(pic)


def pgm(mask_pic, header=None):
    width, height = struct.unpack("<HH", mask_pic[:4])
    return (header or b"P5\n%d %d\n255\n" % (width, height)) + pixels(mask_pic)


def raw(pic, version=b"\x00\x04", extension=bytes(20)):
    """The Alchemy RAW file rawconv makes of a picture."""
    width, height = struct.unpack("<HH", pic[:4])
    return b"mhwanh" + version + struct.pack(">HH", width, height) + extension + pixels(pic)


def planes(pic):
    data = pixels(pic)
    return data[0::3], data[1::3], data[2::3]


# PNG files, written chunk by chunk so that damaged ones can be made too.
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
GRAY, RGB, PALETTE, GRAY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GRAY: 1, RGB: 3, PALETTE: 1, GRAY_ALPHA: 2, RGBA: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def ihdr(width, height, depth, colour, interlaced=False):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered(rows, bpp):
    """Each row under one of the five filters in turn, so a reader undoes them all."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for index, row in enumerate(rows):
        kind = index % 5
        line = bytearray([kind])
        for i, value in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            predictor = (0, left, up, (left + up) // 2, _paeth(left, up, corner))[kind]
            line.append((value - predictor) & 0xFF)
        out += line
        previous = row
    return bytes(out)


def _packed_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    per_byte = 8 // depth
    out = bytearray()
    for start in range(0, len(samples), per_byte):
        byte = 0
        group = samples[start:start + per_byte]
        for i in range(per_byte):
            byte = (byte << depth) | (group[i] if i < len(group) else 0)
        out.append(byte)
    return bytes(out)


def png_image_data(width, height, depth, colour, samples, interlaced=False):
    """The filtered rows before compression: samples are one int a sample, row after row."""
    channels = CHANNELS[colour]
    bpp = max(1, channels * depth // 8)

    def rows_of(xs, ys):
        return [_packed_row([s for x in xs for s in samples[(y * width + x) * channels:(y * width + x + 1) * channels]],
                            depth) for y in ys]

    if not interlaced:
        return _filtered(rows_of(range(width), range(height)), bpp)
    data = b""
    for x0, y0, dx, dy in ADAM7:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            data += _filtered(rows_of(xs, ys), bpp)
    return data


def png(width, height, depth, colour, samples, interlaced=False, palette=None, trns=None, extra=(),
        idat_pieces=1, image_data=None):
    data = image_data if image_data is not None else png_image_data(width, height, depth, colour, samples,
                                                                    interlaced)
    stream = zlib.compress(data, 9)
    out = PNG_SIGNATURE + ihdr(width, height, depth, colour, interlaced)
    for kind, body in extra:
        out += chunk(kind, body)
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(entry) for entry in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    step = -(-len(stream) // idat_pieces)
    for start in range(0, len(stream), step):
        out += chunk(b"IDAT", stream[start:start + step])
    return out + chunk(b"IEND", b"")


def png_samples(width, height, depth, colour, seed):
    top = (1 << depth) - 1
    raw_bytes = pattern(width * height * CHANNELS[colour] * 2, seed)
    if depth == 16:
        return [raw_bytes[2 * i] << 8 | raw_bytes[2 * i + 1] for i in range(width * height * CHANNELS[colour])]
    return [b & top for b in raw_bytes[:width * height * CHANNELS[colour]]]


def chunk_offset(file, kind, skipped=0):
    """The offset of a chunk's length field, of the first of its kind after `skipped` others."""
    at = len(PNG_SIGNATURE)
    while at < len(file):
        length = struct.unpack(">I", file[at:at + 4])[0]
        if file[at + 4:at + 8] == kind:
            if skipped == 0:
                return at
            skipped -= 1
        at += 12 + length
    raise ValueError(kind)
