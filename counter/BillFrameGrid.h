#pragma once

#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <optional>

#include "masterdata/LookupDialogs.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

// Steps of a bill's line grid that the counter frame and the stock frame
// share: both hold their lines in memory until the save.
namespace BillFrameGrid {

inline const QString UnknownGoods = QStringLiteral("没有此编码的商品，请重新输入编码！");

// What a grid shows of its lines, row by row and shown column by column, the
// text typed into an open cell editor standing in its cell. A row is left
// out where `holds` finds nothing in it, given the text shown in a column.
inline QList<QStringList> shownLines(const DBGrid &grid, int rows,
                                     const std::function<bool(const std::function<QString(int)> &)> &holds)
{
    const std::optional<DBGrid::OpenEditor> editor = grid.openEditor();
    QList<QStringList> out;
    for (int row = 0; row < rows; ++row) {
        const auto shown = [&](int column) {
            return editor && editor->row == row && editor->column == column ? editor->text
                                                                           : grid.cellText(row, column);
        };
        if (!holds(shown))
            continue;
        QStringList texts;
        for (int c = 0; c < grid.columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                texts << shown(c);
        out << texts;
    }
    return out;
}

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

// Whether Tab reaches the field of the window: shown, enabled, taking
// the focus by Tab, and not a cell editor of the lines.
inline bool keyReachable(const QWidget *window, const DBGrid &grid, const QWidget *field)
{
    return field && field->window() == window && field->isVisible() && field->isEnabled()
        && (field->focusPolicy() & Qt::TabFocus) && !grid.owns(field);
}

// Where Tab leaves the lines: the first reachable of the fields that follow
// them (what is paid, the memo). Shift+Tab: the header field before that one
// in the window's Tab order, never a button of the toolbar nor a part of the
// field itself. Null when there is none: the caller moves on as Tab would.
inline QWidget *besideLines(const QWidget *window, const DBGrid &grid, std::initializer_list<QWidget *> following,
                            bool forward)
{
    QWidget *after = nullptr;
    for (QWidget *field : following)
        if (keyReachable(window, grid, field)) {
            after = field;
            break;
        }
    if (forward || !after)
        return after;
    for (QWidget *w = after->previousInFocusChain(); w && w != after; w = w->previousInFocusChain())
        if (keyReachable(window, grid, w) && !after->isAncestorOf(w) && !qobject_cast<QPushButton *>(w))
            return w;
    return nullptr;
}

}
