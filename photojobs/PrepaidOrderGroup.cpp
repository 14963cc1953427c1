/*
 * Shows one out_stock row in a read-only panel and copies the order's PrepaidItem rows into a
 * bill. The panel has two states: clear empties it and unlocks the number box, showOrder loads an
 * order and locks the box. appendWork is independent of the panel: it takes the order number,
 * reads through the bill's own connection and writes to the bill's line dataset.
 */
#include "PrepaidOrderGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "PrepaidItemSql.h"
#include "counter/BillFrame.h"

#include "platform/db/Dataset.h"
#include "platform/db/Money.h"
#include "platform/ui/DataControls.h"

PrepaidOrderGroup::PrepaidOrderGroup(Connection &db, QLineEdit *customerName, QLineEdit *balance,
                                     const Captions &captions, QWidget *parent)
    : QGroupBox(QStringLiteral("预收单据信息"), parent)
{
    // Stays closed here; the field types below are set before clear or showOrder first opens it.
    ADOQuery3 = new Dataset(&db, this);
    for (const char *f : {"out_s_prepaid", "out_s_thispaid"})
        ADOQuery3->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    for (const char *f : {"out_s_time", "out_s_readytime"})
        ADOQuery3->setFieldType(QLatin1String(f), QMetaType::fromType<QDateTime>());

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // A display box for one field of the order, disabled so that it can't be edited. A format
    // marks an amount, which is also aligned right.
    auto view = [this](const char *field, const QString &format = QString()) {
        auto *e = new DBEdit(this);
        e->bind(ADOQuery3, QLatin1String(field));
        e->setEnabled(false);
        if (!format.isEmpty()) {
            e->setDisplayFormat(format);
            e->setAlignment(Qt::AlignRight);
        }
        return e;
    };
    OrderNoBox = new QLineEdit(this);
    OrderNoBox->setMaxLength(40);
    Label15 = caption(QStringLiteral("客户名称"));
    // The customer's name and balance are the bill window's boxes, shown here.
    customerName->setParent(this);
    balance->setParent(this);
    // Changing a widget's parent hides it, so both boxes have to be shown again. The group now
    // owns them and deletes them when it is destroyed.
    customerName->show();
    balance->show();
    grid->addWidget(caption(captions.number), 0, 0);
    grid->addWidget(OrderNoBox, 0, 1);
    grid->addWidget(caption(QStringLiteral("操作员编码")), 0, 2);
    grid->addWidget(view("out_s_empl_no"), 0, 3);
    grid->addWidget(caption(QStringLiteral("业务时间")), 0, 4);
    grid->addWidget(view("out_s_time"), 0, 5);
    grid->addWidget(caption(captions.readyTime), 0, 6);
    grid->addWidget(view("out_s_readytime"), 0, 7);
    grid->addWidget(caption(QStringLiteral("客户编码")), 1, 0);
    grid->addWidget(view("out_s_cust_no"), 1, 1);
    grid->addWidget(Label15, 1, 2);
    grid->addWidget(customerName, 1, 3);
    grid->addWidget(caption(QStringLiteral("余额")), 1, 4);
    grid->addWidget(balance, 1, 5);
    grid->addWidget(caption(captions.deposit), 1, 6);
    grid->addWidget(view("out_s_prepaid", QStringLiteral("0.00")), 1, 7);
    grid->addWidget(caption(QStringLiteral("单据备注")), 2, 0);
    grid->addWidget(view("out_s_memo"), 2, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("实际收款")), 2, 6);
    grid->addWidget(view("out_s_thispaid", QStringLiteral("0.00")), 2, 7);
    // Captions stand in the even columns and boxes in the odd ones, so extra width goes to the
    // boxes.
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
}

void PrepaidOrderGroup::clear()
{
    OrderNoBox->setEnabled(true);
    // A query without rows still delivers the columns, so the bound boxes stay attached to their
    // fields and go blank.
    ADOQuery3->open(QStringLiteral("select * from out_stock where 1= 0 "));
    Label15->setText(QStringLiteral("客户名称"));
}

// The box stays locked until clear is called, also when no order has that number.
void PrepaidOrderGroup::showOrder(const QString &orderNo)
{
    OrderNoBox->setEnabled(false);
    ADOQuery3->open(QStringLiteral(" select * from out_stock where out_s_no = ? "), {orderNo});
}

bool PrepaidOrderGroup::appendWork(TBillFrame &bill, const QString &orderNo,
                                   const std::function<Money(const QString &)> &price)
{
    Connection &db = *bill.ADOQuery2->connection();
    Dataset &lines = *bill.ADOQuery2;
    for (const PrepaidItemSql::Roll &roll : PrepaidItemSql::rolls(db, orderNo)) {
        lines.append();
        lines.setValue(QStringLiteral("out_s_good_no"), roll.goodsNo);
        // The number is stored as a double, so 2.9999999 becomes 3 here. The amount below rounds
        // it the same way, which keeps price times quantity equal to the amount: 2.50 for 3 rolls
        // gives 7.50.
        lines.setValue(QStringLiteral("out_s_num"), std::nearbyint(roll.num));
        // An empty function, the default argument, leaves price and amount unset.
        if (price) {
            const Money unit = price(roll.goodsNo);
            lines.setValue(QStringLiteral("out_s_price"), QVariant::fromValue(unit));
            lines.setValue(QStringLiteral("out_s_amount"), QVariant::fromValue((unit * std::nearbyint(roll.num)).rounded(2)));
        }
        lines.post();
    }
    // The rolls are already posted at this point and stay in the bill when false is returned.
    const std::optional<QString> prints = PrepaidItemSql::printCode(db, orderNo);
    if (!prints)
        return false;
    // Not posted, so the user can go on with this line; the goods code is filled in and the cursor
    // is put on its column.
    lines.append();
    lines.setValue(QStringLiteral("out_s_good_no"), *prints);
    bill.DBGrid1->setFocus();
    bill.DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
    return true;
}
