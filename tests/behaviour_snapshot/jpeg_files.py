"""JPEG files for the snapshot, written here so that they are the same bytes on
every machine, whatever JPEG tools it has: baseline (one scan or a scan for
each colour, 4:4:4 or 4:2:0, gray, restart intervals) and progressive by
spectral selection, with an EXIF orientation where asked. The DCT is done in
integers, so no rounding depends on the C library."""
import math
import struct

ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
    21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53,
    60, 61, 54, 47, 55, 62, 63]

LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22,
    29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103,
    121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99,
    99, 99, 99, 99, 99] + [99] * 32

DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3,
    0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA])
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1,
    0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
    0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA,
    0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA])

# cos((2x + 1) u pi / 16) scaled by 2^13, rounded once: far from any tie, so
# the table is the same whatever the C library's cosine.
COSINES = [[round(8192 * math.cos((2 * x + 1) * u * math.pi / 16)) for x in range(8)] for u in range(8)]


def _codes(table):
    bits, values = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, length):
        self.value = (self.value << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            byte = (self.value >> (self.count - 8)) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
            self.count -= 8
        self.value &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)


def _category(value):
    magnitude = abs(value)
    size = magnitude.bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def _fdct(block, quant):
    """The quantised coefficients of an 8 x 8 block of samples, in zigzag order."""
    shifted = [v - 128 for v in block]
    rows = [[sum(COSINES[u][x] * shifted[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    out = [0] * 64
    for v in range(8):
        for u in range(8):
            total = sum(COSINES[v][y] * rows[y][u] for y in range(8))
            # S(u,v) = C(u) C(v) / 4 * total / 2^26, with C(0) = 1/sqrt2: the
            # factor 1/2 for both at zero, 1/sqrt2 (as 5793/8192) for one.
            numerator = total
            denominator = 4 << 26
            if u == 0 and v == 0:
                denominator *= 2
            elif u == 0 or v == 0:
                numerator *= 5793
                denominator *= 8192
            q = quant[v * 8 + u] * denominator
            out[v * 8 + u] = (2 * numerator + q) // (2 * q) if numerator >= 0 else -((-2 * numerator + q) // (2 * q))
    return [out[z] for z in ZIGZAG]


def _code_block(data, zz, prediction, ss, se, dc_codes, ac_codes):
    """Codes coefficients ss to se of a block (the DC as a difference from the
    prediction); returns the next prediction."""
    if ss == 0:
        size, bits = _category(zz[0] - prediction)
        data.put(*dc_codes[size])
        if size:
            data.put(bits, size)
        prediction = zz[0]
    if se == 0:
        return prediction
    first = max(ss, 1)
    last = max([k for k in range(first, se + 1) if zz[k]] or [0])
    run = 0
    for k in range(first, se + 1):
        if k > last:
            data.put(*ac_codes[0x00])
            break
        if zz[k] == 0:
            run += 1
            continue
        while run > 15:
            data.put(*ac_codes[0xF0])
            run -= 16
        size, bits = _category(zz[k])
        data.put(*ac_codes[run << 4 | size])
        data.put(bits, size)
        run = 0
    return prediction


class _Component:
    def __init__(self, ident, h, v, quant_table, dc, ac, plane, width, height):
        self.ident, self.h, self.v, self.quant_table, self.dc, self.ac = ident, h, v, quant_table, dc, ac
        self.plane, self.width, self.height = plane, width, height


def _planes(width, height, rgb, gray):
    if gray:
        return [[rgb[i * 3] for i in range(width * height)]]
    ys, cbs, crs = [], [], []
    for i in range(width * height):
        r, g, b = rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]
        ys.append(min(255, max(0, (19595 * r + 38470 * g + 7471 * b + 32768) >> 16)))
        cbs.append(min(255, max(0, (-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32768) >> 16)))
        crs.append(min(255, max(0, (32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32768) >> 16)))
    return [ys, cbs, crs]


def _block(component, bx, by):
    """The 8 x 8 samples of a block, edges repeated past the component's size."""
    out = []
    for y in range(8):
        sy = min(by * 8 + y, component.height - 1)
        for x in range(8):
            sx = min(bx * 8 + x, component.width - 1)
            out.append(component.plane[sy * component.width + sx])
    return out


def _subsampled(plane, width, height, factor):
    if factor == 1:
        return plane, width, height
    out_width, out_height = -(-width // 2), -(-height // 2)
    out = []
    for y in range(out_height):
        for x in range(out_width):
            total = 0
            for dy in range(2):
                for dx in range(2):
                    total += plane[min(2 * y + dy, height - 1) * width + min(2 * x + dx, width - 1)]
            out.append((total + 2) // 4)
    return out, out_width, out_height


def exif_orientation(orientation, big_endian=False):
    """An APP1 EXIF block whose first directory holds only the orientation tag."""
    order, mark = (">", b"MM\x00\x2a") if big_endian else ("<", b"II\x2a\x00")
    # The directory's offset, its one entry (tag, type SHORT, count, value and
    # padding) and the offset of the next directory, none.
    return b"Exif\x00\x00" + mark + struct.pack(order + "IHHHIHHI", 8, 1, 0x112, 3, 1, orientation, 0, 0)


def _segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def _dht(tables):
    body = b""
    for kind_and_id, (bits, values) in tables:
        body += bytes([kind_and_id]) + bytes(bits) + bytes(values)
    return _segment(0xC4, body)


def encode(width, height, rgb, gray=False, subsample=False, progressive=False, scan_per_colour=False,
           restart=0, app1=None, quality_scale=1):
    """A JPEG file of width x height pixels from 3 bytes a pixel (gray: the first of each three)."""
    planes = _planes(width, height, rgb, gray)
    luma_quant = [max(1, min(255, q * quality_scale // 2)) for q in LUMA_QUANT]
    chroma_quant = [max(1, min(255, q * quality_scale // 2)) for q in CHROMA_QUANT]
    factor = 2 if subsample and not gray else 1
    components = [_Component(1, factor, factor, 0, 0, 0, planes[0], width, height)]
    for index in (1, 2)[: 0 if gray else 2]:
        plane, w, h = _subsampled(planes[index], width, height, factor)
        components.append(_Component(index + 1, 1, 1, 1, 1, 1, plane, w, h))
    hmax = max(c.h for c in components)
    vmax = max(c.v for c in components)

    out = bytearray(b"\xFF\xD8")
    out += _segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    if app1 is not None:
        out += _segment(0xE1, app1)
    out += _segment(0xDB, bytes([0]) + bytes(luma_quant[z] for z in ZIGZAG))
    if not gray:
        out += _segment(0xDB, bytes([1]) + bytes(chroma_quant[z] for z in ZIGZAG))
    frame = struct.pack(">BHHB", 8, height, width, len(components))
    for c in components:
        frame += bytes([c.ident, c.h << 4 | c.v, c.quant_table])
    out += _segment(0xC2 if progressive else 0xC0, frame)
    tables = [(0x00, DC_LUMA), (0x10, AC_LUMA)]
    if not gray:
        tables += [(0x01, DC_CHROMA), (0x11, AC_CHROMA)]
    out += _dht(tables)
    if restart:
        out += _segment(0xDD, struct.pack(">H", restart))

    dc_codes = [_codes(DC_LUMA), _codes(DC_CHROMA)]
    ac_codes = [_codes(AC_LUMA), _codes(AC_CHROMA)]
    quants = [luma_quant, chroma_quant]
    coefficients = {}

    def coefs(c, bx, by):
        key = (c.ident, bx, by)
        if key not in coefficients:
            coefficients[key] = _fdct(_block(c, bx, by), quants[c.quant_table])
        return coefficients[key]

    def scan(scan_components, ss, se):
        header = bytes([len(scan_components)])
        for c in scan_components:
            header += bytes([c.ident, c.dc << 4 | c.ac])
        header += bytes([ss, se, 0])
        data = _Bits()
        predictions = {c.ident: 0 for c in scan_components}
        if len(scan_components) > 1:
            mcus_x, mcus_y = -(-width // (8 * hmax)), -(-height // (8 * vmax))
            units = [[(c, mx * c.h + bx, my * c.v + by) for c in scan_components for by in range(c.v)
                      for bx in range(c.h)] for my in range(mcus_y) for mx in range(mcus_x)]
        else:
            # A scan of one component goes block by block over that component's
            # own size, not over whole MCUs.
            c = scan_components[0]
            cw = -(-width * c.h // hmax)
            ch = -(-height * c.v // vmax)
            units = [[(c, bx, by)] for by in range(-(-ch // 8)) for bx in range(-(-cw // 8))]
        body = bytearray()
        for index, unit in enumerate(units):
            if restart and index and index % restart == 0:
                data.flush()
                body += data.out + bytes([0xFF, 0xD0 + (index // restart - 1) % 8])
                data = _Bits()
                predictions = {c.ident: 0 for c in scan_components}
            for c, bx, by in unit:
                predictions[c.ident] = _code_block(data, coefs(c, bx, by), predictions[c.ident], ss, se,
                                                   dc_codes[c.dc], ac_codes[c.ac])
        data.flush()
        return _segment(0xDA, header) + bytes(body + data.out)

    if progressive:
        out += scan(components, 0, 0)
        for c in components:
            out += scan([c], 1, 5)
            out += scan([c], 6, 63)
    elif scan_per_colour and len(components) > 1:
        for c in components:
            out += scan([c], 0, 63)
    else:
        out += scan(components, 0, 63)
    return bytes(out + b"\xFF\xD9")


def frame_header_only(sof_marker, precision, components):
    """A file whose frame is of a kind a decoder may refuse at once (12-bit, lossless, CMYK)."""
    frame = struct.pack(">BHHB", precision, 8, 8, components)
    for ident in range(1, components + 1):
        frame += bytes([ident, 0x11, 0])
    table = bytes([0]) + bytes([1] * 64)
    body = _segment(0xDB, table) + _segment(sof_marker, frame) + _dht([(0x00, DC_LUMA), (0x10, AC_LUMA)])
    scan = bytes([components]) + b"".join(bytes([i, 0]) for i in range(1, components + 1)) + bytes([0, 63, 0])
    return b"\xFF\xD8" + body + _segment(0xDA, scan) + bytes(64) + b"\xFF\xD9"


def adobe_cmyk(width, height, cmyk):
    """A baseline four-colour file with the Adobe marker that says no transform."""
    components = [_Component(i + 1, 1, 1, 0, 0, 0, [cmyk[4 * p + i] for p in range(width * height)], width,
                             height) for i in range(4)]
    out = bytearray(b"\xFF\xD8")
    out += _segment(0xEE, b"Adobe\x00\x64\x00\x00\x00\x00\x00")
    out += _segment(0xDB, bytes([0]) + bytes(LUMA_QUANT[z] for z in ZIGZAG))
    frame = struct.pack(">BHHB", 8, height, width, 4) + b"".join(bytes([c.ident, 0x11, 0]) for c in components)
    out += _segment(0xC0, frame)
    out += _dht([(0x00, DC_LUMA), (0x10, AC_LUMA)])
    header = bytes([4]) + b"".join(bytes([c.ident, 0]) for c in components) + bytes([0, 63, 0])
    codes_dc, codes_ac = _codes(DC_LUMA), _codes(AC_LUMA)
    data = _Bits()
    predictions = [0] * 4
    for by in range(-(-height // 8)):
        for bx in range(-(-width // 8)):
            for i, c in enumerate(components):
                predictions[i] = _code_block(data, _fdct(_block(c, bx, by), LUMA_QUANT), predictions[i], 0, 63,
                                             codes_dc, codes_ac)
    data.flush()
    return bytes(out + _segment(0xDA, header) + data.out + b"\xFF\xD9")
