#include "companions/jpeg/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "companions/formats/exif_orientation.h"
#include "companions/formats/other_formats.h"
#include "companions/jpeg/jpeg_cut_scan.h"
#include "companions/jpeg/jpeg_failures.h"
#include "companions/jpeg/jpeg_scans.h"
#include "filters/file_messages.h"
#include "pic/checked_io.h"

// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs it.
#include <jpeglib.h>
// (kept apart so that sorting leaves the order)
#include <jerror.h>

namespace companions::jpeg_codec {

// Plain data only: the library's callbacks fill it and leave by longjmp.
struct jpeg_reader::state {
    jpeg_decompress_struct decoder{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    std::FILE* input = nullptr;
    const char* input_name = nullptr;
    bool created = false;
    bool truncated = false;
    bool read_any = false;
    std::size_t first_read = 0;  // the bytes of the first read, which the buffer holds until the next
    bool held_whole = false;     // every byte is in the source's buffer already
    int read_error = 0;
    int message_code = 0;
    int message_number = 0;  // the message's first number, where it has one
    std::uint32_t rows_done = 0;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET buffer[1 << 16] = {};
};

namespace {

jpeg_reader::state& state_of(j_common_ptr common)
{
    // The error manager's client data is the reader's state.
    return *static_cast<jpeg_reader::state*>(common->client_data);
}

[[noreturn]] void on_error(j_common_ptr common)
{
    jpeg_reader::state& s = state_of(common);
    s.message_code = common->err->msg_code;
    s.message_number = common->err->msg_parm.i[0];
    common->err->format_message(common, s.message);
    std::longjmp(s.jump, 1);
}

// Warnings about the data mean a damaged file; those about metadata the
// pixels do not depend on are let pass.
void on_message(j_common_ptr common, int level)
{
    if (level >= 0) return;
    const int code = common->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC) return;
    on_error(common);
}

void on_progress(j_common_ptr common)
{
    refuse_a_cut_arithmetic_scan(reinterpret_cast<j_decompress_ptr>(common));
}

void on_source_start(j_decompress_ptr) {}

[[noreturn]] void data_ended(jpeg_reader::state& s)
{
    s.truncated = s.read_any;
    s.message_code = JERR_NO_SOI;
    std::longjmp(s.jump, 1);
}

boolean on_fill_input(j_decompress_ptr decoder)
{
    jpeg_reader::state& s = state_of(reinterpret_cast<j_common_ptr>(decoder));
    if (s.held_whole) data_ended(s);
    const pic::read_result read = pic::read_bytes(s.input, s.buffer);
    s.read_error = read.error;
    if (read.bytes == 0) data_ended(s);
    if (!s.read_any) s.first_read = read.bytes;
    s.read_any = true;
    decoder->src->next_input_byte = s.buffer;
    decoder->src->bytes_in_buffer = read.bytes;
    return TRUE;
}

void on_skip_input(j_decompress_ptr decoder, long count)
{
    jpeg_source_mgr& source = *decoder->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        on_fill_input(decoder);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void on_source_end(j_decompress_ptr) {}

// The only frames that the library's longjmp returns to. They hold nothing
// that needs a destructor, and use nothing after the jump but their arguments.
// Creating the decoder fails only on a library version mismatch or no memory.
bool guarded_create(jpeg_reader::state* s)
{
    if (setjmp(s->jump)) return false;
    jpeg_create_decompress(&s->decoder);
    return true;
}

bool guarded_read_header(jpeg_reader::state* s)
{
    if (setjmp(s->jump)) return false;
    jpeg_read_header(&s->decoder, TRUE);
    return true;
}

bool guarded_start(jpeg_reader::state* s, std::uint32_t reduction)
{
    if (setjmp(s->jump)) return false;
    s->decoder.out_color_space = JCS_RGB;
    s->decoder.scale_num = 1;
    s->decoder.scale_denom = reduction;
    jpeg_start_decompress(&s->decoder);
    return true;
}

bool guarded_read_rows(jpeg_reader::state* s, JSAMPROW first, std::size_t stride, JDIMENSION count)
{
    if (setjmp(s->jump)) return false;
    JSAMPROW rows[16];
    for (s->rows_done = 0; s->rows_done < count;) {
        const JDIMENSION batch = count - s->rows_done < 16 ? count - s->rows_done : 16;
        for (JDIMENSION i = 0; i < batch; ++i) rows[i] = first + (s->rows_done + i) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&s->decoder, rows, batch);
        // A stdio-like source never suspends; no rows means no progress.
        if (got == 0) ERREXIT(&s->decoder, JERR_BAD_BUFFER_MODE);
        refuse_a_cut_arithmetic_scan(&s->decoder);
        s->rows_done += got;
    }
    return true;
}

bool guarded_finish(jpeg_reader::state* s)
{
    if (setjmp(s->jump)) return false;
    jpeg_finish_decompress(&s->decoder);
    return true;
}

}  // namespace

jpeg_reader::jpeg_reader(std::FILE* input, const char* input_name) : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.input = input;
    s.input_name = input_name;
    s.decoder.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = on_error;
    s.errors.emit_message = on_message;
    s.decoder.client_data = &s;
    s.created = guarded_create(&s);
    if (!s.created) return;
    s.decoder.mem->max_memory_to_use = whole_file_memory_bytes;
    s.progress.progress_monitor = on_progress;
    s.decoder.progress = &s.progress;
    jpeg_save_markers(&s.decoder, JPEG_APP0 + 1, 0xFFFF);
    s.source.init_source = on_source_start;
    s.source.fill_input_buffer = on_fill_input;
    s.source.skip_input_data = on_skip_input;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = on_source_end;
    s.decoder.src = &s.source;
}

