// The cards and small entry screens reached from the main window, left with typed work that their
// "Salva" does not take yet (a new customer with only a phone number, an article with only its
// shelf): Esc and the window's close box each ask "Salvare i cambiamenti?" with Cancel the
// default. Cancel stays with what was typed; Yes shows the save's own refusal and stays; No leaves
// with nothing stored (read back with dbfread). The screens whose "Salva" is always usable ask on
// the close box as on Esc.
#include "FormInput.h"
#include "ProgrammaFixture.h"
#include "platform/Clock.h"
#include "platform/Tasti.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <functional>
#include <vector>

namespace uscitaschede {

// How the owner leaves a screen.
enum class Via { Esc, Chiusura };

const char *nomeVia(Via v)
{
    switch (v) {
    case Via::Esc:
        return "Esc";
    default:
        return "la chiusura della finestra";
    }
}

struct SchedaDaLasciare {
    const char *nome;                // objectName of the card
    std::vector<const char *> via;   // the buttons pressed from the main window, the last opens it
    const char *campo;               // the field typed into
    QString digitato;                // what is typed there
    QString rifiuto;                 // what its "Salva" says of it (empty: it saves)
    const char *tabella;             // where a save would store it (null: nothing to count)
};

// A modal screen the test leaves open is closed when the step ends.
struct Chiudi {
    QWidget *dialogo;
    explicit Chiudi(QWidget *d) : dialogo(d) {}
    ~Chiudi()
    {
        if (dialogo->isVisible())
            static_cast<QDialog *>(dialogo)->done(QDialog::Rejected);
    }
};

class UscitaSchede : public ProgrammaFixture {
  protected:
    void SetUp() override
    {
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        ProgrammaFixture::SetUp();
    }
    void TearDown() override
    {
        ProgrammaFixture::TearDown();
        plat::Clock::clearFixed();
    }
    // A customer to open the down payments and the instalments of, with an invoice in two rates.
    void prima() override
    {
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}, {"LISTINO", "1"}});
        riga(QStringLiteral("VENDITE"), {{"NUMREG", "1"},
                                         {"NUMFAT", "1"},
                                         {"TIPO", "F"},
                                         {"NUMCLI", "1"},
                                         {"CLIENTE", "ROSSI MARIO"},
                                         {"DATAFAT", "10/02/2026"},
                                         {"MYDATA", "20260210"},
                                         {"PAGAMENTO", "Rimessa Diretta"},
                                         {"TOTALE", "200"},
                                         {"LRATA1", "T"},
                                         {"PRATA1", "100"},
                                         {"DRATA1", "10/03/2026"},
                                         {"LRATA2", "T"},
                                         {"PRATA2", "100"},
                                         {"DRATA2", "10/04/2026"}});
    }

    // The screen in front: a dialog, else the one on top of the work panel, else the main window.
    static QWidget *davanti()
    {
        if (QWidget *m = QApplication::activeModalWidget())
            return m;
        if (QWidget *c = plat::SchermoInCima(FMain->pm))
            return c;
        return FMain;
    }
    // The card in front, as the owner has it: its window active, keys going to its focus.
    static QWidget *fuocoDi(QWidget *scheda)
    {
        if (QApplication::activeWindow() != scheda) {
            scheda->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(scheda));
        }
        QWidget *f = scheda->focusWidget();
        return f ? f : scheda;
    }
    static void esc(QWidget *scheda)
    {
        QTest::keyClick(fuocoDi(scheda), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // Rows of a table as dbfread reads them.
    int righe(const char *tabella) { return int(readDbf(dir.dati() + QLatin1Char('/') + tabella + ".DBF").size()); }

    // Opens `s` from the main window and runs `fai` on it. A button of the way marked "*" opens a
    // modal screen: the rest of the way is walked from inside its loop, and it is closed after.
    void apri(const SchedaDaLasciare &s, const std::function<void(QWidget *)> &fai)
    {
        FMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain));
        while (plat::SchermoInCima(FMain->pm)) // from the main menu each time
            plat::EscSchermo(plat::SchermoInCima(FMain->pm));
        std::function<void(size_t)> passo = [&](size_t i) {
            QString nome = QLatin1String(s.via[i]);
            const bool modale = nome.startsWith(QLatin1Char('*'));
            if (modale)
                nome.remove(0, 1);
            auto *b = davanti()->findChild<QAbstractButton *>(nome);
            ASSERT_NE(b, nullptr) << s.via[i];
            ASSERT_TRUE(b->isVisible()) << s.via[i];
            const auto premi = [b] { QTest::mouseClick(b, Qt::LeftButton); };
            if (i + 1 == s.via.size()) {
                conDialogo(fai, premi);
            } else if (modale) {
                conDialogo(
                    [&](QWidget *m) {
                        const Chiudi chiudi(m);
                        passo(i + 1);
                    },
                    premi);
            } else {
                premi();
                QCoreApplication::processEvents();
                passo(i + 1);
            }
        };
        passo(0);
    }

    // Leaves `scheda` the way `via` says.
    static void vai(QWidget *scheda, Via via)
    {
        switch (via) {
        case Via::Esc:
            esc(scheda);
            break;
        case Via::Chiusura:
            scheda->close();
            QCoreApplication::processEvents();
            break;
        }
    }
    // The same, the question answered `risposta`.
    void lascia(QWidget *scheda, const SchedaDaLasciare &s, Via via, plat::Answer risposta)
    {
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), risposta);
        const size_t prima = dialogs.shown().size();
        vai(scheda, via);
        EXPECT_EQ(dialogs.pending(), 0) << s.nome << ": " << nomeVia(via) << " lascia senza chiedere";
        if (dialogs.shown().size() > prima) {
            EXPECT_EQ(dialogs.shown()[prima].predefinita, plat::Answer::Cancel)
                << s.nome << ": the way back is not the default";
        }
        dialogs.clear();
    }
};

