// The cards and small entry screens reached from the main window, left with typed work that their
// "Salva" does not take yet (a new customer with only a phone number, an article with only its
// shelf): Esc and the window's close box each ask "Salvare i cambiamenti?" with Cancel the
// default. Cancel stays with what was typed; Yes shows the save's own refusal and stays; No leaves
// with nothing stored (read back with dbfread). The screens whose "Salva" is always usable ask on
// the close box as on Esc.
#include "FormInput.h"
#include "ProgrammaFixture.h"
#include "platform/Clock.h"
#include "platform/DBImage.h"
#include "platform/Tasti.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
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
                                     // ("*": a modal screen, as each card is)
    const char *campo;               // the field typed into
    QString digitato;                // what is typed there
    QString rifiuto;                 // what its "Salva" says of it (empty: it saves)
    const char *tabella;             // where a save would store it (null: nothing to count)
};

class UscitaSchede : public ProgrammaAlleNove {
  protected:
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
        {"FCliente", {"pa", "b12", "*RxSpeedButton5"}, "dbtelefono", "055 998877",
         "Devi inserire la Ragione Sociale!", "CLIENTI"},
        {"FFornitore", {"pa", "b13", "*RxSpeedButton5"}, "dbtelefono", "055 998877",
         "Devi inserire la Ragione Sociale!", "FORNITOR"},
        {"FAgente", {"pa", "b14", "*RxSpeedButton5"}, "DBZona1", "NORD",
         "Devi inserire il Nome dell'agente!", "AGENTI"},
        {"Fcartella", {"pa", "b11", "*BNuovo"}, "UBICAZIONE", "A3", "Devi inserire la Descrizione!",
         "ARTICOLI"},
        {"FAcconto", {"pa", "b12", "*bacconti", "*SpeedButton2"}, "EAcconto", "50",
         "Devi inserire la Descrizione!", "ACCONTI"},
        {"FInOut", {"pp", "*RxSpeedButton2", "*SpeedButton3"}, "EImporto", "75,50",
         "Devi inserire l'Operazione!", "BANK1"},
        {"FGestPag1", {"pa", "b12", "BArcRiba", "*bpagam"}, "n1", "ASSEGNO", {}, nullptr},
        {"FConfig", {"*pconf"}, "DBRAGIONE", "FERRAMENTA", {}, nullptr},
    };
    for (const SchedaDaLasciare &s : schermi) {
        for (const Via via : {Via::Esc, Via::Chiusura}) {
            SCOPED_TRACE(std::string(s.nome) + ", " + nomeVia(via));
            const int righePrima = s.tabella ? righe(s.tabella) : 0;
            bool aperta = false;
            apriDalMenu(s.via, [&](QWidget *scheda) {
                const ChiudiDialogo chiudi(scheda);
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

// A picture is work too: the article card's photo ("Foto" → "Scegli...") and CONFIGURAZIONE's logo
// ("Sfoglia..."), chosen and shown, then Esc: "Salvare i cambiamenti?" with Cancel the default;
// Cancel stays with the picture, No leaves with nothing stored (read back by dbfread). Opened and
// left with nothing chosen, the card asks nothing.
TEST_F(UscitaSchede, APictureChosenIsWorkTheExitAsksAbout)
{
    riga(QStringLiteral("ARTICOLI"), {{"CODICE", "1"}, {"NUMREG", "1"}, {"DESCRIZION", "MARTELLO"}, {"IVA", "22"}});
    QImage immagine(16, 12, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    const QString file = dir.file(QStringLiteral("foto.bmp"));
    ASSERT_TRUE(immagine.save(file, "BMP"));
    struct Figura {
        const char *nome;
        std::vector<const char *> via;
        const char *scegli;   // the button that chooses the picture
        const char *immagine; // the control that shows it
        const char *tabella, *colonna;
    };
    const Figura figure[] = {
        {"Fcartella", {"pa", "b11", "*BModifica"}, "BScegli", "FOTO", "ARTICOLI", "FOTO"},
        {"FConfig", {"*pconf"}, "BSfogliaLogo", "DBFoto", "CONFIG", "LOGO"},
    };
    for (const Figura &f : figure) {
        SCOPED_TRACE(f.nome);
        bool aperta = false;
        const size_t detti = dialogs.shown().size();
        // Opened and left with nothing done: no question.
        apriDalMenu(f.via, [&](QWidget *scheda) {
            const ChiudiDialogo chiudi(scheda);
            ASSERT_EQ(scheda->objectName(), QLatin1String(f.nome));
            scheda->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
            esc(scheda);
            EXPECT_FALSE(scheda->isVisible()) << "left unchanged, it stayed";
            EXPECT_EQ(dialogs.shown().size(), detti) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        });
        apriDalMenu(f.via, [&](QWidget *scheda) {
            const ChiudiDialogo chiudi(scheda);
            aperta = true;
            scheda->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
            auto *scegli = scheda->findChild<QAbstractButton *>(QLatin1String(f.scegli));
            ASSERT_NE(scegli, nullptr);
            // The page that holds the button, as the owner brings it up.
            for (QWidget *w = scegli; w && w != scheda; w = w->parentWidget())
                if (auto *schede = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                                   : nullptr))
                    if (schede->indexOf(w) >= 0)
                        schede->setCurrentWidget(w);
            QCoreApplication::processEvents();
            ASSERT_TRUE(scegli->isVisible());
            dialogs.expectOpenFile(file);
            QTest::mouseClick(scegli, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogs.pending(), 0);
            auto *mostrata = scheda->findChild<plat::DBImage *>(QLatin1String(f.immagine));
            ASSERT_NE(mostrata, nullptr);
            ASSERT_FALSE(mostrata->picture().isNull()) << "the picture is not shown";

            SchedaDaLasciare s{f.nome, f.via, "", {}, {}, f.tabella};
            lascia(scheda, s, Via::Esc, plat::Answer::Cancel);
            ASSERT_TRUE(scheda->isVisible()) << "Cancel left the card";
            EXPECT_FALSE(mostrata->picture().isNull());
            lascia(scheda, s, Via::Esc, plat::Answer::No);
            EXPECT_FALSE(scheda->isVisible()) << "No kept the card";
        });
        EXPECT_TRUE(aperta);
        const QJsonArray righe = readDbf(dir.dati() + QLatin1Char('/') + f.tabella + ".DBF");
        ASSERT_EQ(righe.size(), 1);
        EXPECT_TRUE(righe[0].toObject()[QLatin1String(f.colonna)].toString().isEmpty())
            << "a picture stored after No";
        dialogs.clear();
    }
}

} // namespace uscitaschede
