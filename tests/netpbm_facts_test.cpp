// picinfo's reading of a netpbm file's header, every kind: PBM, PGM and PPM,
// plain and binary, with comments and any white space between the numbers,
// and PAM with its header lines; headers cut or damaged.
#include "companions/picinfo/netpbm_facts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace {

using companions::header_state;
using testing_support::to_bytes;

// Presents the text as a file in memory. content is a named local so that it outlasts the source
// built on it.
companions::format_facts read(const std::string& file)
{
    const testing_support::bytes content = to_bytes(file);
    companions::memory_source source(content);
    return companions::read_netpbm_facts(source);
}

// Only the header has to be whole: the P2 case has 3 of its 307200 samples and is still complete.
// In the P6 case with a comment right after a number, the # ends the width 1 and the line feed
// ends the comment; then 2 is the height and 1 the maxval.
TEST(netpbm_facts, every_kind)
{
    const struct {
        std::string file;
        std::string magic;
        std::uint32_t width, height;
        // 1 for PBM and PGM, 3 for PPM; PAM states it in DEPTH.
        int channels;
        // Empty for P1 and P4, whose headers have no maxval.
        std::optional<std::uint32_t> maxval;
        // Set only for PAM, and from the tuple type, not the depth: RGB with a second TUPLTYPE
        // line of _ALPHA is true at 3 channels. GRAYSCALE gives false, not empty.
        std::optional<bool> alpha;
    } cases[] = {
        {"P1\n3 2\n1 0 1\n0 1 0\n", "P1", 3, 2, 1, std::nullopt, std::nullopt},
        {"P4\n16 2\n\xff\xff\0\0", "P4", 16, 2, 1, std::nullopt, std::nullopt},
        {"P2 640 480 65535\n1 2 3", "P2", 640, 480, 1, 65535, std::nullopt},
        {"P5\n640 480\n255\n", "P5", 640, 480, 1, 255, std::nullopt},
        {"P3\n# a comment\n1 1\n15\n1 2 3\n", "P3", 1, 1, 3, 15, std::nullopt},
        {"P6\t1#a comment right after a number\n\r2\f\v1\rabc", "P6", 1, 2, 3, 1, std::nullopt},
        // The raster starts right after maxval's one white space byte: a "#" there is a sample.
        {"P6 1 1 255 #ab", "P6", 1, 1, 3, 255, std::nullopt},
        {"P7\nWIDTH 4\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", "P7", 4, 2, 4, 255,
         true},
        {"P7\n# made by hand\nTUPLTYPE GRAYSCALE\nMAXVAL 65535\nDEPTH 1\nHEIGHT 3\nWIDTH 5\nENDHDR\n", "P7",
         5, 3, 1, 65535, false},
        {"P7\nWIDTH\t4 \nHEIGHT 2\nDEPTH 3\nMAXVAL 1\nTUPLTYPE RGB\nTUPLTYPE _ALPHA  \nENDHDR\n", "P7", 4, 2,
         3, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const companions::format_facts facts = read(c.file);
        // Printing the problem makes a header refused by mistake say why.
        EXPECT_EQ(facts.state, header_state::complete) << facts.problem;
        EXPECT_EQ(facts.magic, c.magic);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.channels, c.channels);
        EXPECT_EQ(facts.maxval, c.maxval);
        EXPECT_EQ(facts.alpha, c.alpha);
    }
}

// A header is cut when its bytes run out and damaged when the bytes present are wrong. A number
// counts only once white space follows it: 640 at the end of the file might have gone on, so that
// is cut, while 640x480 is damaged.
TEST(netpbm_facts, cut_and_damaged_headers)
{
    // 99999999999 does not fit 32 bits and so is no number at all, while 65536 is read and then
    // refused by its range. A missing MAXVAL line is reported once ENDHDR is reached; a PAM file
    // that stops earlier, even inside its HEIGHT line, is reported as ending before ENDHDR.
    const std::vector<std::tuple<std::string, header_state, std::string>> cases{
        {"P6\n", header_state::cut, "the file ends before its width"},
        {"P6\n640", header_state::cut, "the file ends right after its width"},
        {"P6\n640 ", header_state::cut, "the file ends before its height"},
        {"P6\n640 480\n# a comment", header_state::cut, "the file ends before its maxval"},
        {"P6\n640 480\n255", header_state::cut, "the file ends right after its maxval"},
        {"P4\n640 480", header_state::cut, "the file ends right after its height"},
        {"P6\nwide 480 255\n", header_state::damaged, "no number where its width is"},
        {"P6\n640x480 255\n", header_state::damaged, "no number where its width is"},
        {"P5\n640 480 99999999999\n", header_state::damaged, "no number where its maxval is"},
        {"P5\n640 480 0\n", header_state::damaged, "maxval 0, not 1 to 65535"},
        {"P5\n640 480 65536\n", header_state::damaged, "maxval 65536, not 1 to 65535"},
        {"P7\nWIDTH 4\nHEIGHT 2\n", header_state::cut, "the file ends before ENDHDR"},
        {"P7\nWIDTH 4\nHEIGHT", header_state::cut, "the file ends before ENDHDR"},
        {"P7\nWIDTH 4\nHEIGHT 2\nDEPTH 3\nENDHDR\n", header_state::damaged, "no MAXVAL line"},
        {"P7\nWIDTH 4\nHEIGHT 2\nDEPTH 3\nMAXVAL 70000\nENDHDR\n", header_state::damaged,
         "maxval 70000, not 1 to 65535"},
        {"P7\nWIDTH four\n", header_state::damaged, "no number after WIDTH"},
        {"P7\nCOLOURS 4\n", header_state::damaged, "a header line of COLOURS"},
        {"P7\n" + std::string(100, 'A') + "\n", header_state::damaged, "a header line of a long word"},
    };
    for (const auto& [file, state, problem] : cases) {
        SCOPED_TRACE(file);
        const companions::format_facts facts = read(file);
        EXPECT_EQ(facts.state, state);
        EXPECT_EQ(facts.problem, problem);
    }
}

// A header longer than the reader's block, all comment, is read through.
TEST(netpbm_facts, a_long_comment_is_read_through)
{
    // Both numbers stand after the comment, so they come out right only if its line end is found
    // and reading goes on from there.
    const companions::format_facts facts = read("P6\n#" + std::string(100000, 'x') + "\n7 5 255\n");
    EXPECT_EQ(facts.state, header_state::complete);
    EXPECT_EQ(facts.width, 7u);
    EXPECT_EQ(facts.height, 5u);
}

}  // namespace
