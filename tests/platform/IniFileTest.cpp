// The settings file read and written as the shop's old files are.
#include "platform/IniFile.h"

#include "FileBytes.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// As the old program left it: mixed-case keys, CR LF, an accented value in Windows-1252,
// a key this program does not know, a comment and a blank line.
const QByteArray kOldFile = "[GENERALI]\r\n"
                            "AutoSave=1\r\n"
                            "Um=PZ,KG,MQ,MC,ML,GR,LT\r\n"
                            "ViewConIva=0\r\n"
                            "AltraChiave=valore sconosciuto\r\n"
                            "\r\n"
                            "; impostazioni della stampa\r\n"
                            "[Carattere]\r\n"
                            "Face=Times New Roman\r\n"
                            "[PALMARE]\r\n"
                            "Path=C:\\Palmare\\Citt\xe0\\\r\n"
                            "[Regcassa]\r\n"
                            "Seriale=2\r\n"
                            "Marca=2\r\n";

} // namespace

TEST(IniFile, OldFileIsReadChangedAndWrittenBackWithEveryOtherLineIntact)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    writeAll(path, kOldFile);

    plat::IniFile ini(path);
    EXPECT_EQ(ini.readString("GENERALI", "UM", "x"), QStringLiteral("PZ,KG,MQ,MC,ML,GR,LT"));
    EXPECT_EQ(ini.readString("palmare", "PATH", ""), QStringLiteral("C:\\Palmare\\Città\\"));
    EXPECT_EQ(ini.readString("CARATTERE", "FACE", "Arial"), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(ini.readBool("GENERALI", "AUTOSAVE", false));
    EXPECT_FALSE(ini.readBool("GENERALI", "VIEWCONIVA", true));
    EXPECT_EQ(ini.readInteger("REGCASSA", "SERIALE", 1), 2);
    EXPECT_EQ(ini.readInteger("REGCASSA", "SPEED", 0), 0);
    EXPECT_EQ(ini.readInteger("REGCASSA", "TIMEOUT", -1), -1);

    ASSERT_TRUE(ini.writeInteger("REGCASSA", "SERIALE", 3));
    ASSERT_TRUE(ini.writeBool("GENERALI", "VIEWCONIVA", true));
    ASSERT_TRUE(ini.writeString("PALMARE", "PATH", QStringLiteral("/home/negozio/palmaré/")));
    ASSERT_TRUE(ini.writeInteger("GENERALI", "NUMCOPIE", 2));          // new key in a known section
    ASSERT_TRUE(ini.writeString("LABELS", "FACE", QStringLiteral("Arial"))); // new section

    const QByteArray expected = "[GENERALI]\r\n"
                                "AutoSave=1\r\n"
                                "Um=PZ,KG,MQ,MC,ML,GR,LT\r\n"
                                "ViewConIva=1\r\n"
                                "AltraChiave=valore sconosciuto\r\n"
                                "NUMCOPIE=2\r\n"
                                "\r\n"
                                "; impostazioni della stampa\r\n"
                                "[Carattere]\r\n"
                                "Face=Times New Roman\r\n"
                                "[PALMARE]\r\n"
                                "Path=/home/negozio/palmar\xe9/\r\n"
                                "[Regcassa]\r\n"
                                "Seriale=3\r\n"
                                "Marca=2\r\n"
                                "[LABELS]\r\n"
                                "FACE=Arial\r\n";
    EXPECT_EQ(readAll(path).toStdString(), expected.toStdString());

    // Each write went to the file at once: a second object reads it, and no temporary is left.
    plat::IniFile other(path);
    EXPECT_EQ(other.readString("palmare", "path", ""), QStringLiteral("/home/negozio/palmaré/"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Dati.ini")});
    EXPECT_EQ(other.sections(), (QStringList{"GENERALI", "Carattere", "PALMARE", "Regcassa", "LABELS"}));
    EXPECT_TRUE(other.valueExists("regcassa", "marca"));
    EXPECT_FALSE(other.valueExists("regcassa", "speed"));
}

TEST(IniFile, MissingFileGivesTheDefaultsAndIsNotCreatedByReading)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    plat::IniFile ini(path);
    EXPECT_EQ(ini.readString("GENERALI", "UM", "PZ,KG,MQ,MC,ML,GR,LT"), QStringLiteral("PZ,KG,MQ,MC,ML,GR,LT"));
    EXPECT_EQ(ini.readInteger("FATTURA", "MARGSUP", 5), 5);
    EXPECT_TRUE(ini.readBool("GENERALI", "VIEWCONIVA", true));
    EXPECT_FALSE(ini.readBool("GENERALI", "AUTOSAVE", false));
    EXPECT_DOUBLE_EQ(ini.readFloat("X", "Y", 1.5), 1.5);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));

    // The first write creates it, in Windows-1252 with CR LF.
    ASSERT_TRUE(ini.writeString("CARATTERE", "FACE", QStringLiteral("Città €")));
    EXPECT_EQ(readAll(path), QByteArray("[CARATTERE]\r\nFACE=Citt\xe0 \x80\r\n"));
}