jpeg_reader::~jpeg_reader()
{
    if (state_->created) jpeg_destroy_decompress(&state_->decoder);
}

namespace {

bool failed(const jpeg_reader::state& s, std::string& failure)
{
    if (s.read_error != 0) {
        failure = filters::read_failure(s.input_name, s.read_error);
    } else if (s.truncated) {
        failure = filters::truncated(filters::input_name_of(s.input_name));
    } else if (s.message_code == JERR_NO_SOI) {
        failure = wrong_format(filters::input_name_of(s.input_name), std::span(s.buffer, s.first_read),
                               "a JPEG file");
    } else {
        failure = library_failure(filters::input_name_of(s.input_name), s.message_code, s.message_number,
                                  s.message);
    }
    return false;
}

}  // namespace

namespace {

// What the library holds of a file of several scans: a coefficient of two
// bytes for each of the 64 of every block of every component, the blocks
// padded to whole MCUs as the library pads them.
std::uint64_t coefficient_bytes(const jpeg_decompress_struct& decoder)
{
    std::uint64_t total = 0;
    const auto blocks_across = [](std::uint64_t side, int sampling, int most, int mcu_blocks) {
        const std::uint64_t blocks = (side * static_cast<std::uint64_t>(sampling) +
                                      static_cast<std::uint64_t>(most) * 8 - 1) /
                                     (static_cast<std::uint64_t>(most) * 8);
        const auto unit = static_cast<std::uint64_t>(mcu_blocks);
        return (blocks + unit - 1) / unit * unit;
    };
    int most_h = 1;
    int most_v = 1;
    for (int c = 0; c < decoder.num_components; ++c) {
        most_h = std::max(most_h, decoder.comp_info[c].h_samp_factor);
        most_v = std::max(most_v, decoder.comp_info[c].v_samp_factor);
    }
    for (int c = 0; c < decoder.num_components; ++c) {
        const jpeg_component_info& component = decoder.comp_info[c];
        total += blocks_across(decoder.image_width, component.h_samp_factor, most_h, component.h_samp_factor) *
                 blocks_across(decoder.image_height, component.v_samp_factor, most_v, component.v_samp_factor) *
                 64 * sizeof(JCOEF);
    }
    return total;
}

}  // namespace

