#include "PayScore.h"

#include <algorithm>

#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

TPayScoreForm *PayScoreForm = nullptr;

namespace PointsPayment {
bool pay(Connection &db, const QString &customerNo, int points)
{
    if (points == 0)
        return true;
    // A customer saved without totals has none yet: his first payment starts them.
    QString sql = QStringLiteral("update customer_master set PayScore = coalesce(PayScore, 0) + ?, "
                                 "LeftScore = coalesce(LeftScore, 0) - ? where cust_no = ?");
    QVariantList params{points, points, customerNo};
    if (points > 0) {
        // Asked of the row as the update holds it, not of a read before: of
        // two counters spending the same points, the second finds what the
        // first left.
        sql += QStringLiteral(" and coalesce(LeftScore, 0) >= ?");
        params << points;
    }
    if (db.exec(sql, params) > 0 || points < 0)
        return true;
    return !db.scalar(QStringLiteral("select cust_no from customer_master where cust_no = ?"), {customerNo}).isValid();
}

double pointsLeft(Connection &db, const QString &customerNo)
{
    return db.scalar(QStringLiteral("select coalesce(LeftScore, 0) from customer_master where cust_no = ?"), {customerNo})
        .toDouble();
}

void takeBackAll(Connection &db)
{
    db.exec(QStringLiteral("update customer_master set PayScore = coalesce(PayScore, 0) - t.spent, "
                           "LeftScore = coalesce(LeftScore, 0) + t.spent from (select CustomerNo as cust, "
                           "sum(PayScore) as spent from PayScore group by CustomerNo) t "
                           "where customer_master.cust_no = t.cust and t.spent <> 0"));
}

void forgetMembersPayments(Connection &db)
{
    db.exec(QStringLiteral("delete from PayScore where CustomerNo <> ?"), {CustomerCodes::walkIn()});
}
}

namespace {
MasterRules payScoreRules()
{
    MasterRules r;
    r.caption = QStringLiteral("积分支付");
    r.table = QStringLiteral("PayScore");
    r.keyField = QStringLiteral("ID");
    r.keyGenerated = true;
    r.entrySelect = QStringLiteral(" select *            from PayScore where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from PayScore where ID = ?");
    r.queryBase = QStringLiteral(" select p.*, m.cust_name as CustomerName From PayScore p"
                                 " left join customer_master m on m.cust_no = p.CustomerNo  Where 1= 1 ");
    r.queryColumns = {QStringLiteral("p.CustomerNo")};
    r.queryLabels = {QStringLiteral("权益人编号")};
    r.queryGrid = {{"ID", "ID", 0},
                   {"CustomerNo", "权益人编号", 100},
                   {"CustomerName", "权益人", 100},
                   {"PayScore", "支付积分", 80, "0"},
                   {"Memo", "备注", 160},
                   {"Operator", "操作员", 70},
                   {"PayTime", "支付时间", 140, "yyyy-MM-dd hh:mm:ss"}};
    r.successMessage = QStringLiteral("积分支付信息保存成功！");
    r.remembersOldKey = false;
    return r;
}

int points(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}
}

TPayScoreForm::TPayScoreForm(QWidget *parent) : MasterWindow(payScoreRules(), parent)
{
    PayScoreForm = this;
    RzDBButtonEdit1 = new DBButtonEdit(TabSheet1);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("CustomerNo"));
    DBEdit3 = lookedUpEdit(QStringLiteral("CustomerNo"),
                           QStringLiteral("select cust_name from customer_master where cust_no = ?"));
    DBEdit1 = boundEdit(QStringLiteral("PayScore"));
    DBEdit2 = boundEdit(QStringLiteral("Memo"));

    addField(QStringLiteral("权益人编号"), RzDBButtonEdit1);
    addField(QStringLiteral("权益人"), DBEdit3);
    addField(QStringLiteral("支付积分"), DBEdit1);
    addField(QStringLiteral("备注"), DBEdit2, true);
    resize(680, 400);

    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TPayScoreForm::RzDBButtonEdit1ButtonClick);
    FormCreate();
}

TPayScoreForm::~TPayScoreForm()
{
    if (PayScoreForm == this)
        PayScoreForm = nullptr;
}

void TPayScoreForm::setDefaults()
{
    // An edit keeps who took the payment and when.
    ADOQuery1->setValue(QStringLiteral("Operator"), DataModule1->LoginNo);
    ADOQuery1->setValue(QStringLiteral("PayTime"), DataModule1->GetServerTime());
}

QList<MasterWindow::Required> TPayScoreForm::requiredFields() const
{
    return {{RzDBButtonEdit1, QStringLiteral("权益人编号不能为空！")}};
}

void TPayScoreForm::RzDBButtonEdit1ButtonClick()
{
    pickInto(TCustomerSelectForm::instance(), QStringLiteral("CustomerNo"));
}

void TPayScoreForm::writeRecord()
{
    m_refusal.clear();
    Connection &db = DataModule1->db();
    const QString field = QStringLiteral("PayScore");
    const QString member = ADOQuery1->asString(QStringLiteral("CustomerNo"));
    const int paid = points(ADOQuery1->value(field));
    QString before;
    int paidBefore = 0;
    if (ADOQuery1->state() == Dataset::State::Edit) {
        before = Dataset::toText(ADOQuery1->originalValue(QStringLiteral("CustomerNo")));
        paidBefore = points(ADOQuery1->originalValue(field));
    }
    // What each member's totals move by; a payment moved to another member
    // gives the first his points back. Members in code order, the order every
    // save takes customers in.
    QList<std::pair<QString, int>> moves;
    if (before.isEmpty() || before == member) {
        moves.append({member, paid - paidBefore});
    } else {
        moves.append({before, -paidBefore});
        moves.append({member, paid});
        std::sort(moves.begin(), moves.end());
    }
    Transaction tx(db);
    // The totals move before the row is posted: a failure anywhere leaves the
    // row in the edit, as typed, and the database as it was.
    for (const auto &[customer, delta] : moves) {
        if (PointsPayment::pay(db, customer, delta))
            continue;
        // What this member could pay: what he has left and what this row
        // already took from him.
        const double available = PointsPayment::pointsLeft(db, customer) + (customer == before ? paidBefore : 0);
        m_refusal = QStringLiteral("该会员的积分不足，不能支付！\n可用积分：%1，支付积分：%2")
                        .arg(QString::number(available, 'f', 0), QString::number(paid));
        throw DbError(m_refusal);
    }
    ADOQuery1->post();
    try {
        tx.commit();
    } catch (...) {
        ADOQuery1->refresh();
        throw;
    }
}

QString TPayScoreForm::saveFailureMessage(const QString &error) const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    return QStringLiteral("发生错误在：") + error + QStringLiteral("，请退出重新输入");
}

QString TPayScoreForm::deleteRefusal(const QString &)
{
    // The points go back in the refusal's place, so the test and the move are
    // one statement: a payment below zero gave points, and its delete takes
    // back no more than the member has left.
    const QString member = ADOQuery1->asString(QStringLiteral("CustomerNo"));
    const int paid = points(ADOQuery1->value(QStringLiteral("PayScore")));
    if (PointsPayment::pay(DataModule1->db(), member, -paid))
        return {};
    return QStringLiteral("该会员的积分不足，不能删除！\n可用积分：%1，需扣回积分：%2")
        .arg(QString::number(PointsPayment::pointsLeft(DataModule1->db(), member), 'f', 0), QString::number(-paid));
}

QString TPayScoreForm::deleteFailureMessage(const QString &error) const
{
    return saveFailureMessage(error);
}
