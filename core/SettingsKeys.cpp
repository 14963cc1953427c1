#include "SettingsKeys.h"

#include "DataModule.h"
#include "SystemSettings.h"

namespace {
using K = SettingKey::Kind;
using D = TDataModule1;
using S = SystemSettings;

const SettingKey keys[] = {
    {"DefaultJE", K::Money, "20", &D::DefaultJE, "20", &S::DefaultJE},
    {"DefaultJJ", K::Text, "135", &D::DefaultJJ, "135", &S::DefaultJJ},
    {"DefaultCXGG", K::Text, "0135", &D::DefaultCXGG, "0135", &S::DefaultCXGG},
    {"JF", K::Integer, "100", &D::JF, "100", &S::JF},
    {"UseCashBox", K::Flag, "0", &D::UseCashBox, "0", &S::UseCashBox},
    {"ConfirmCode", K::Flag, "0", &D::ConfirmCode, "0", &S::ConfirmCode},
    {"Copy", K::Integer, "1", &D::PrintCopies, "1", &S::Copy},
    {"UsePF", K::Flag, "0", &D::UsePF, "1", &S::UsePF},
    {"Preview", K::Flag, "0", &D::Preview, "0", &S::Preview},
    {"NOOrder", K::Flag, "1", &D::NOOrder, "1", &S::NOOrder},
    {"Remind", K::Flag, "0", &D::Remind, "0", &S::Remind},
    {"BirthdayRemind", K::Integer, "10", &D::BirthdayRemind, "10", &S::BirthdayRemind},
    {"ZLRemind", K::Integer, "30", &D::ZLRemind, "20", &S::ZLRemind},
    {"RemindFrequency", K::Integer, "30", &D::RemindFrequency, "30", &S::RemindFrequency},
    {"Refresh", K::Flag, "0", &D::Refresh, "0", &S::Refresh},
    {"Version", K::Text, "VS", &D::Version, nullptr, {}},
    {"PJHead", K::Text, nullptr, {}, "", &S::PJHead},
    {"PJTail", K::Text, nullptr, {}, "", &S::PJTail},
};
}

std::span<const SettingKey> settingKeys()
{
    return keys;
}
