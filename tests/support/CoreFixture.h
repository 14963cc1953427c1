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

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<TDataModule1> dataModule;
};
