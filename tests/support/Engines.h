#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/Connection.h"

// The engines this run tests: QUOM_TEST_ENGINES="sqlite,postgres" (default
// "sqlite"). An engine asked for that cannot be opened fails the tests.
std::vector<Engine> testEngines();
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
    Engine engine() const { return GetParam(); }
};

#define QUOM_INSTANTIATE_ENGINES(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, testing::ValuesIn(testEngines()), engineName)
