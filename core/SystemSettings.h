#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/Money.h"

class Connection;
class ProgramFolder;

// What the settings window edits: this workstation's letter and site and the
// shop-wide rows of SysSet. Values shown for a missing row are the window's
// own (see SettingsKeys.h).
struct SystemSettings
{
    QString Head;
    QString Position;
    // The SysSet keys; read() fills each as the start-up uses it, a missing
    // row with the window's default.
    bool UseCashBox = false;
    bool ConfirmCode = false;
    bool NOOrder = false;       // true, 先: the number is drawn at New
    bool UsePF = false;
    int JF = 0;
    bool Preview = false;
    QString PJHead;
    QString PJTail;
    int Copy = 0;
    int BirthdayRemind = 0;
    int ZLRemind = 0;
    int RemindFrequency = 0;
    bool Remind = false;
    bool Refresh = false;
    Money DefaultJE;
    QString DefaultJJ;
    QString DefaultCXGG;
    // The stored values the start-up could not read and replaced by their
    // defaults, one line each: what the window calls the setting, its key,
    // the stored text and the value the start-up used.
    QStringList unreadable;

    // Reads the Register row of the computer and every key of SysSet.
    static SystemSettings read(Connection &db, const QString &computerNo);
    // Writes every key (as plain text numbers: the start-up reads them as such)
    // and the Register row, in one transaction. Texts are stored trimmed.
    static void save(Connection &db, const QString &computerNo, const SystemSettings &settings);
};

// Writes the receipt header and footer, as typed, into every template that a
// 'PIAOJU%' row of SysSet names under "Report". A template of several pages
// gets "PJHead0", "PJTail0", "PJHead1" ... one pair per page. Files that do
// not exist are passed over. Returns the files written; throws ReportError
// when a template cannot be read or written.
QStringList stampReceiptHeader(Connection &db, const ProgramFolder &folder, const QString &head,
                               const QString &tail);

// Keeps Club_master in step with the member classes customers carry: classes
// nobody carries go, new ones come with PrintPrice at its default.
void syncMemberClasses(Connection &db);