TEST_F(UscitaSchede, EscAndTheCloseBoxAskBeforeDroppingTypedWork)
{
    const SchedaDaLasciare schermi[] = {
        {"FCliente", {"pa", "b12", "RxSpeedButton5"}, "dbtelefono", "055 998877",
         "Devi inserire la Ragione Sociale!", "CLIENTI"},
        {"FFornitore", {"pa", "b13", "RxSpeedButton5"}, "dbtelefono", "055 998877",
         "Devi inserire la Ragione Sociale!", "FORNITOR"},
        {"FAgente", {"pa", "b14", "RxSpeedButton5"}, "DBZona1", "NORD",
         "Devi inserire il Nome dell'agente!", "AGENTI"},
        {"Fcartella", {"pa", "b11", "BNuovo"}, "UBICAZIONE", "A3", "Devi inserire la Descrizione!",
         "ARTICOLI"},
        {"FAcconto", {"pa", "b12", "*bacconti", "SpeedButton2"}, "EAcconto", "50",
         "Devi inserire la Descrizione!", "ACCONTI"},
        {"FInOut", {"pp", "*RxSpeedButton2", "SpeedButton3"}, "EImporto", "75,50",
         "Devi inserire l'Operazione!", "BANK1"},
        {"FGestPag1", {"pa", "b12", "BArcRiba", "bpagam"}, "n1", "ASSEGNO", {}, nullptr},
        {"FConfig", {"pconf"}, "DBRAGIONE", "FERRAMENTA", {}, nullptr},
    };
    for (const SchedaDaLasciare &s : schermi) {
        for (const Via via : {Via::Esc, Via::Chiusura}) {
            SCOPED_TRACE(std::string(s.nome) + ", " + nomeVia(via));
            const int righePrima = s.tabella ? righe(s.tabella) : 0;
            bool aperta = false;
            apri(s, [&](QWidget *scheda) {
                const Chiudi chiudi(scheda);
                aperta = true;
                ASSERT_EQ(scheda->objectName(), QLatin1String(s.nome));
                scheda->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
                auto *campo = scheda->findChild<QLineEdit *>(QLatin1String(s.campo));
                ASSERT_NE(campo, nullptr);
                ASSERT_TRUE(campo->isVisible() && campo->isEnabled());
                if (QLatin1String(s.nome) == QLatin1String("FAcconto")) {
                    // Its description starts as "Contanti": the owner clears it first.
                    auto *descrizione = scheda->findChild<QLineEdit *>(QStringLiteral("ECommento"));
                    descrizione->setFocus();
                    QTest::keyClick(descrizione, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(descrizione, Qt::Key_Backspace);
                }
                campo->setFocus();
                QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(campo, s.digitato);
                const QString mostrato = campo->text();

                // Cancel: the card stays with what was typed.
                lascia(scheda, s, via, plat::Answer::Cancel);
                ASSERT_TRUE(scheda->isVisible()) << "Cancel left the card";
                EXPECT_EQ(campo->text(), mostrato);

                // Yes, with a "Salva" that cannot take it yet: its refusal, and the card stays.
                if (!s.rifiuto.isEmpty()) {
                    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                                   plat::Answer::Yes);
                    dialogs.expectError(s.rifiuto);
                    const size_t prima = dialogs.shown().size();
                    vai(scheda, via);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(dialogs.pending(), 0);
                    EXPECT_GE(dialogs.shown().size(), prima + 2);
                    dialogs.clear();
                    ASSERT_TRUE(scheda->isVisible()) << "Yes lost the card";
                    // The refusal moved the focus: an amount now reads with its decimals.
                    const QLocale it(QLocale::Italian);
                    EXPECT_TRUE(campo->text() == mostrato || it.toDouble(campo->text()) == it.toDouble(mostrato))
                        << campo->text().toStdString();
                }

                // No: the card goes, nothing stored.
                lascia(scheda, s, via, plat::Answer::No);
                EXPECT_FALSE(scheda->isVisible()) << "No kept the card";
            });
            EXPECT_TRUE(aperta);
            if (s.tabella) {
                EXPECT_EQ(righe(s.tabella), righePrima);
            }
        }
    }
}

} // namespace uscitaschede
