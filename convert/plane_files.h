#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "pic/pic_header.h"

// The three plane files that rgbjoin reads. Plane files have no header, so the
// size comes from the command line and each plane must hold exactly one byte a
// pixel of it: a shorter or longer one is refused, naming the plane and both
// sizes. Every failure prints "<program>: <message>" and ends with status 1.
namespace convert {

// What rgbsplit writes and rgbjoin reads, in this order.
inline constexpr std::array<const char*, 3> plane_extensions{".r8", ".g8", ".b8"};

struct plane_file {
    std::string name;  // the base name and ".r8", ".g8" or ".b8"
    std::FILE* stream;
};

struct plane_files {
    const char* program;
    std::array<plane_file, 3> planes;
    pic::pic_header size;
    std::uint64_t pixels;
};

// Opens base.r8, base.g8 and base.b8 in that order. A plane that is a regular
// file is measured at once, so that a wrong one is refused before any output
// is opened; one that is not (a pipe) is measured as it is read.
plane_files open_plane_files(const char* program, const std::string& base, pic::pic_header size);

// "photo.g8 holds 11 bytes, not the 12 of 4 x 3".
std::string plane_size_failure(const plane_files& files, const plane_file& plane, std::uint64_t held);

// Reads up to `pixels` bytes of every plane, into the buffer of its own.
// `pixels` comes back as what all three delivered; `short_plane` names the
// first one that ended early, with the bytes it held in all, or that could not
// be read (`read_error`, the system's error number; 0 for an end).
struct plane_block {
    std::size_t pixels;
    const plane_file* short_plane;
    std::uint64_t short_plane_held;
    int read_error = 0;
};
plane_block read_plane_block(const plane_files& files, std::uint64_t done,
                             std::span<const std::span<std::uint8_t>, 3> buffers, std::size_t pixels);

// The line for a short plane: its size, or the read error.
std::string short_plane_failure(const plane_files& files, const plane_block& block);

// Once every pixel is read: a plane that still holds a byte is too long, and
// the out picture keeps every pixel, as with a short one; so does a read error.
void refuse_longer_planes(const plane_files& files);

void close_plane_files(plane_files& files);

}  // namespace convert
