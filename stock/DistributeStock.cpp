/*
 * Enters, changes, deletes and searches transfers of goods between two sites, by filling the steps
 * that the bill frame leaves open. The header is held in ADOQuery1 and the lines in ADOQuery2. The
 * header field in_s_prepaid_no holds the number of the sending bill, and every later step finds
 * the sending half through it. beforeHeader must therefore put the number there before writeBody
 * reads it back.
 */
#include "DistributeStock.h"

#include "TransferSql.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"

TDistributeStockForm *DistributeStockForm = nullptr;

const StockBillRules TDistributeStockForm::rules{
    .caption = QStringLiteral("调拨管理"),
    .entryPage = QStringLiteral("调拨管理"),
    .queryPage = QStringLiteral("调拨查询"),
    .kind = QStringLiteral("调入"),
    .supplier = false,
    .siteCaption = QStringLiteral("调入位置"),
    .searchSiteCaption = QStringLiteral("调入站点"),
    .itemNoCaption = QStringLiteral("项目序号"),
    .discountCaption = QStringLiteral("调出折扣"),
    .presetSite = false,
    .memoAlwaysOpen = true,
    .trimSearchTexts = false,
    .linesOfFirstResult = false,
    .deletedMessage = QStringLiteral("删除成功！"),
    .quantityRefusal = QStringLiteral("调拨数量必须大于0，请重新输入数量！"),
};

TDistributeStockForm::TDistributeStockForm(QWidget *parent) : TStockBillFrame(rules, parent)
{
    RzDateTimeEdit1->clear();
    RzDateTimeEdit2->clear();
    // A failed read is reported and the form still opens, with whatever lists were filled by then.
    try {
        ComboBox2->addItems(InStockSql::receiptSites(db()));
        const QStringList others = InStockSql::otherWorkstationSites(db(), DataModule1->ComputerNo);
        DBComboBox1->setOfferedItems(others);
        ComboBox1->addItems(others);
        // Filling an empty combo box can select its first entry. The blank text keeps a search
        // from starting out narrowed to that site.
        ComboBox1->setCurrentText(QString());
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    ComboBox2->setCurrentText(DataModule1->Position);
}

void TDistributeStockForm::headerShown()
{
    // A stored transfer's goods left the site its first save named, and no
    // change moves them from elsewhere: the box shows that site at every
    // counter that opens it. A new one leaves from this counter's site.
    const bool stored = shown() && !headerIsNew();
    if (!stored) {
        ComboBox2->setCurrentText(DataModule1->Position);
    } else {
        try {
            ComboBox2->setCurrentText(TransferSql::sendingSite(db(), ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"))));
        } catch (const DbError &) {
            // The lines shown with it tell the failure; the save reads the site again.
            ComboBox2->setCurrentText(QString());
        }
    }
    // This also runs after a failed read, so a stored transfer's blank box stays locked.
    ComboBox2->setEnabled(!stored);
}

// Returns the message of the first check that fails; an empty string lets the save go on.
QString TDistributeStockForm::refusal()
{
    const QString receiving = DBComboBox1->currentText();
    if (receiving.isEmpty())
        return QStringLiteral("请输入调入位置信息");
    // Replaces what headerShown left in the box, which is blank after a failed read, so the checks
    // below compare the stored site.
    if (!headerIsNew())
        ComboBox2->setCurrentText(TransferSql::sendingSite(db(), ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"))));
    // Goods that arrive at one site must leave another.
    if (ComboBox2->currentText().isEmpty())
        return QStringLiteral("请输入调出位置信息");
    if (ComboBox2->currentText() == receiving)
        return QStringLiteral("请调入调出位置信息不可相同。");
    if (headerIsNew() && !InStockSql::isKnownSite(db(), ComboBox2->currentText()))
        return InStockSql::unknownSite(QStringLiteral("调出位置"), ComboBox2->currentText());
    // A transfer moves goods: without a line it would write two empty bills
    // that link the sites and move nothing (Enter in the memo saves at once).
    const int code = ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"));
    // A line counts once its goods code holds more than spaces: with the codes "", "  " and "A1"
    // the third row lets the save pass.
    bool anyGoods = false;
    for (int row = 0; row < ADOQuery2->recordCount() && !anyGoods; ++row)
        anyGoods = !ADOQuery2->valueAt(row, code).toString().trimmed().isEmpty();
    if (!anyGoods)
        return QStringLiteral("调拨单没有商品明细，请先输入调拨的商品！");
    return {};
}

// The transfer is settled in full at each save: an amount of 120.00 gives 120.00 paid and 0
// unpaid. The sending number is drawn on the first save alone, since a new one later would cut the
// link to the bill already stored.
void TDistributeStockForm::beforeHeader(Connection &, bool first)
{
    // Nothing is owed between two sites of one shop.
    setHeader(QStringLiteral("in_s_thispaid"), ADOQuery1->value(QStringLiteral("in_s_amount")));
    setHeader(QStringLiteral("in_s_unpaid"), QVariant::fromValue(Money()));
    if (first) {
        setHeader(QStringLiteral("in_s_supp_no"), QStringLiteral("XXXX"));
        m_sendingNo = DataModule1->NewBillNo(QStringLiteral("Out_Stock"));
        setHeader(QStringLiteral("in_s_prepaid_no"), m_sendingNo);
    }
}

// The first save inserts the sending bill; later ones hand over only its amounts, so its site and
// time are not passed again. The lines are written and booked after that in both cases.
void TDistributeStockForm::writeBody(Connection &db, const QString &receiptNo, bool first)
{
    const QString billNo = ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"));
    if (first)
        TransferSql::insertSendingHalf(db, {.billNo = billNo,
                                            .receiptNo = receiptNo,
                                            .site = ComboBox2->currentText(),
                                            .time = ADOQuery1->asDateTime(QStringLiteral("in_s_time")),
                                            .operatorCode = DataModule1->LoginNo,
                                            .amount = headerMoney(QStringLiteral("in_s_amount"))});
    else
        TransferSql::updateSendingAmounts(db, billNo, headerMoney(QStringLiteral("in_s_amount")),
                                          headerMoney(QStringLiteral("in_s_thispaid")));
    TransferSql::writeAndBookLines(db, billNo, screenLines());
}

void TDistributeStockForm::deleteBody(Connection &db, const QString &receiptNo)
{
    // The sending bill takes its deletion time from the receipt's row, so both halves carry the
    // same one. The receipt must already be stamped when this runs.
    const QVariant when = db.scalar(QStringLiteral("select DeleteTime from in_stock where in_s_no = ?"), {receiptNo});
    TransferSql::deleteSendingHalf(db, ADOQuery1->asString(QStringLiteral("in_s_prepaid_no")), DataModule1->LoginNo,
                                   Dataset::toDateTime(when));
}

void TDistributeStockForm::searchFilter(InStockSql::Filter &filter)
{
    filter.kind = rules.kind;
    filter.supplier.clear();
    filter.site = ComboBox1->currentText();
}
