#pragma once

#include "masterdata/LookupDialogs.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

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

// The goods look-up of the grid's button: the code chosen goes into the
// current line's goods field, where the line's entry takes it up.
inline void pickGoods(Dataset &lines, const QString &goodsField)
{
    TGoodsSelectForm *lookup = TGoodsSelectForm::instance();
    Dialogs::execModal(lookup);
    if (lines.recNo() < 0)
        return;
    lines.edit();
    lines.setValue(goodsField, lookup->key());
}

}
