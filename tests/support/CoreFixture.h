#pragma once

#include <memory>

#include "Engines.h"
#include "ScriptedDialogs.h"
#include "core/DataModule.h"

// A fresh database on the test's engine with the data module started on it.
class CoreTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts (again) the data module on the folder, as a program start would.
    TDataModule1 &startDataModule(const QString &computerNo = QStringLiteral("TEST-PC"));

    Connection &db() { return DataModule1->db(); }
    int count(const QString &sql, const QVariantList &params = {});
    // Voids a bill the test wrote by hand, booked first as a save books it
    // when nothing has booked it: a void refuses a bill nothing booked.
    QString voidWritten(const QString &billNo, const QString &operatorCode, const QDateTime &at);

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<TDataModule1> dataModule;
};
