"""Gives a JPEG file an orientation, as a camera held on its side writes it: an
EXIF APP1 segment right after the start of image, holding a big-endian TIFF
header and one IFD of one entry, the orientation (0x0112, a SHORT)."""
import struct


def exif_segment(orientation):
    """The APP1 segment, marker and length included, for an orientation of 1 to 8."""
    entry = struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0)
    # The IFD right after the 8-byte header; no IFD after it.
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1) + entry + struct.pack(">I", 0)
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", 2 + len(body)) + body


def with_orientation(jpeg, orientation):
    """The bytes of a JPEG file with the orientation segment put after its SOI."""
    if jpeg[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG file: no start of image")
    return jpeg[:2] + exif_segment(orientation) + jpeg[2:]


def write_oriented(source, target, orientation):
    with open(source, "rb") as f:
        jpeg = f.read()
    with open(target, "wb") as f:
        f.write(with_orientation(jpeg, orientation))
