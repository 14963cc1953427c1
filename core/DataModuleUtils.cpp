#include "DataModule.h"
#include "CustomerCodes.h"
#include "OutStockSql.h"

#include <QGuiApplication>

#include "platform/base/NumberFormat.h"
#include "platform/db/Backup.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

namespace {

// The payments are counted in steps of this many RMB.
constexpr int64_t GiftStep = 200 * Money::Scale;

class BusyCursor
{
public:
    BusyCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            m_set = false;
    }
    ~BusyCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = true;
};

}

// One value each: read as a value, without a dataset's rows, names and
// signals, which a member's entry would pay for at every customer typed.
Money TDataModule1::GetConsumeAmount(const QString &custNo)
{
    if (CustomerCodes::isWalkIn(custNo))
        return {};
    return Dataset::toMoney(
        db().scalar(QStringLiteral(" Select ConsumeAmount From Customer_Master Where cust_no = ? "), {custNo}));
}

Money TDataModule1::GetUnpaidAmount(const QString &custNo)
{
    if (CustomerCodes::isWalkIn(custNo))
        return {};
    return Dataset::toMoney(
        db().scalar(QStringLiteral(" Select LeftAmount As UnpaidAmount From Customer_Master Where cust_no = ? "), {custNo}));
}

void TDataModule1::GiftRemind(const QString &custNo)
{
    if (CustomerCodes::isWalkIn(custNo))
        return;
    // Voided bills are no payments: only live bills count, the newest included.
    static const QString newest = SqlDialect::firstRowOnly(
        QStringLiteral(" Select out_s_thispaid as paid From out_stock Where  out_s_cust_no = ? and ")
        + OutStockSql::liveFilter() + QStringLiteral("  Order by out_s_time DESC, out_s_no DESC"));
    const Money last = Dataset::toMoney(db().scalar(newest, {custNo}));
    const Money total = OutStockSql::paidInAll(db(), custNo);
    // Integer division truncates toward zero, as the steps are counted.
    if (total.units() / GiftStep != (total - last).units() / GiftStep)
        Dialogs::showMessage(QStringLiteral("该客户累计消费已超：")
                             + formatNumber(total.toDouble(), QStringLiteral("0.####"))
                             + QStringLiteral(" RMB，请赠送物品。"));
}

bool TDataModule1::BackupDatabase()
{
    const QString file = Dialogs::getSaveFileName(nullptr, QStringLiteral("另存为"));
    if (file.isEmpty())
        return false;
    // Busy while copying only: over the file dialog the wait cursor would
    // tell the operator not to choose.
    QString reason;
    bool written;
    {
        BusyCursor busy;
        written = DatabaseBackup::write(db(), file, &reason);
    }
    if (!written) {
        qWarning("database backup to %s failed: %s", qPrintable(file), qPrintable(reason));
        throw DbError(QStringLiteral("数据库备份失败，请确定设置数据库备份路径是否正确,或磁盘空间不足"));
    }
    Dialogs::showMessage(QStringLiteral("数据库备份成功"));
    return true;
}

bool TDataModule1::BackupDatabaseTo(const QString &path, QString *reason)
{
    BusyCursor busy;
    if (!ADOConnection1) {
        if (reason)
            *reason = QStringLiteral("没有数据库连接");
        return false;
    }
    return DatabaseBackup::write(db(), path, reason);
}
