/*
 * Keeps running counts by taking a cell's old flags out before adding its new ones, so repeated
 * records of one cell count once; Reset must size the flags before Note can record anything.
 */
#include "map/MinedPixelTally.h"

namespace pixora {

void MinedPixelTally::Reset(int32_t rows, int32_t perRow) {
    columns = rows > 0 && perRow > 0 ? perRow : 0;
    std::vector<uint8_t>().swap(flags);
    flags.assign(columns > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(columns) : 0, 0);
    mined = own = ownMining = 0;
}

void MinedPixelTally::Note(int32_t x, int32_t y, bool isOwn, bool mining) {
    // y needs its own check: with 10 columns, row 0, column 12 would otherwise count as row 1,
    // column 2.
    if (x < 0 || y < 0 || y >= columns)
        return;
    size_t cell = static_cast<size_t>(x) * static_cast<size_t>(columns) + static_cast<size_t>(y);
    if (cell >= flags.size())
        return;
    uint8_t& f = flags[cell];
    mined += (f & recorded) ? 0 : 1;
    own -= (f & ownBit) ? 1 : 0;
    ownMining -= (f & ownBit) && (f & miningBit) ? 1 : 0;
    f = static_cast<uint8_t>(recorded | (isOwn ? ownBit : 0) | (mining ? miningBit : 0));
    own += isOwn ? 1 : 0;
    ownMining += isOwn && mining ? 1 : 0;
}

} // namespace pixora
