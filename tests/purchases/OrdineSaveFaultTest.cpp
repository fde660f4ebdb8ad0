// The supplier-order and return editor's "Salva" is all-or-nothing: interrupted at every write step
// it leaves every table and "Dati.ini" (the return number among them) byte for byte as before,
// shows the error and keeps the document open; saved again it stores what an uninterrupted save
// stores.

#include "OrdineGuastiFixture.h"
#include "platform/DBCheckBox.h"

#include <climits>

namespace {

class OrdineFault : public OrdineGuasti {
  public:
    void ripristina()
    {
        OrdineGuasti::ripristina();
        ordine = nullptr;
    }
    void nuovoReso()
    {
        reso();
        ordine->cacconti->click(); // a down payment written within the save too
    }
};

} // namespace

TEST_F(OrdineFault, AnErrorAtAnyStepLeavesTheFilesAsBeforeAndTheDocumentOpen)
{
    struct Caso {
        const char *nome;
        void (OrdineFault::*prepara)();
    };
    for (const Caso &c :
         {Caso{"new order", &OrdineFault::nuova}, Caso{"changed order", &OrdineFault::modifica},
          Caso{"new return", &OrdineFault::nuovoReso}}) {
        SCOPED_TRACE(c.nome);
        ripristina();
        (this->*c.prepara)();
        const Snapshot prima0 = snapshotDati(dir.dati());
        db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
        page->BSalvaClick();
        const long passi = db::faults::passed();
        db::faults::disarm();
        ASSERT_TRUE(page->isHidden());
        const Snapshot salvato = snapshotDati(dir.dati(), true);
        const QByteArray iniSalvato = readAll(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_FALSE(same(snapshotDati(dir.dati()), prima0));
        ASSERT_GE(passi, 3);

        for (long k = 1; k <= passi; ++k) {
            ripristina();
            (this->*c.prepara)();
            ASSERT_FALSE(HasFatalFailure());
            assesta();
            const Snapshot prima = snapshotDati(dir.dati());
            const QByteArray iniPrima = readAll(dir.file(QStringLiteral("Dati.ini")));
            const std::string testataPrima = campi(*testata);
            const std::vector<std::string> righePrima = tutteLeRighe(page->TElementi);

            dialogs.expectError();
            db::faults::arm(k, db::faults::Mode::Throw);
            page->BSalvaClick();
            db::faults::disarm();
            EXPECT_EQ(dialogs.pending(), 0) << "step " << k;
            dialogs.clear();
            EXPECT_FALSE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshotDati(dir.dati()), prima)) << "step " << k;
            // The return number is written only once the save is stored.
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniPrima) << "step " << k;
            EXPECT_FALSE(journalIn(dir.dati())) << "step " << k;
            EXPECT_EQ(campi(*testata), testataPrima) << "step " << k;
            EXPECT_EQ(tutteLeRighe(page->TElementi), righePrima) << "step " << k;

            page->BSalvaClick();
            EXPECT_TRUE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshotDati(dir.dati(), true), salvato)) << "step " << k;
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniSalvato) << "step " << k;
        }
    }
}
