#pragma once

// A save that writes a table again (a work list filled anew), run here on a copy of a program
// folder and then in children each ended at one of its write steps: the next start finds the
// folder wholly as before or wholly as after, and the table's rows wholly the old ones or the new.
//
//     riscrittaAdOgniPasso(programma, {QStringLiteral("TABLE5"), {...columns...}},
//                          [](db::Database &base) { ...the save... }, QStringLiteral("MioFiglio.Run"),
//                          [](const QStringList &prima, const QStringList &dopo) { ...what they hold... });
// with the child test as PassiUccisi.h says.

#include "PassiUccisi.h"

#include <gtest/gtest.h>

#include <functional>

// The table written again and the columns its rows are read by, joined by '|'.
struct TabellaRiscritta {
    QString tabella;
    QStringList colonne;

    // Its rows as the next start in the program folder `programma` reads them.
    QStringList righe(const QString &programma) const
    {
        db::Database base(programma + QStringLiteral("DATI"));
        return righe(base);
    }
    // Its rows as `base` reads them: what the program holds of it.
    QStringList righe(db::Database &base) const
    {
        db::Table t(&base, tabella);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList celle;
            for (const QString &c : colonne)
                celle << t.fieldByName(c).asString();
            out << celle.join(QLatin1Char('|'));
        }
        return out;
    }
};

// `salva` run here on a copy of `programma`, then again in a child of `figlio` per write step,
// ended there. `attese` looks at the table's rows before and after the save run here, before any
// child starts (a fatal failure there ends the test); the rows must change and the save take two
// steps at least. Each child's folder is then as interoPrimaODopo asks, and its rows the old ones
// or the new ones with it.
inline void
riscrittaAdOgniPasso(const QString &programma, const TabellaRiscritta &tabella,
                     const std::function<void(db::Database &)> &salva, const QString &figlio,
                     const std::function<void(const QStringList &prima, const QStringList &dopo)> &attese)
{
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = tabella.righe(programma);
    const Misura m = misuraSalvataggio(programma, salva);
    const QStringList righeDopo = tabella.righe(m.cartella());
    attese(righePrima, righeDopo);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_NE(righeDopo, righePrima);
    ASSERT_GE(m.passi, 2);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, figlio), m.passi, prima, m.dopo,
                     [&](const QString &cartella, bool salvato) {
                         EXPECT_EQ(tabella.righe(cartella), salvato ? righeDopo : righePrima);
                     });
}
