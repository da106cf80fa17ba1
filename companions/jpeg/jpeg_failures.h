#pragma once

#include <string>

// The lines jpeg_reader gives for what libjpeg refused, naming the file by
// `name` (filters/file_messages.h): "NAME: ... not supported" for a valid file
// it does not decode, "NAME is corrupt: ..." for damage, with "corrupt" said
// once where the library's own text says it too.
namespace companions::jpeg_codec {

// `code` is the library's message code (JERR_..., JWRN_...), `number` the
// message's first number, `text` the message as the library formats it.
std::string library_failure(const std::string& name, int code, int number, const char* text);

// A file of several scans, with its coefficients, past the memory bound.
std::string several_scans_need_more_memory(const std::string& name);

}  // namespace companions::jpeg_codec
