// The settings file read and written as the shop's old files are, every write of keys one write of
// the whole file inside the engine's save.
#include "platform/IniFile.h"

#include "FileBytes.h"
#include "TempFolder.h"
#include "db/Dbf.h"
#include "db/Journal.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Changes of keys saved as the program saves them: one batch, in a save of the engine on the
// DATI folder of `dir`.
void scrivi(const TempFolder &dir, const QString &path, const std::function<void(plat::IniBatch &)> &cambia)
{
    QDir().mkpath(dir.dati());
    db::Database db(dir.dati());
    plat::IniBatch batch(path);
    cambia(batch);
    batch.save(db);
}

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

    scrivi(dir, path, [](plat::IniBatch &b) {
        b.writeInteger("REGCASSA", "SERIALE", 3);
        b.writeBool("GENERALI", "VIEWCONIVA", true);
        b.writeString("PALMARE", "PATH", QStringLiteral("/home/negozio/palmaré/"));
        b.writeInteger("GENERALI", "NUMCOPIE", 2);                // new key in a known section
        b.writeString("LABELS", "FACE", QStringLiteral("Arial")); // new section
    });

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

    // The save went to the file: a second object reads it, and no temporary is left.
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
    scrivi(dir, path,
           [](plat::IniBatch &b) { b.writeString("CARATTERE", "FACE", QStringLiteral("Città €")); });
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
    scrivi(dir, path, [](plat::IniBatch &b) { b.writeString("a", "k", QStringLiteral("x\r\n[B]\r\nZ=1")); });
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nK=x  [B]  Z=1\r\nk=second\r\n[a]\r\nK=third\r\n"));
    EXPECT_FALSE(ini.sectionExists("B"));
}

TEST(IniFile, AWriteThatCannotReachTheFileReportsIt)
{
    TempFolder dir;
    writeAll(dir.file(QStringLiteral("notafolder")), "x");
    plat::IniFile ini(dir.file(QStringLiteral("notafolder/Dati.ini")));
    EXPECT_THROW(scrivi(dir, ini.path(), [](plat::IniBatch &b) { b.writeInteger("REGCASSA", "SERIALE", 4); }),
                 db::DbError);
    EXPECT_EQ(ini.readInteger("REGCASSA", "SERIALE", 1), 1);
    // A folder in the way of the file.
    QDir().mkpath(dir.file(QStringLiteral("Dati.ini")));
    EXPECT_THROW(scrivi(dir, dir.file(QStringLiteral("Dati.ini")),
                        [](plat::IniBatch &b) { b.writeInteger("REGCASSA", "SERIALE", 4); }),
                 db::DbError);
}

TEST(IniFile, FoundWhateverTheCaseOfItsName)
{
    TempFolder dir;
    writeAll(dir.file(QStringLiteral("DATI.INI")), "[DECIMALI]\r\nDECDET=3\r\n");
    plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
    EXPECT_EQ(ini.readInteger("DECIMALI", "DECDET", 2), 3);
    scrivi(dir, ini.path(), [](plat::IniBatch &b) { b.writeInteger("DECIMALI", "DECTOT", 4); });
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
    QDir().mkpath(dir.dati());
    db::Database db(dir.dati());
    plat::IniBatch uguali(path);
    uguali.writeBool("GENERALI", "VISUTILE", true);
    uguali.writeString("GENERALI", "FACE", QStringLiteral("Arial"));
    uguali.writeInteger("GENERALI", "MARCA", 2);
    EXPECT_EQ(uguali.bytes(), before);
    // Nothing changes: no save is made at all.
    db::Transaction tx(db);
    uguali.save(db);
    EXPECT_FALSE(db::Journal::staged(path));
    tx.commit();
    EXPECT_EQ(readAll(path), before);
    scrivi(dir, path, [](plat::IniBatch &b) { b.writeInteger("GENERALI", "MARCA", 3); });
    EXPECT_EQ(readAll(path), QByteArray("[GENERALI]\r\nVisUtile = 1\r\nFace=\"Arial\"\r\nMarca =3\r\n"));
}

// Many keys are one write, inside the save the caller has open: the file changes with the tables'
// commit, readers see the save's own values meanwhile, and a rollback leaves the file untouched.
TEST(IniFile, ABatchGoesWithTheSaveItIsIn)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    writeAll(path, "[FATTURA]\r\nRIBA=12\r\n");
    QDir().mkpath(dir.dati());
    db::Database db(dir.dati());
    const plat::IniFile ini(path);
    for (const bool conferma : {false, true}) {
        EXPECT_EQ(ini.readInteger("FATTURA", "RIBA", 0), 12); // the rolled back save left nothing
        db::Transaction tx(db);
        plat::IniBatch primo(path);
        primo.writeInteger("FATTURA", "RIBA", 15);
        primo.save(db);
        plat::IniBatch secondo(path); // applied over the first, not over the disk
        secondo.writeInteger("ACQUISTI", "NUMERO", 42);
        secondo.save(db);
        EXPECT_EQ(ini.readInteger("FATTURA", "RIBA", 0), 15);
        EXPECT_EQ(ini.readInteger("ACQUISTI", "NUMERO", 0), 42);
        EXPECT_EQ(readAll(path), QByteArray("[FATTURA]\r\nRIBA=12\r\n"));
        if (conferma)
            tx.commit();
    }
    EXPECT_EQ(readAll(path), QByteArray("[FATTURA]\r\nRIBA=15\r\n[ACQUISTI]\r\nNUMERO=42\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Dati.ini")});
}

