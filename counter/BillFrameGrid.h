#pragma once

#include "platform/db/Dataset.h"

// Steps of a bill's line grid that the counter frame and the stock frame
// share: both hold their lines in memory until the save.
namespace BillFrameGrid {

// The current line taken out: a new one nobody posted is cancelled, a
// posted one deleted. The caller sums the lines again.
inline void dropCurrentLine(Dataset &lines)
{
    if (lines.state() == Dataset::State::Insert)
        lines.cancel();
    else
        lines.deleteRecord();
}

}
