#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// A JPEG file made row by row through libjpeg, from 8-bit RGB rows (or gray
// ones). The writer owns the compressor and frees it however the run ends.
// The file's bytes collect in memory until the caller takes them (pending,
// then clear_pending), so that writing them out, and a failure to, stay
// outside libjpeg's calls. Every call that can fail returns false and leaves
// one line in failure().
namespace companions::jpeg_codec {

enum class chroma_subsampling { none_444, horizontal_422, both_420 };

struct jpeg_settings {
    int quality;  // 1 to 100, as the library's quality scaling takes it
    chroma_subsampling subsampling;
    bool progressive;
    bool optimize;  // Huffman tables made for the picture
    bool gray;      // one component; subsampling has no meaning then
};

// The picture's coefficients, which the library holds whole when it makes
// more than one pass over them (--progressive, --optimize): two bytes a
// sample after subsampling, each component's blocks rounded up to its
// sampling factors, as the library lays them out.
std::uint64_t whole_coefficient_bytes(std::uint32_t width, std::uint32_t height,
                                      const jpeg_settings& settings);
// Whether the library makes more than one pass, holding them all.
bool holds_whole_picture(const jpeg_settings& settings);

class jpeg_writer {
   public:
    jpeg_writer();
    ~jpeg_writer();
    jpeg_writer(const jpeg_writer&) = delete;
    jpeg_writer& operator=(const jpeg_writer&) = delete;

    // The markers up to the first scan; `memory_bytes` bounds what the
    // library may hold together with the file's bytes not yet taken. Sides
    // are 1 to 65500 (jpeg_limits.h).
    bool start(std::uint32_t width, std::uint32_t height, const jpeg_settings& settings,
               std::uint64_t memory_bytes);
    // `count` rows of width × 3 (or width, gray) bytes one after another.
    bool write_rows(std::span<const std::uint8_t> rows, std::uint32_t count);
    // The last scans and the end marker.
    bool finish();

    // Whether the failure was the memory bound: the coefficients and the
    // bytes held past it.
    bool memory_exceeded() const;

    std::span<const std::uint8_t> pending() const;
    void clear_pending();

    const std::string& failure() const { return failure_; }

    struct state;

   private:
    std::unique_ptr<state> state_;
    std::string failure_;
};

}  // namespace companions::jpeg_codec
