#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/Connection.h"

// The engines this run tests, read when a test starts: QUOM_TEST_ENGINES=
// "sqlite,postgres" (default "sqlite"). Every engine test exists for both
// engines, so test names never depend on the environment; a test of an
// engine the run did not ask for is skipped, while one the run asked for
// and cannot open fails. An unknown engine word fails every engine test.
bool engineRequested(Engine engine, QString *error);
std::string engineName(const testing::TestParamInfo<Engine> &info);
void PrintTo(Engine engine, std::ostream *os);

// A program folder in a temporary directory with "ini/boot.ini" and
// "ini/install.ini" pointing at a fresh, empty database of the engine.
class TestProgramFolder
{
public:
    explicit TestProgramFolder(Engine engine);
    ~TestProgramFolder();

    Engine engine() const { return m_engine; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Connection parameters of the folder's database.
    ConnectionParams params() const;
    // Adds or changes a key of "ini/boot.ini".
    void setBootKey(const QString &section, const QString &key, const QString &value);

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_database;
};

// Parameterised over the engines of the run.
class EngineTest : public testing::TestWithParam<Engine>
{
protected:
    // A skip here stops the test before any fixture's SetUp touches the engine.
    EngineTest() { skipUnlessRequested(); }
    Engine engine() const { return GetParam(); }

private:
    void skipUnlessRequested()
    {
        QString error;
        const bool requested = engineRequested(GetParam(), &error);
        if (!error.isEmpty())
            ADD_FAILURE() << error.toStdString();
        else if (!requested)
            GTEST_SKIP() << "engine not asked for by QUOM_TEST_ENGINES";
    }
};

#define QUOM_INSTANTIATE_ENGINES(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, testing::Values(Engine::Sqlite, Engine::Postgres), engineName)
