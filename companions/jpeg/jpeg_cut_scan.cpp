#include "companions/jpeg/jpeg_cut_scan.h"

// jpeg_cut_scan.h brings jpeglib.h; jerror.h needs it first.
#include <jerror.h>

namespace companions::jpeg_codec {

namespace {

// Arithmetic coding lets an encoder leave out the zero bytes that end a
// scan, so its decoder meets the next marker early in a good file too, and
// then decodes from zeros; so does it in a file whose data was cut, making
// up every pixel after the cut (a few hundred bytes can stand for a picture
// of gigabytes). The two cannot be told apart in general: a scan that sets
// the blocks' first values (a sequential one, or a progressive file's first
// pass of the DC coefficients) is taken for cut when more than half of its
// rows of blocks, and more than this many, are still to decode when the
// marker is met. A good file ends that way only where that much of the
// picture is one flat colour. The other scans of a progressive file only
// add detail, and zeros there are the rule: its high frequencies are zero
// wherever the picture is smooth, so such a scan of a good file often ends
// at once; its zeros leave detail out, as a file that ends after any scan does.
constexpr JDIMENSION rows_made_from_nothing = 64;

bool is_restart_marker(int marker)
{
    return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
}

}  // namespace

void refuse_a_cut_arithmetic_scan(j_decompress_ptr decoder)
{
    if (!decoder->arith_code || decoder->unread_marker == 0 || is_restart_marker(decoder->unread_marker))
        return;
    const bool sets_first_values = decoder->Ss == 0 && decoder->Ah == 0;
    if (!sets_first_values) return;
    if (decoder->input_iMCU_row >= decoder->total_iMCU_rows) return;
    const JDIMENSION left = decoder->total_iMCU_rows - decoder->input_iMCU_row;
    if (left > rows_made_from_nothing && 2 * left > decoder->total_iMCU_rows)
        ERREXIT(decoder, JWRN_HIT_MARKER);
}

}  // namespace companions::jpeg_codec
