#include "convert/converter_frame.h"

#include "pic/checked_io.h"
#include "pic/process_exit.h"

namespace convert {

namespace {

constexpr const char* input_extension = ".pic";

[[noreturn]] void stop(const char* format, const std::string& name)
{
    std::printf(format, name.c_str());
    pic::end_process(1);
}

[[noreturn]] void stop_cannot_write(const std::string& name)
{
    stop("ERROR: cannot write %s\n", name);
}

}  // namespace

std::string program_name(const char* invocation)
{
    if (invocation == nullptr) return {};
    const std::string name = invocation;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

conversion start_conversion(int argc, char** argv, const converter_texts& texts,
                            std::span<const std::span<std::uint8_t>> output_buffers)
{
    const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
    if (argc != 2) {
        std::fputs(texts.title, stdout);
        stop("ERROR: usage is '%s image (.PIC)'\n", name);
    }
    const std::string base = argv[1];

    conversion run{};
    const std::string input_name = base + input_extension;
    run.input = pic::open_for_reading(input_name.c_str());
    if (run.input == nullptr) stop("ERROR: cannot read %s\n", input_name);
    pic::use_no_stream_buffer(run.input);

    for (std::size_t i = 0; i < texts.extensions.size(); ++i) {
        std::string output_name = base + texts.extensions[i];
        // Creating an output truncates it: one that is the input by another
        // name (a link) is refused before it is opened.
        if (pic::is_same_file(output_name.c_str(), run.input)) stop_cannot_write(output_name);
        std::FILE* stream = pic::open_for_writing(output_name.c_str());
        if (stream == nullptr) stop_cannot_write(output_name);
        pic::use_no_stream_buffer(stream);
        run.outputs.push_back(
            {std::move(output_name), pic::start_aligned_output(stream, output_buffers[i], 0)});
    }

    std::fputs(texts.title, stdout);
    std::printf("Reading PIC %s\n", input_name.c_str());
    std::printf(texts.writing_format,
                texts.writing_names_output ? run.outputs.front().name.c_str() : base.c_str());

    run.header = pic::read_pic_header_strict(run.input);
    run.pixels = std::uint64_t{run.header.width} * run.header.height;
    return run;
}

chunk_block read_chunk_block(const conversion& run, std::span<std::uint8_t> block, std::size_t chunk_bytes)
{
    const std::size_t got = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), run.input);
    if (got == block.size()) return {got, false};
    return {got / chunk_bytes * chunk_bytes, true};
}

void fail_premature_eof(conversion& run)
{
    for (converter_output& output : run.outputs) {
        if (!pic::drain_output(output.writer)) stop_cannot_write(output.name);
    }
    std::fputs("ERROR: premature EOF\n", stdout);
    pic::end_process(1);
}

std::span<std::uint8_t> output_room(const converter_output& output)
{
    return pic::output_room(output.writer);
}

void commit_output(converter_output& output, std::size_t bytes)
{
    if (!pic::commit_output(output.writer, bytes)) stop_cannot_write(output.name);
}

void finish_conversion(conversion& run)
{
    pic::close_input(run.input);
    for (converter_output& output : run.outputs) {
        const bool drained = pic::drain_output(output.writer);
        if (!pic::close_output(output.writer.stream) || !drained) stop_cannot_write(output.name);
    }
}

}  // namespace convert