TEST(IniFile, ValuesAreReadByTheOldRules)
{
    struct Case {
        const char *stored;
        bool boolDefault;
        bool expectedBool;
        int expectedInt; // with default 7
    };
    const Case cases[] = {
        {"2", false, true, 2},     {"0", true, false, 0},    {"abc", true, true, 7}, {"abc", false, false, 7},
        {"-1", false, true, -1},   {"", true, true, 7},      {" 1 ", false, true, 1}, {"1.5", false, false, 7},
        {"$10", false, true, 16},  {"0x0", true, false, 0},  {"12a", true, true, 7},  {"99999999999", false, false, 7},
    };
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    for (const Case &c : cases) {
        writeAll(path, QByteArray("[GENERALI]\r\nK=") + c.stored + "\r\n");
        plat::IniFile ini(path);
        EXPECT_EQ(ini.readBool("GENERALI", "K", c.boolDefault), c.expectedBool) << '"' << c.stored << '"';
        EXPECT_EQ(ini.readInteger("generali", "k", 7), c.expectedInt) << '"' << c.stored << '"';
    }
}

TEST(IniFile, FirstOfRepeatedKeysCountsAndLineBreaksCannotSplitAValue)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    writeAll(path, "[A]\r\nK=first\r\nk=second\r\n[a]\r\nK=third\r\n");
    plat::IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "K", ""), QStringLiteral("first"));
    ASSERT_TRUE(ini.writeString("a", "k", QStringLiteral("x\r\n[B]\r\nZ=1")));
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nK=x  [B]  Z=1\r\nk=second\r\n[a]\r\nK=third\r\n"));
    EXPECT_FALSE(ini.sectionExists("B"));
}

TEST(IniFile, AWriteThatCannotReachTheFileReportsIt)
{
    TempFolder dir;
    writeAll(dir.file(QStringLiteral("notafolder")), "x");
    plat::IniFile ini(dir.file(QStringLiteral("notafolder/Dati.ini")));
    EXPECT_FALSE(ini.writeInteger("REGCASSA", "SERIALE", 4));
    EXPECT_EQ(ini.readInteger("REGCASSA", "SERIALE", 1), 1);
}

TEST(IniFile, FoundWhateverTheCaseOfItsName)
{
    TempFolder dir;
    writeAll(dir.file(QStringLiteral("DATI.INI")), "[DECIMALI]\r\nDECDET=3\r\n");
    plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
    EXPECT_EQ(ini.readInteger("DECIMALI", "DECDET", 2), 3);
    ASSERT_TRUE(ini.writeInteger("DECIMALI", "DECTOT", 4));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("DATI.INI")});
    EXPECT_EQ(readAll(dir.file(QStringLiteral("DATI.INI"))),
              QByteArray("[DECIMALI]\r\nDECDET=3\r\nDECTOT=4\r\n"));
}

TEST(IniFile, AValueWrittenUnchangedKeepsItsBytes)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    const QByteArray before = "[GENERALI]\r\nVisUtile = 1\r\nFace=\"Arial\"\r\nMarca = 2 \r\n";
    writeAll(path, before);
    plat::IniFile ini(path);
    ASSERT_TRUE(ini.writeBool("GENERALI", "VISUTILE", true));
    ASSERT_TRUE(ini.writeString("GENERALI", "FACE", QStringLiteral("Arial")));
    ASSERT_TRUE(ini.writeInteger("GENERALI", "MARCA", 2));
    EXPECT_EQ(readAll(path), before);
    ASSERT_TRUE(ini.writeInteger("GENERALI", "MARCA", 3));
    EXPECT_EQ(readAll(path), QByteArray("[GENERALI]\r\nVisUtile = 1\r\nFace=\"Arial\"\r\nMarca =3\r\n"));
}
