#pragma once

#include <cstdio>
#include <string>

#include "pic/pic_header.h"

namespace companions {

// What a companion that reads a PIC picture (pic2ppm, pic2png, picscale) takes it to be.
enum class picture_kind { colour, mask };

// Reads the header and, for a stored file, refuses before any output is made
// what its size shows it cannot be: a file shorter than its header says,
// named as the other format it is where its first bytes tell one; and a file
// of exactly the size of the other kind of picture (a mask given as a colour
// picture, or the other way round), naming the option to use. A PIC file has
// no signature, so nothing is refused on its bytes alone. A pipe's size shows
// only as it is read: there, only a short header is refused here.
pic::pic_header read_picture_header(const char* program, const std::string& name, std::FILE* in,
                                    picture_kind kind);

}  // namespace companions
