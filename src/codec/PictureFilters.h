#pragma once
// Row filters on packed BGR24 pictures: weaving two stacked fields into a frame, doubling
// the lines of a single field, and the de-interlacers the viewer offers (run line by line
// by a LinePass, which keeps its scratch lines between pictures).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/LinePass.h"
#include "codec/PlayPace.h"

namespace dl {

// Frame from two stacked fields (even lines on top, odd lines below): output line 2i is
// input line i, output line 2i + 1 is input line height/2 + i.
void weaveFields(const uint8_t* stacked, uint8_t* frame, size_t rowBytes, int height);

// Frame of 2 × height lines from one field: line 2i is field line i, line 2i + 1 the average
// of field lines i and i + 1; the last line repeats the last field line.
void doubleLines(const uint8_t* field, uint8_t* frame, size_t rowBytes, int height);

// The de-interlacers read their source through a table of row pointers (rows[y] is frame
// line y), so they can read a woven frame or the two stacked fields alike, and write a
// packed frame of rowBytes per line.
using RowTable = std::vector<const uint8_t*>;

// Rows of a packed frame; rows of two stacked fields in frame order.
RowTable frameRows(const uint8_t* frame, size_t rowBytes, int height);
RowTable stackedFieldRows(const uint8_t* stacked, size_t rowBytes, int height);

// The de-interlace setting in effect: 99 picks mode 2 (blend) at a pace that blends the
// fields and mode 3 (comb-adaptive) otherwise; any other value is the mode.
int deinterlaceModeFor(int setting, PlayPace pace);

// Deblocking in effect: always when the Deblock setting is on, otherwise unless the pace
// leaves it to the setting.
bool deblockWanted(int deblockSetting, PlayPace pace);

// Runs the de-interlacer of a mode (1 line averaging, 2 blend, 3 comb-adaptive; any other
// value copies; see LinePass) from the rows to target.
void deinterlace(int mode, const RowTable& rows, uint8_t* target, int width, size_t rowBytes,
                 LinePass& pass);

}  // namespace dl
