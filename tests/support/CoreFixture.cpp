/*
 * Runs a data module on a temporary program folder for a test and reaches its database through
 * that module's connection.
 */
#include "CoreFixture.h"

#include "core/BillBooking.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"

void CoreTest::SetUp()
{
    folder = std::make_unique<TestProgramFolder>(engine());
    startDataModule();
    ASSERT_TRUE(dataModule->usable()) << dataModule->startupError().toStdString();
}

void CoreTest::TearDown()
{
    // The module goes before the folder it was started on, whose destructor drops the Postgres
    // database.
    dataModule.reset();
    folder.reset();
}

TDataModule1 &CoreTest::startDataModule(const QString &computerNo)
{
    // Without this, make_unique would build the new module while the old one still ran on the same
    // folder.
    dataModule.reset();
    TDataModule1::Options options;
    options.computerNo = computerNo;
    dataModule = std::make_unique<TDataModule1>(folder->path(), options);
    return *dataModule;
}

int CoreTest::count(const QString &sql, const QVariantList &params)
{
    return db().scalar(sql, params).toInt();
}

QString CoreTest::voidWritten(const QString &billNo, const QString &operatorCode, const QDateTime &at)
{
    // A bill without a live row is left unbooked, and voidBill alone decides the answer.
    if (BillBooking::bookedProfile(db(), billNo).isEmpty()
        && db().scalar(QStringLiteral("select count(*) from out_stock where out_s_no = ? and %1")
                           .arg(OutStockSql::liveFilter()),
                       {billNo})
                   .toInt()
            > 0)
        BillBooking::book(db(), billNo, BookingProfile::Nothing);
    return OutStockSql::voidBill(db(), billNo, operatorCode, at);
}
