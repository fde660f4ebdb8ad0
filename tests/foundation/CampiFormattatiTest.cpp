// Every field that shows its figure formatted while it has no focus (the article card's purchase
// and sale prices, the down payment's amount), entered as the owner enters it: by Tab, by
// Shift+Tab and by the letter of its caption. All it held is chosen, so what is typed replaces it:
// one figure typed, the field left, "Salva", and the stored value (read back by dbfread) is the
// typed figure alone.
#include "FormInput.h"
#include "ProgrammaFixture.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <vector>

namespace campiformattati {

// How the owner moves into the field.
enum class Ingresso { Tab, MaiuscTab, Lettera };

const char *nomeIngresso(Ingresso i)
{
    switch (i) {
    case Ingresso::Tab:
        return "Tab";
    case Ingresso::MaiuscTab:
        return "Shift+Tab";
    default:
        return "la lettera";
    }
}

struct Campo {
    const char *scheda;            // the card's objectName
    std::vector<const char *> via; // from the main menu to the card ("*": modal)
    const char *campo;             // the field's objectName
    const char *tabella;           // where "Salva" stores it
    const char *colonna;           // and in which column
};

class CampiFormattati : public ProgrammaAlleNove {
  protected:
    // MARTELLO: cost 6,00 at a mark-up of 66,67 %, list 1 10,00; a customer with a down payment
    // of 50,00.
    void prima() override
    {
        riga(QStringLiteral("ARTICOLI"), {{"CODICE", "1"},
                                          {"NUMREG", "1"},
                                          {"CODEDUE", "MART"},
                                          {"BARCODE", "8001234567890"},
                                          {"DESCRIZION", "MARTELLO"},
                                          {"IVA", "22"},
                                          {"PREZZOACQ", "6"},
                                          {"RICARICO", "66.67"},
                                          {"RICARING", "50"},
                                          {"RICARTRE", "40"},
                                          {"PRZBASE1", "10"},
                                          {"PRZBASE2", "9"},
                                          {"PRZBASE3", "8.4"},
                                          {"PREZZO1", "10"},
                                          {"PREZZO2", "9"},
                                          {"PREZZO3", "8.4"}});
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}, {"LISTINO", "1"}});
        riga(QStringLiteral("ACCONTI"), {{"NUMREG", "1"},
                                         {"NUMCLI", "1"},
                                         {"CLIENTE", "ROSSI MARIO"},
                                         {"COMMENTO", "Contanti"},
                                         {"DATA", "01/03/2026"},
                                         {"MYDATA", "20260301"},
                                         {"ACCONTO", "50"},
                                         {"ISCLIENTE", "T"}});
    }
    double salvato(const Campo &c)
    {
        const QJsonArray righe = readDbf(dir.dati() + QLatin1Char('/') + c.tabella + ".DBF");
        EXPECT_EQ(righe.size(), 1) << c.tabella;
        return righe.isEmpty() ? -1 : righe.first().toObject()[QLatin1String(c.colonna)].toDouble();
    }
    // The control before (`avanti`) or after `campo` in the tab order that takes the focus.
    static QWidget *vicino(QWidget *campo, bool avanti)
    {
        QWidget *w = campo;
        do
            w = avanti ? w->previousInFocusChain() : w->nextInFocusChain();
        while (w != campo && !(w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)));
        return w;
    }
    // The letter of the caption standing before `campo`; null when it has none.
    static QChar lettera(QWidget *scheda, QWidget *campo)
    {
        for (const QLabel *l : scheda->findChildren<QLabel *>())
            if (l->buddy() == campo && l->isVisible())
                return plat::Acceleratore(l->text());
        return {};
    }
    // Moves into `campo` as `i` says; false when the way does not reach it.
    static bool entra(QWidget *scheda, QWidget *campo, Ingresso i)
    {
        switch (i) {
        case Ingresso::Tab:
        case Ingresso::MaiuscTab: {
            QWidget *da = vicino(campo, i == Ingresso::Tab);
            da->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            QTest::keyClick(da, Qt::Key_Tab, i == Ingresso::Tab ? Qt::NoModifier : Qt::ShiftModifier);
            break;
        }
        case Ingresso::Lettera: {
            const QChar l = lettera(scheda, campo);
            EXPECT_FALSE(l.isNull()) << "no letter for " << campo->objectName().toStdString();
            if (l.isNull())
                return false;
            // From the field the card put the focus in, or another one, the card's window active.
            QApplication::setActiveWindow(scheda);
            QWidget *da = scheda->focusWidget();
            if (!da || da == campo) {
                vicino(campo, true)->setFocus(Qt::MouseFocusReason);
                da = scheda->focusWidget();
            }
            const char32_t c = l.toUpper().unicode();
            const int tasto = c >= 'A' && c <= 'Z' ? Qt::Key_A + int(c - 'A') : Qt::Key_0 + int(c - '0');
            QTest::keyClick(da ? da : scheda, Qt::Key(tasto), Qt::AltModifier);
            break;
        }
        }
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == campo;
    }
};

TEST_F(CampiFormattati, WhatIsTypedReplacesAllTheFieldHeld)
{
    const std::vector<const char *> articolo = {"pa", "b11", "*BModifica"};
    const Campo campi[] = {
        {"Fcartella", articolo, "PREZZOACQ", "ARTICOLI", "PREZZOACQ"},
        {"Fcartella", articolo, "PRZBASE1", "ARTICOLI", "PRZBASE1"},
        {"Fcartella", articolo, "PRZBASE2", "ARTICOLI", "PRZBASE2"},
        {"Fcartella", articolo, "PRZBASE3", "ARTICOLI", "PRZBASE3"},
        {"FAcconto", {"pa", "b12", "*bacconti", "*SpeedButton6"}, "EAcconto", "ACCONTI", "ACCONTO"},
    };
    int figura = 7;
    for (const Campo &c : campi) {
        for (const Ingresso i : {Ingresso::Tab, Ingresso::MaiuscTab, Ingresso::Lettera}) {
            SCOPED_TRACE(std::string(c.campo) + " by " + nomeIngresso(i));
            const QString digitato = QString::number(figura++);
            bool aperta = false;
            apriDalMenu(c.via, [&](QWidget *scheda) {
                const ChiudiDialogo chiudi(scheda);
                aperta = true;
                ASSERT_EQ(scheda->objectName(), QLatin1String(c.scheda));
                scheda->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
                auto *campo = scheda->findChild<plat::DBEdit *>(QLatin1String(c.campo));
                ASSERT_NE(campo, nullptr);
                const QString prima = campo->text();
                ASSERT_FALSE(prima.isEmpty());
                ASSERT_TRUE(entra(scheda, campo, i)) << "the focus is on "
                                                     << QApplication::focusWidget()->objectName().toStdString();
                EXPECT_EQ(campo->selectedText(), campo->text()) << "shown: " << campo->text().toStdString();
                QTest::keyClicks(campo, digitato);
                EXPECT_EQ(campo->text(), digitato);
                QTest::keyClick(campo, Qt::Key_Tab);
                QCoreApplication::processEvents();
                QTest::mouseClick(scheda->findChild<QAbstractButton *>(QStringLiteral("BSalva")), Qt::LeftButton);
                QCoreApplication::processEvents();
                EXPECT_FALSE(scheda->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            });
            EXPECT_TRUE(aperta);
            EXPECT_DOUBLE_EQ(salvato(c), digitato.toDouble());
        }
    }
}

} // namespace campiformattati
