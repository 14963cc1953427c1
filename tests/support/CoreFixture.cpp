#include "CoreFixture.h"

void CoreTest::SetUp()
{
    folder = std::make_unique<TestProgramFolder>(engine());
    startDataModule();
    ASSERT_TRUE(dataModule->usable()) << dataModule->startupError().toStdString();
}

void CoreTest::TearDown()
{
    dataModule.reset();
    folder.reset();
}

TDataModule1 &CoreTest::startDataModule(const QString &computerNo)
{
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
