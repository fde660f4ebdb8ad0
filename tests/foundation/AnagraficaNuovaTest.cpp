// A party added while the program runs is found by typing its name in every editor's party box:
// added through its card (ARCHIVIO, CLIENTI or FORNITORI, "Nuovo", "Salva") after the editor was
// made and left once, or appended to the table by another program while the editor is open. The
// name is typed a letter at a time as the owner types it, the document saved, and what is stored
// read back by dbfread: the document is the new party's.
#include "AltroProgramma.h"
#include "FormInput.h"
#include "ProgrammaFixture.h"
#include "platform/DBLookupCombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace anagraficanuova {

struct Editore {
    const char *nome;
    std::vector<const char *> via; // from the main window to the new document
    bool fornitore;                // the party box lists suppliers
    const char *salva;             // the editor's save button
    const char *testata;           // where the document is stored
    const char *numero;            // a number typed in this field first (null: proposed)
};

const Editore kEditori[] = {
    {"Fattura", {"pv", "b11"}, false, "BSalva", "VENDITE", nullptr},
    {"FatturaDifferita", {"pv", "b21"}, false, "bsalva", "VENDITE", nullptr},
    {"Ddt", {"pv", "b31"}, false, "BSalva", "BOLLE", nullptr},
    {"Preventivo", {"pv", "b32"}, false, "BSalva", "PREVENTI", nullptr},
    {"ConfermaOrdine", {"pv", "b42"}, false, "BSalva", "ORDINICL", nullptr},
    {"FatturaAcquisto", {"pa", "b31", "RxSpeedButton5"}, true, "BSalva", "ACQUISTI", "A15"},
    {"DdtFornitore", {"pa", "b32", "RxSpeedButton5"}, true, "BSalva", "BOLLEACQ", "B7"},
    {"OrdineFornitore", {"pa", "b33", "RxSpeedButton5"}, true, "BSalva", "ORDINI", nullptr},
};

void PrintTo(const Editore &e, std::ostream *os)
{
    *os << e.nome;
}

