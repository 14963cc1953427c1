#pragma once

#include <QString>
#include <span>
#include <variant>

#include "platform/db/Money.h"

class TDataModule1;
struct SystemSettings;

// The shop-wide rows of SysSet, each key once: how its value is stored, what
// stands for a missing row and where it lands, in the data module at start-up
// and in the settings window. The two defaults differ for UsePF and ZLRemind.
// The data module reads the keys in this order.
struct SettingKey
{
    enum class Kind { Flag, Integer, Money, Text };
    using StartField = std::variant<std::monostate, bool TDataModule1::*, int TDataModule1::*,
                                    Money TDataModule1::*, QString TDataModule1::*>;
    using WindowField = std::variant<std::monostate, bool SystemSettings::*, int SystemSettings::*,
                                     Money SystemSettings::*, QString SystemSettings::*>;

    const char *key;
    Kind kind;
    const char *startDefault;    // nullptr with no start field
    StartField start;            // monostate: not read at start-up
    const char *windowDefault;   // nullptr with no window field
    WindowField window;          // monostate: not shown in the settings window
    const char *caption;         // what the settings window calls it (UTF-8)
};

std::span<const SettingKey> settingKeys();

// Whether the start-up can read the stored text as the key's kind: a plain
// integer for switches and numbers, a decimal amount a bill may hold for
// money. A value it cannot read gives way to the key's default, so one bad
// row never stops every start; the settings window names it.
bool readsAtStart(const SettingKey &key, const QString &text);

// The value the start-up runs on for a stored text: the text read as the
// key's kind, or the key's start default where it cannot be read. The data
// module and the settings window both take a stored value through these,
// so the window shows, and its save stores, what the program runs on.
QString usedAtStart(const SettingKey &key, const QString &stored);
bool settingFlag(const QString &text);
int settingInteger(const QString &text);
Money settingMoney(const QString &text);
// How a value is stored: plain decimal text, money with its cents (and a
// third or fourth decimal where it has them), never a thousands separator.
QString settingText(int value);
QString settingText(Money value);
