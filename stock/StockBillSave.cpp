// The stock bill frame's save and delete, its search and its keys.
#include "StockBillFrame.h"
#include "StockBillParts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

#include "core/BillNumber.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/DateField.h"
#include "platform/ui/Dialogs.h"

using namespace StockBillParts;

namespace {

// A refusal, and a failure of the moment (another counter holding the rows,
// an upgrade under way, the server gone, a full disk), is said alone: it names
// what to put right or wait for, and the window keeps what was typed for the
// next try. Any other failure says what failed, with the engine's reason below.
QString failureText(const DbError &e)
{
    if (e.passing() || e.noRoom() || dynamic_cast<const InStockSql::DeletedDocument *>(&e)
        || dynamic_cast<const BillNumber::UsedUp *>(&e))
        return e.message();
    return QStringLiteral("数据库发生错误，请重新输入") + QLatin1Char('\n') + e.message();
}

}

// --- save and delete ---

void TStockBillFrame::beforeHeader(Connection &, bool)
{
    // Unpaid follows the amount at every save, not only when the paid field is left.
    setHeader(QStringLiteral("in_s_unpaid"),
              QVariant::fromValue(headerMoney(QStringLiteral("in_s_amount")) - headerMoney(QStringLiteral("in_s_thispaid"))));
}