class AnagraficaNuova : public ProgrammaAlleNove, public ::testing::WithParamInterface<Editore> {
  protected:
    void prima() override
    {
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}, {"LISTINO", "1"}});
        riga(QStringLiteral("FORNITOR"), {{"CODICE", "1"}, {"NOME", "FERRAMENTA NORD"}});
    }
    static void premi(QWidget *schermo, const char *bottone)
    {
        auto *b = schermo->findChild<QAbstractButton *>(QLatin1String(bottone));
        ASSERT_NE(b, nullptr) << schermo->objectName().toStdString() << " " << bottone;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString dbf(const char *tabella) const { return dir.dati() + QLatin1Char('/') + tabella + ".DBF"; }
    const char *anagrafica() const { return GetParam().fornitore ? "FORNITOR" : "CLIENTI"; }

    // The editor made, shown and left with nothing typed.
    void editoreFattoUnaVolta()
    {
        bool aperto = false;
        apriDalMenu(GetParam().via, [&](QWidget *e) { aperto = e->findChild<plat::DBLookupCombo *>("DBCliente"); });
        ASSERT_TRUE(aperto);
        while (plat::SchermoInCima(FMain->pm))
            plat::EscSchermo(plat::SchermoInCima(FMain->pm));
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
    // ARCHIVIO, the parties' archive, "Nuovo": the name typed in the card, "Salva".
    void nuovaScheda(const QString &nome)
    {
        const std::vector<const char *> via = {"pa", GetParam().fornitore ? "b13" : "b12", "*RxSpeedButton5"};
        apriDalMenu(via, [&](QWidget *scheda) {
            const ChiudiDialogo chiudi(scheda);
            scheda->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
            auto *campo = scheda->findChild<QLineEdit *>(QStringLiteral("DbNome"));
            ASSERT_NE(campo, nullptr);
            campo->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), nome);
            EXPECT_EQ(campo->text(), nome);
            QCoreApplication::processEvents();
            premi(scheda, GetParam().fornitore ? "bsalva" : "BSalva");
            QCoreApplication::processEvents();
            EXPECT_FALSE(scheda->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        });
        ASSERT_EQ(altro::rigaLetta(dbf(anagrafica()), "NOME", nome)[QStringLiteral("NOME")].toString(), nome);
    }
    // The editor opened anew; `intanto` runs while it is open, before the name is typed.
    void scriviNelDocumento(const QString &nome, const std::function<void()> &intanto = {})
    {
        const Editore &e = GetParam();
        apriDalMenu(e.via, [&](QWidget *form) {
            auto *parte = form->findChild<plat::DBLookupCombo *>(QStringLiteral("DBCliente"));
            ASSERT_NE(parte, nullptr);
            if (e.numero)
                type(form->findChild<QLineEdit *>(QStringLiteral("numfat")), QLatin1String(e.numero));
            if (intanto)
                intanto();
            QApplication::setActiveWindow(FMain);
            parte->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            const int intervallo = QApplication::keyboardInputInterval();
            QApplication::setKeyboardInputInterval(1); // each pause longer than a search's
            for (const QChar c : nome) {
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
                QCoreApplication::processEvents();
            }
            QApplication::setKeyboardInputInterval(intervallo);
            EXPECT_EQ(parte->currentText(), nome);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            premi(form, e.salva);
            QCoreApplication::processEvents();
            EXPECT_FALSE(form->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        });
    }
    // The one document stored names `nome` and its code.
    void salvatoPer(const QString &nome)
    {
        const Editore &e = GetParam();
        const QJsonArray documenti = readDbf(dbf(e.testata));
        ASSERT_EQ(documenti.size(), 1);
        const QJsonObject d = documenti[0].toObject();
        const QJsonObject parte = altro::rigaLetta(dbf(anagrafica()), "NOME", nome);
        EXPECT_EQ(d[e.fornitore ? "FORNITORE" : "CLIENTE"].toString(), nome);
        EXPECT_EQ(d[e.fornitore ? "NUMFOR" : "NUMCLI"].toVariant().toString().trimmed().toDouble(),
                  parte[QStringLiteral("CODICE")].toVariant().toString().toDouble());
    }
    QString nuovoNome() const { return GetParam().fornitore ? QStringLiteral("FABBRI SRL") : QStringLiteral("BIANCHI ANNA"); }
};

TEST_P(AnagraficaNuova, APartyAddedThroughItsCardIsFoundByTyping)
{
    editoreFattoUnaVolta();
    nuovaScheda(nuovoNome());
    scriviNelDocumento(nuovoNome());
    salvatoPer(nuovoNome());
}

TEST_P(AnagraficaNuova, APartyAnotherProgramAddsIsFoundByTyping)
{
    editoreFattoUnaVolta();
    const QString nome = nuovoNome();
    scriviNelDocumento(nome, [&] {
        altro::aggiungiRiga(dbf(anagrafica()), 0, {QStringLiteral("CODICE=7"), QStringLiteral("NOME=") + nome});
        // The owner is told at the first read that finds it.
        dialogs.expectError(QLatin1String(anagrafica()) + QStringLiteral(".DBF è stato cambiato da un altro programma"));
    });
    EXPECT_EQ(dialogs.pending(), 0);
    salvatoPer(nome);
}

// The shop's first customer, added through the invoice's own "Clienti" button while the invoice is
// open ("Nuovo", the name, "Salva", then "Uscita" without choosing): typing its name in capitals,
// Shift held for each letter, finds it at once.
class PrimoCliente : public ProgrammaAlleNove {};

TEST_F(PrimoCliente, AddedFromTheInvoiceIsFoundByTypingAtOnce)
{
    const QString nome = QStringLiteral("FERRAMENTA ROSSI");
    apriDalMenu({"pv", "b11"}, [&](QWidget *form) {
        auto *parte = form->findChild<plat::DBLookupCombo *>(QStringLiteral("DBCliente"));
        auto *archivio = form->findChild<QAbstractButton *>(QStringLiteral("bclienti"));
        ASSERT_NE(parte, nullptr);
        ASSERT_NE(archivio, nullptr);
        conDialogo(
            [&](QWidget *elenco) {
                conDialogo(
                    [&](QWidget *scheda) {
                        auto *campo = scheda->findChild<QLineEdit *>(QStringLiteral("DbNome"));
                        ASSERT_NE(campo, nullptr);
                        campo->setFocus(Qt::TabFocusReason);
                        QCoreApplication::processEvents();
                        QTest::keyClicks(campo, nome);
                        auto *salva = scheda->findChild<QAbstractButton *>(QStringLiteral("BSalva"));
                        ASSERT_NE(salva, nullptr);
                        QTest::mouseClick(salva, Qt::LeftButton);
                    },
                    [&] { QTest::mouseClick(elenco->findChild<QAbstractButton *>(QStringLiteral("RxSpeedButton5")), Qt::LeftButton); });
                QCoreApplication::processEvents();
                QTest::mouseClick(elenco->findChild<QAbstractButton *>(QStringLiteral("RxSpeedButton4")), Qt::LeftButton);
            },
            [&] { QTest::mouseClick(archivio, Qt::LeftButton); });
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(FMain);
        parte->setFocus(Qt::ShortcutFocusReason);
        QCoreApplication::processEvents();
        const int intervallo = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(1);
        // As a keyboard types capitals: Shift goes down before each letter and up after it.
        for (const QChar c : QStringLiteral("FERR")) {
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Shift);
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1(), Qt::ShiftModifier);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift, Qt::ShiftModifier);
            QCoreApplication::processEvents();
        }
        QApplication::setKeyboardInputInterval(intervallo);
        EXPECT_EQ(parte->currentText(), nome);
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, AnagraficaNuova, ::testing::ValuesIn(kEditori),
                         [](const ::testing::TestParamInfo<Editore> &i) { return std::string(i.param.nome); });

} // namespace anagraficanuova