bool jpeg_reader::read_header()
{
    state& s = *state_;
    if (!s.created) {
        failure_ = "out of memory";
        return false;
    }
    if (!guarded_read_header(&s)) return failed(s, failure_);
    if (s.decoder.jpeg_color_space == JCS_CMYK || s.decoder.jpeg_color_space == JCS_YCCK) {
        failure_ =
            filters::not_supported(filters::input_name_of(s.input_name), "CMYK JPEG files are not supported");
        return false;
    }
    if (jpeg_has_multiple_scans(&s.decoder)) {
        // The coefficients of every block are held whole: where they alone
        // pass the bound the file is refused here, counted in 64 bits, since a
        // 32-bit library's own count of them can wrap and read as a refusal of
        // the system's.
        if (coefficient_bytes(s.decoder) > static_cast<std::uint64_t>(whole_file_memory_bytes)) {
            failure_ = several_scans_need_more_memory(filters::input_name_of(s.input_name));
            return false;
        }
        if (!hold_whole_file()) return false;
    }
    return true;
}

bool jpeg_reader::start_decoding(std::uint32_t reduction)
{
    if (!guarded_start(state_.get(), reduction)) return failed(*state_, failure_);
    return true;
}

// The rest of the file, from the first scan's data on, into memory, where its
// scans are counted before the library decodes any; then the library reads it
// from there, with what is left of the bound for its coefficients.
bool jpeg_reader::hold_whole_file()
{
    state& s = *state_;
    // The system may refuse the memory well below the bound (an address-space limit).
    try {
        held_.assign(s.source.next_input_byte, s.source.next_input_byte + s.source.bytes_in_buffer);
        for (;;) {
            const std::size_t start = held_.size();
            held_.resize(start + sizeof s.buffer);
            const pic::read_result read = pic::read_bytes(s.input, std::span(held_).subspan(start));
            held_.resize(start + read.bytes);
            if (read.error != 0) {
                failure_ = filters::read_failure(s.input_name, read.error);
                return false;
            }
            if (!memory_left_after_holding(held_.size(), whole_file_memory_bytes)) {
                failure_ = several_scans_need_more_memory(filters::input_name_of(s.input_name));
                return false;
            }
            if (read.bytes == 0) break;
        }
    } catch (const std::bad_alloc&) {
        failure_ = "out of memory";
        return false;
    }
    const std::size_t scans = count_scans(held_);
    if (scans > largest_scan_count) {
        failure_ =
            filters::not_supported(filters::input_name_of(s.input_name),
                                   "JPEG files of more than " + std::to_string(largest_scan_count) +
                                       " scans are not supported; this one has " + std::to_string(scans));
        return false;
    }
    s.held_whole = true;
    s.source.next_input_byte = held_.data();
    s.source.bytes_in_buffer = held_.size();
    s.decoder.mem->max_memory_to_use = *memory_left_after_holding(held_.size(), whole_file_memory_bytes);
    return true;
}

std::uint32_t jpeg_reader::stored_width() const
{
    return state_->decoder.image_width;
}

std::uint32_t jpeg_reader::stored_height() const
{
    return state_->decoder.image_height;
}

std::uint32_t jpeg_reader::width() const
{
    return state_->decoder.output_width;
}

std::uint32_t jpeg_reader::height() const
{
    return state_->decoder.output_height;
}

std::span<const std::uint8_t> jpeg_reader::exif_block() const
{
    for (jpeg_saved_marker_ptr marker = state_->decoder.marker_list; marker != nullptr;
         marker = marker->next) {
        const std::span<const std::uint8_t> data(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && companions::is_exif_block(data)) return data;
    }
    return {};
}

bool jpeg_reader::read_rows(std::span<std::uint8_t> rows, std::uint32_t count)
{
    if (count == 0) return true;
    if (!guarded_read_rows(state_.get(), rows.data(), rows.size() / count, count))
        return failed(*state_, failure_);
    return true;
}

std::uint32_t jpeg_reader::rows_read() const
{
    return state_->rows_done;
}

bool jpeg_reader::finish()
{
    if (!guarded_finish(state_.get())) return failed(*state_, failure_);
    return true;
}

}  // namespace companions::jpeg_codec
