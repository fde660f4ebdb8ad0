// The supplier-order and return editor's "Salva" is all-or-nothing: interrupted at every write step
// it leaves every table and "Dati.ini" (the return number among them) byte for byte as before,
// shows the error and keeps the document open; saved again it stores what an uninterrupted save
// stores.

#include "FileBytes.h"
#include "OrdineFixture.h"
#include "db/Journal.h"
#include "platform/DBCheckBox.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/payment/PagamentoPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>

namespace {

Snapshot fotografia(const QString &folder, bool senzaDate = false)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name == db::Journal::fileName())
            continue;
        QByteArray bytes = readAll(dir.filePath(name));
        // The header's date of last change is today's: masked when comparing two saves.
        if (senzaDate && name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

std::string campi(db::Table &t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).name() + QLatin1Char('=') + t.field(i).asString();
    return out.join(QLatin1Char('|')).toStdString();
}

class OrdineFault : public OrdineFixture {
  protected:
    void SetUp() override
    {
        OrdineFixture::SetUp();
        writeIni("[RESOMERCE]\r\nNUMERO=4\r\n");
        // Order 1 with two lines, stored.
        apriOrdine(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8001234567890"));
        perBarcode(QStringLiteral("8009999999990"));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
        FDB->Database.close();
        for (const QString &name : QDir(dir.dati()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(dir.dati()).filePath(name), QDir(base.path()).filePath(name)));
        ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("Dati.ini")),
                                QDir(base.path()).filePath(QStringLiteral("ini"))));
        FDB->FDBCreate();
    }

  public:
    void ripristina()
    {
        delete page;
        page = nullptr;
        ordine = nullptr;
        testata.reset();
        FDB->Database.close();
        const QDir dati(dir.dati());
        for (const QString &name : dati.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(dati.filePath(name)));
        const QDir src(base.path());
        for (const QString &name : src.entryList(QDir::Files)) {
            if (name != QLatin1String("ini")) {
                ASSERT_TRUE(QFile::copy(src.filePath(name), dati.filePath(name)));
            }
        }
        QFile::remove(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_TRUE(QFile::copy(src.filePath(QStringLiteral("ini")), dir.file(QStringLiteral("Dati.ini"))));
        FDB->FDBCreate();
    }

    void nuovoOrdine()
    {
        apriOrdine(1);
        scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
        page->AddPicked(3);
        rigaLibera(QStringLiteral("TRASPORTO"), 1, 12, 22);
    }
    void ordineCambiato()
    {
        apriOrdine(1, 0, 1);
        page->TElementi.first();
        page->SpeedButton2Click();
        page->AddPicked(3);
    }
    void nuovoReso()
    {
        apriOrdine(2);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
        ordine->cacconti->click(); // a down payment written within the save too
    }

    std::vector<std::string> righe()
    {
        std::vector<std::string> out;
        const db::Bookmark qui = page->TElementi.bookmark();
        for (page->TElementi.first(); !page->TElementi.eof(); page->TElementi.next())
            out.push_back(campi(page->TElementi));
        page->TElementi.gotoBookmark(qui);
        return out;
    }
    bool giornaleRimasto() const
    {
        return QFileInfo::exists(QDir(dir.dati()).filePath(db::Journal::fileName()));
    }

    QTemporaryDir base;
};

} // namespace

TEST_F(OrdineFault, AnErrorAtAnyStepLeavesTheFilesAsBeforeAndTheDocumentOpen)
{
    struct Caso {
        const char *nome;
        void (OrdineFault::*prepara)();
    };
    for (const Caso &c :
         {Caso{"new order", &OrdineFault::nuovoOrdine}, Caso{"changed order", &OrdineFault::ordineCambiato},
          Caso{"new return", &OrdineFault::nuovoReso}}) {
        SCOPED_TRACE(c.nome);
        ripristina();
        (this->*c.prepara)();
        const Snapshot prima0 = fotografia(dir.dati());
        db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
        page->BSalvaClick();
        const long passi = db::faults::passed();
        db::faults::disarm();
        ASSERT_TRUE(page->isHidden());
        const Snapshot salvato = fotografia(dir.dati(), true);
        const QByteArray iniSalvato = readAll(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_FALSE(same(fotografia(dir.dati()), prima0));
        ASSERT_GE(passi, 3);

        for (long k = 1; k <= passi; ++k) {
            ripristina();
            (this->*c.prepara)();
            ASSERT_FALSE(HasFatalFailure());
            PostaRiga(page->TElementi);
            page->RecalcTable();
            page->PP->RecalcRate();
            const Snapshot prima = fotografia(dir.dati());
            const QByteArray iniPrima = readAll(dir.file(QStringLiteral("Dati.ini")));
            const std::string testataPrima = campi(*testata);
            const std::vector<std::string> righePrima = righe();

            dialogs.expectError();
            db::faults::arm(k, db::faults::Mode::Throw);
            page->BSalvaClick();
            db::faults::disarm();
            EXPECT_EQ(dialogs.pending(), 0) << "step " << k;
            dialogs.clear();
            EXPECT_FALSE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(fotografia(dir.dati()), prima)) << "step " << k;
            // The return number is written only once the save is stored.
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniPrima) << "step " << k;
            EXPECT_FALSE(giornaleRimasto()) << "step " << k;
            EXPECT_EQ(campi(*testata), testataPrima) << "step " << k;
            EXPECT_EQ(righe(), righePrima) << "step " << k;

            page->BSalvaClick();
            EXPECT_TRUE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(fotografia(dir.dati(), true), salvato)) << "step " << k;
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniSalvato) << "step " << k;
        }
    }
}
