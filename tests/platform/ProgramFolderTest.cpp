/*
 * Checks file name lookup, INI reading and password hashing through their public calls. The first
 * two work on real files in a temporary folder: names and keys must match in any case, and a miss
 * gives back the name as asked or the caller's default. The password test needs no files: it feeds
 * the result of hash to verify as the stored text, with the typed text second.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/base/IniFile.h"
#include "platform/base/ProgramFolder.h"

TEST(ProgramFolder, FindsNamesWhateverTheirCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ini"));
    QFile f(dir.filePath(QStringLiteral("ini/Picture.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const ProgramFolder folder(dir.path());
    EXPECT_EQ(folder.path(QStringLiteral("Ini\\picture.JPG")), dir.filePath(QStringLiteral("ini/Picture.jpg")));
    EXPECT_TRUE(folder.exists(QStringLiteral("INI/Picture.jpg")));
    // Nothing matches here, so the path comes back joined to the folder with its spelling
    // unchanged.
    EXPECT_EQ(folder.path(QStringLiteral("Back/QUOMBACK.MDB")), dir.filePath(QStringLiteral("Back/QUOMBACK.MDB")));
    // A link whose target is gone is still the name that is there.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("share/boot.ini")), dir.filePath(QStringLiteral("ini/Boot.ini"))));
    // The link was made after folder was built and used, so the lookup must not rest on a listing
    // taken earlier.
    EXPECT_EQ(folder.path(QStringLiteral("ini/boot.ini")), dir.filePath(QStringLiteral("ini/Boot.ini")));
}

TEST(IniFile, ReadsKeysWithDefaultsAndWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("boot.ini"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[LoginInfo]\nDBType=SQLSERVER\n\n[server]\nData_Source = db.shop:5433\n; comment\n");
    // Closing writes out the buffered text, which IniFile reads from disk next.
    f.close();
    const IniFile ini(name);
    EXPECT_EQ(ini.readString(QStringLiteral("logininfo"), QStringLiteral("dbtype"), QStringLiteral("ACCESS")),
              QStringLiteral("SQLSERVER"));
    EXPECT_EQ(ini.readString(QStringLiteral("server"), QStringLiteral("Data_Source"), {}), QStringLiteral("db.shop:5433"));
    EXPECT_EQ(ini.readString(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), QStringLiteral("QUOM")),
              QStringLiteral("QUOM"));
    const IniFile missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
}

#include "platform/base/PasswordHash.h"

TEST(PasswordHash, VerifiesTheTypedPasswordAgainstASaltedHash)
{
    const QString a = PasswordHash::hash(QStringLiteral("密码123"));
    const QString b = PasswordHash::hash(QStringLiteral("密码123"));
    EXPECT_NE(a, b);   // salted
    EXPECT_FALSE(a.contains(QStringLiteral("密码123")));
    EXPECT_LE(a.size(), 128);
    EXPECT_TRUE(PasswordHash::verify(a, QStringLiteral("密码123")));
    EXPECT_FALSE(PasswordHash::verify(a, QStringLiteral("密码124")));
    EXPECT_FALSE(PasswordHash::verify(a, QString()));
    // An empty stored text accepts only an empty password; a stored text that is no hash matches
    // nothing, not even itself.
    EXPECT_TRUE(PasswordHash::verify(QString(), QString()));
    EXPECT_FALSE(PasswordHash::verify(QString(), QStringLiteral("x")));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("plain"), QStringLiteral("plain")));
}