void TStockBillFrame::RzBitBtn12Click()
{
    if (!ADOQuery1->isEditing())
        return;
    if (!headerIsNew() && refuseOtherKind(ModifyMode))
        return;
    // Text the cell refused (a discount that is no number) was told: the
    // cursor stays on it, and nothing is saved.
    if (!DBGrid1->commitEditor())
        return;
    m_loadingSuspended = true;
    const auto resume = qScopeGuard([this] { m_loadingSuspended = false; });
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    sumLines();
    if (m_rules.supplier && RzDBButtonEdit1->text().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入供货商编码"));
        return;
    }
    try {
        if (const QString why = refusal(); !why.isEmpty()) {
            Dialogs::showMessage(why);
            return;
        }
        if (const QString site = ADOQuery1->asString(QStringLiteral("Position")); !InStockSql::isKnownSite(db(), site)) {
            Dialogs::showMessage(InStockSql::unknownSite(m_rules.siteCaption, site));
            return;
        }
        // A line of goods the shop does not have would book stock of nothing:
        // the receipt stays in entry on that line to have its code put right.
        if (const int row = unknownGoodsLine(); row >= 0) {
            Dialogs::showMessage(UnknownGoods);
            ADOQuery2->setRecNo(row);
            DBGrid1->setSelectedIndex(ColGoodsNo);
            return;
        }
        if (refuseQuantity(-1))
            return;
        if (refuseEmptyDiscount(-1))
            return;
        // A line is stored at the price its goods and discount give and at
        // that price times its quantity. Where Enter did not work them out,
        // they are worked out here and shown, to be saved as seen.
        if (!priceLines()) {
            sumLines();
            Dialogs::showMessage(Repriced);
            return;
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    } catch (const std::out_of_range &e) {
        sumLines();
        Dialogs::applicationError(errorText(e));
        return;
    }
    const bool first = headerIsNew();
    cleanLines();
    sumLines();
    const QVariant drawn = ADOQuery1->value(QStringLiteral("in_s_no"));
    QString number;
    try {
        Transaction tx(db());
        if (first) {
            number = DataModule1->NewBillNo(QStringLiteral("In_Stock"));
            ADOQuery1->setValue(QStringLiteral("in_s_no"), number);
        } else {
            number = ADOQuery1->asString(QStringLiteral("in_s_no"));
            InStockSql::requireLive(db(), number);
        }
        beforeHeader(db(), first);
        ADOQuery1->write();
        InStockSql::writeAndBook(db(), number, ADOQuery1->asString(QStringLiteral("Position")), screenLines());
        writeBody(db(), number, first);
        tx.commit();
    } catch (const DbError &e) {
        if (first)
            ADOQuery1->setValue(QStringLiteral("in_s_no"), drawn);
        Dialogs::showMessage(failureText(e));
        return;
    }
    ADOQuery1->setPosted();
    try {
        openHeader(InStockSql::oneReceipt(number));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    SetBillMode(SavedMode);
}

void TStockBillFrame::openHeader(const SqlQuery &query)
{
    m_loadingSuspended = true;
    try {
        ADOQuery1->open(query.sql, query.params);
    } catch (...) {
        m_loadingSuspended = false;
        throw;
    }
    m_loadingSuspended = false;
    updateNavigation();
}

void TStockBillFrame::RzBitBtn8Click()
{
    if (!RzBitBtn8->isEnabled())
        return;
    if (!liveShown(QStringLiteral("当前无可以删除的帐单。"), QStringLiteral("删除")))
        return;
    if (Dialogs::messageBox(QStringLiteral("是否删除该帐单？"), QStringLiteral("删除"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("in_s_no"));
    try {
        Transaction tx(db());
        InStockSql::deleteReceipt(db(), number, DataModule1->LoginNo, DataModule1->GetServerTime());
        deleteBody(db(), number);
        tx.commit();
    } catch (const DbError &e) {
        Dialogs::showMessage(failureText(e));
        return;
    }
    try {
        openHeader(InStockSql::none());
        loadLines();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    if (!m_rules.deletedMessage.isEmpty())
        Dialogs::showMessage(m_rules.deletedMessage);
}

// --- search ---

void TStockBillFrame::RzBitBtn15Click()
{
    if (inEntry())
        return;
    InStockSql::Filter filter;
    const auto text = [this](const QString &typed) { return m_rules.trimSearchTexts ? typed.trimmed() : typed; };
    filter.number = text(Edit1->text());
    filter.supplier = text(Edit2->text());
    filter.live = CheckBox1->isChecked();
    try {
        if (!RzDateTimeEdit1->isEmpty() && !RzDateTimeEdit2->isEmpty()) {
            filter.from = RzDateTimeEdit1->date();
            filter.to = RzDateTimeEdit2->date();
        }
        searchFilter(filter);
        const SqlQuery q = InStockSql::search(filter);
        openHeader(q);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    dxDBGrid1->setTextColor(filter.live ? QColor() : QColor(Qt::red));
    if (m_rules.linesOfFirstResult || ADOQuery1->recordCount() == 1)
        loadLines();
}

void TStockBillFrame::showReceipt(const QString &receiptNo)
{
    try {
        openHeader(InStockSql::oneReceipt(receiptNo));
        loadLines();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    PageControl1->setCurrentWidget(TabSheet2);
}

void TStockBillFrame::dxDBGrid1DblClick()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TStockBillFrame::PageControl1Change()
{
    if (inEntry() && PageControl1->currentWidget() != TabSheet1)
        PageControl1->setCurrentWidget(TabSheet1);
}

// --- keys ---

bool TStockBillFrame::windowKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *focus = QApplication::focusWidget();
    const bool inGrid = focus && DBGrid1->owns(focus);
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        RzBitBtn14Click();
        return true;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && inGrid && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        leaveLines(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    const bool lineEditing = ADOQuery2->isEditing() || DBGrid1->isEditorOpen();
    if (inGrid && lineEditing && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Insert))
        return true;   // a line being entered is left only through Enter
    if (inGrid && key == Qt::Key_Insert) {
        RzBitBtn5Click();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (inGrid) {
        // Text the line refused (a discount that is no number) was told;
        // the cursor stays on it to be typed again.
        if (DBGrid1->commitEditor())
            DBGrid1KeyPress();
        return true;
    }
    if (auto *button = qobject_cast<QPushButton *>(focus)) {
        button->click();
        return true;
    }
    if (focus == RzDBButtonEdit1) {
        RzDBButtonEdit1KeyEnter();
        return true;
    }
    // The sending site is the last thing a transfer asks before its goods,
    // as the supplier is of a receipt.
    if (focus == ComboBox2 && inEntry()) {
        startLine();
        return true;
    }
    if (focus == DBEdit6) {
        DBEdit4->setFocus();
        return true;
    }
    if (focus == DBEdit4) {
        RzBitBtn12Click();
        return true;
    }
    return false;
}
