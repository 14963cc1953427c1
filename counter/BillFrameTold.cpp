// What the bill frame tells when finishing an entry the clerk left (a cell
// in its editor, a code typed over a line) changed a line he sees.
#include "BillFrameParts.h"

#include <optional>
#include <utility>

#include "platform/base/NumberFormat.h"

namespace {

// Texts of a number compared as the numbers they show: "20" typed is the
// "20.00" the cell then shows.
bool sameFigure(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return a == b;
    bool aNumber = false, bNumber = false;
    const double x = a->trimmed().toDouble(&aNumber);
    const double y = b->trimmed().toDouble(&bNumber);
    return aNumber && bNumber ? x == y : a->trimmed() == b->trimmed();
}

}

QString BillFrameParts::lineChangeTold(const QStringList &fields, const QList<QStringList> &before,
                                       const QList<QStringList> &after, const QString &quantityFormat)
{
    int first = -1;
    int others = 0;
    for (int row = 0; row < after.size(); ++row) {
        if (row < before.size() && before[row] == after[row])
            continue;
        if (first < 0)
            first = row;
        else
            ++others;
    }
    if (first < 0)
        return {};
    const QStringList was = first < before.size() ? before[first] : QStringList();
    const QStringList &now = after[first];
    const auto in = [&](const QStringList &line, const char *field) -> std::optional<QString> {
        const int column = fields.indexOf(QLatin1String(field));
        if (column < 0)
            return std::nullopt;
        return column < line.size() ? line[column].trimmed() : QString();
    };
    // Another goods item, or the one typed looked up: what the grid shows beside its code.
    bool lookedUp = false;
    for (const char *field : {"out_s_good_no", "good_brand", "good_name", "goodspecial", "out_good_price"})
        lookedUp = lookedUp || in(was, field) != in(now, field);

    const std::optional<QString> quantity = in(now, "out_s_num");
    const std::optional<QString> price = in(now, "out_s_price");
    const std::optional<QString> amount = in(now, "out_s_amount");
    const bool quantityChanged = !sameFigure(in(was, "out_s_num"), quantity);
    const bool priceChanged = !sameFigure(in(was, "out_s_price"), price);
    const bool amountChanged = !sameFigure(in(was, "out_s_amount"), amount);
    // Typed finer than its cell shows, it is taken as the cell shows it.
    bool typedFiner = false;
    if (const std::optional<QString> typed = in(was, "out_s_num"); quantityChanged && typed && quantity) {
        bool number = false;
        const double value = typed->toDouble(&number);
        typedFiner = number && formatNumber(value, quantityFormat) == *quantity;
    }

    // Otherwise a quantity moves only with the sizes that make it.
    const bool sized = fields.contains(QLatin1String("Length")) && fields.contains(QLatin1String("Width"));
    QStringList what;
    // A size moves only when it was typed finer than its cell shows.
    for (const auto &[field, caption] : {std::pair{"Length", "长"}, std::pair{"Width", "宽"}})
        if (const std::optional<QString> size = in(now, field); size && !sameFigure(in(was, field), size))
            what << QStringLiteral("%1已按显示取为 %2").arg(QString::fromUtf8(caption), *size);
    if (quantityChanged && quantity)
        what << (typedFiner ? QStringLiteral("数量已按显示取为 %1")
                 : sized    ? QStringLiteral("数量已按长和宽重新计算为 %1")
                            : QStringLiteral("数量已重新计算为 %1"))
                    .arg(*quantity);
    if (price && (lookedUp || priceChanged))
        what << (lookedUp ? QStringLiteral("单价为 %1") : QStringLiteral("单价已重新计算为 %1")).arg(*price);
    if (amount && (lookedUp || amountChanged))
        what << (lookedUp || priceChanged ? QStringLiteral("小计为 %1")
                 : quantityChanged        ? QStringLiteral("小计已重新计算为 %1")
                                          : QStringLiteral("小计已按数量和单价重新计算为 %1"))
                    .arg(*amount);

    QString told = QStringLiteral("第%1行 %2").arg(first + 1).arg(in(now, "out_s_good_no").value_or(QString()));
    if (lookedUp)
        told += QStringLiteral(" 已按商品编码查出") + (what.isEmpty() ? QString() : QStringLiteral("，") + what.join(QStringLiteral("，")));
    else if (what.isEmpty())
        told += QStringLiteral(" 已重新计算");
    else
        told += QStringLiteral(" 的") + what.join(QStringLiteral("，"));
    if (others > 0)
        told += QStringLiteral("，另有 %1 行也已重新计算").arg(others);
    return told + QStringLiteral("，请核对后再保存！");
}
