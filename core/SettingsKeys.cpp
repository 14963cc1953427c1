/*
 * Holds the table of shop settings and the conversions between their stored text and typed values.
 * A stored text goes through usedAtStart first, which swaps an unreadable one for the key's
 * default, and then through the setting function for its kind. settingText goes the other way for
 * numbers and money.
 */
#include "SettingsKeys.h"

#include "DataModule.h"
#include "SystemSettings.h"

namespace {
using K = SettingKey::Kind;
using D = TDataModule1;
using S = SystemSettings;

// The field's type must agree with the kind, bool for Flag or Money for Money; the variant accepts
// any of its types, so a mismatch still compiles.
const SettingKey keys[] = {
    {"DefaultJE", K::Money, "20.00", &D::DefaultJE, "20.00", &S::DefaultJE, "冲卷每个预收金额"},
    {"DefaultJJ", K::Text, "135", &D::DefaultJJ, "135", &S::DefaultJJ, "冲卷默认编号"},
    {"DefaultCXGG", K::Text, "0135", &D::DefaultCXGG, "0135", &S::DefaultCXGG, "冲洗规格默认编号"},
    {"JF", K::Integer, "100", &D::JF, "100", &S::JF, "1积分消费额"},
    {"UseCashBox", K::Flag, "0", &D::UseCashBox, "0", &S::UseCashBox, "钱箱使用"},
    {"ConfirmCode", K::Flag, "0", &D::ConfirmCode, "0", &S::ConfirmCode, "验证密码"},
    {"Copy", K::Integer, "1", &D::PrintCopies, "1", &S::Copy, "打印份数"},
    {"UsePF", K::Flag, "0", &D::UsePF, "1", &S::UsePF, "计算面积"},
    {"Preview", K::Flag, "0", &D::Preview, "0", &S::Preview, "打印预览"},
    {"NOOrder", K::Flag, "1", &D::NOOrder, "1", &S::NOOrder, "单号产生次序"},
    {"Remind", K::Flag, "0", &D::Remind, "0", &S::Remind, "是否提醒"},
    {"BirthdayRemind", K::Integer, "10", &D::BirthdayRemind, "10", &S::BirthdayRemind, "生日提醒天数"},
    {"ZLRemind", K::Integer, "30", &D::ZLRemind, "20", &S::ZLRemind, "预收未整理提醒"},
    {"RemindFrequency", K::Integer, "30", &D::RemindFrequency, "30", &S::RemindFrequency, "提醒频率"},
    {"Refresh", K::Flag, "0", &D::Refresh, "0", &S::Refresh, "是否自动刷新"},
    {"Version", K::Text, "VS", &D::Version, nullptr, {}, "数据库版本"},
    {"PJHead", K::Text, nullptr, {}, "", &S::PJHead, "票据页眉"},
    {"PJTail", K::Text, nullptr, {}, "", &S::PJTail, "票据页脚"},
};
}

std::span<const SettingKey> settingKeys()
{
    return keys;
}

bool readsAtStart(const SettingKey &key, const QString &text)
{
    // A Flag is read as a number, so "true" does not pass. Money must also be in range, not just
    // parse.
    switch (key.kind) {
    case SettingKey::Kind::Flag:
    case SettingKey::Kind::Integer: {
        bool ok = false;
        text.toInt(&ok);
        return ok;
    }
    case SettingKey::Kind::Money: {
        Money m;
        return Money::tryParse(text, &m) && m.inRange();
    }
    case SettingKey::Kind::Text:
        return true;
    }
    return true;
}

// Keys without a start default are of kind Text, which always reads, so the null default is not
// reached.
QString usedAtStart(const SettingKey &key, const QString &stored)
{
    return readsAtStart(key, stored) ? stored : QString::fromLatin1(key.startDefault);
}

// Any number but 0 switches the flag on.
bool settingFlag(const QString &text)
{
    return settingInteger(text) != 0;
}

int settingInteger(const QString &text)
{
    return text.toInt();
}

Money settingMoney(const QString &text)
{
    Money m;
    Money::tryParse(text, &m);
    return m;
}

QString settingText(int value)
{
    return QString::number(value);
}

QString settingText(Money value)
{
    QString text = value.toString(4);
    // Drops trailing zeros but keeps two decimals: "20.0000" becomes "20.00" and "1.2340" becomes
    // "1.234".
    while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
        text.chop(1);
    return text;
}