// The same file as other editors save it, with a byte-order mark: every key reads as in the
// program's own encoding, and the next save, even one that changes nothing, writes the file back
// whole in Windows-1252 with every line as it was.
TEST(IniFile, ByteOrderMarkedFilesReadAsTheProgramsOwnAndAreWrittenBackInIt)
{
    const QString text = db::fromCodepage(kOldFile.constData(), int(kOldFile.size()));
    const std::pair<const char *, QByteArray> forms[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 little-endian", utf16ConMarca(text, true)},
        {"UTF-16 big-endian", utf16ConMarca(text, false)},
    };
    for (const auto &[form, bytes] : forms) {
        SCOPED_TRACE(form);
        TempFolder dir;
        const QString path = dir.file(QStringLiteral("Dati.ini"));
        writeAll(path, bytes);
        plat::IniFile ini(path);
        EXPECT_TRUE(ini.readBool("GENERALI", "AUTOSAVE", false)); // the first section too
        EXPECT_EQ(ini.readString("GENERALI", "UM", "x"), QStringLiteral("PZ,KG,MQ,MC,ML,GR,LT"));
        EXPECT_EQ(ini.readString("palmare", "PATH", ""), QStringLiteral("C:\\Palmare\\Città\\"));
        EXPECT_EQ(ini.readInteger("REGCASSA", "MARCA", 1), 2);
        EXPECT_EQ(ini.sections(), (QStringList{"GENERALI", "Carattere", "PALMARE", "Regcassa"}));
        scrivi(dir, path, [](plat::IniBatch &b) { b.writeInteger("REGCASSA", "SERIALE", 2); });
        EXPECT_EQ(readAll(path).toStdString(), kOldFile.toStdString());
    }
}

// Lines ended by a CR alone are lines: a key of one changes that key alone, and the file is
// written back with CR LF, every section header and key in its place.
TEST(IniFile, LinesEndedByACrAloneKeepEveryHeaderAndKey)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    writeAll(path, "[PALMARE]\rPATH=C:\\P\\\rENABLED=0\n[ACQUISTI]\rNUMERO=7\r\n[DECIMALI]\rDECDET=3");
    plat::IniFile ini(path);
    EXPECT_EQ(ini.readString("PALMARE", "PATH", ""), QStringLiteral("C:\\P\\"));
    EXPECT_EQ(ini.readInteger("ACQUISTI", "NUMERO", 0), 7);
    EXPECT_EQ(ini.readInteger("DECIMALI", "DECDET", 2), 3);
    scrivi(dir, path, [](plat::IniBatch &b) {
        b.writeString("PALMARE", "PATH", QStringLiteral("C:\\P\\"));
        b.writeBool("PALMARE", "ENABLED", true);
    });
    EXPECT_EQ(readAll(path),
              QByteArray("[PALMARE]\r\nPATH=C:\\P\\\r\nENABLED=1\r\n[ACQUISTI]\r\nNUMERO=7\r\n[DECIMALI]\r\nDECDET=3\r\n"));
}

// A save writes Windows-1252, as the old program reads it, unless some text of the file has no
// place in that code page: then the whole file is UTF-8, read back the same, nothing made '?'.
TEST(IniFile, TextOutsideTheCodePageMakesTheFileUtf8AndNothingIsLost)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Dati.ini"));
    writeAll(path, "[PALMARE]\r\nPATH=C:\\Citt\xe0\\\r\n");
    const QString cartella = QStringLiteral("/media/Łódź/Città €");
    scrivi(dir, path, [&](plat::IniBatch &b) { b.writeString("PALMARE", "PATH", cartella); });
    EXPECT_EQ(readAll(path), QStringLiteral("[PALMARE]\r\nPATH=%1\r\n").arg(cartella).toUtf8());
    plat::IniFile ini(path);
    EXPECT_EQ(ini.readString("PALMARE", "PATH", ""), cartella);
    // Back to text the code page holds: back to Windows-1252.
    scrivi(dir, path, [&](plat::IniBatch &b) { b.writeString("PALMARE", "PATH", QStringLiteral("C:\\Città €\\")); });
    EXPECT_EQ(readAll(path), QByteArray("[PALMARE]\r\nPATH=C:\\Citt\xe0 \x80\\\r\n"));
}
