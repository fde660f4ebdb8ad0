// The line cells of every editor refuse a figure their column cannot hold or that means nothing
// there (a VAT rate over 99,99 or below 0, a discount outside 0 to 100), in the owner's words, at
// the cell and again at "Salva" when the figure still stands in the open cell: the cell keeps what
// it held, and what is stored (read back by dbfread) is what the screen then shows.

#include "SchermoSalvatoFixture.h"

#include "platform/ScriptedDialogs.h"

namespace limiticelle {

class LimitiCelle : public schermo::SchermoSalvatoTest {};

std::vector<schermo::Caso> casiLimiti()
{
    std::vector<schermo::Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e) {
        const schermo::Righe r = schermo::editore(e).righe;
        if (r == schermo::Righe::Overlay || r == schermo::Righe::Cassa || r == schermo::Righe::Voci)
            out.push_back({e, schermo::Stato::Chiusa, schermo::Uscita::Salva});
    }
    return out;
}

std::string nomeLimiti(const ::testing::TestParamInfo<schermo::Caso> &i)
{
    return schermo::editore(i.param.editore).nome;
}

TEST_P(LimitiCelle, AFigureTheColumnCannotHoldOrThatMeansNothingIsRefused)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    dueRighe(e.righe);
    ASSERT_FALSE(HasFatalFailure());
    const QList<schermo::RigaMostrata> righe = righeNelleCelle();
    ASSERT_EQ(righe.size(), 2);
    const QString riga1 = QStringLiteral("della riga 1 (%1) è ").arg(righe[0].descrizione);
    const int iva = cIva();
    const int sconto = cSconto();
    ASSERT_GE(sconto, 0);

    struct Cella {
        int colonna;
        const char *digitato;
        QString detto;
    };
    const QString aliquota = QStringLiteral(" %, ma un'aliquota IVA deve essere compresa tra 0 e 99,99 %.");
    const QString scontoFuori = QStringLiteral(" %, ma uno sconto deve essere compreso tra 0 e 100 %.");
    const Cella celle[] = {
        {iva, "99999", QStringLiteral("L'IVA ") + riga1 + QStringLiteral("99.999") + aliquota},
        {iva, "100", QStringLiteral("L'IVA ") + riga1 + QStringLiteral("100") + aliquota},
        {iva, "8000000100016", QStringLiteral("L'IVA ") + riga1 + QStringLiteral("8.000.000.100.016") + aliquota},
        {iva, "-5", QStringLiteral("L'IVA ") + riga1 + QStringLiteral("-5") + aliquota},
        {sconto, "150", QStringLiteral("Lo sconto ") + riga1 + QStringLiteral("150") + scontoFuori},
        {sconto, "-10", QStringLiteral("Lo sconto ") + riga1 + QStringLiteral("-10") + scontoFuori},
    };
    for (const Cella &c : celle) {
        if (c.colonna < 0)
            continue; // the till has no VAT column
        SCOPED_TRACE(c.digitato);
        const QString prima = griglia()->cellText(0, c.colonna);
        dialogs.expectError(c.detto);
        scriviCella(0, c.colonna, QLatin1String(c.digitato));
        EXPECT_EQ(dialogs.pending(), 0);
        dialogs.clear();
        EXPECT_EQ(griglia()->cellText(0, c.colonna), prima);
    }

    // "Salva" with the figure still in the open cell: refused with the cell's words, nothing stored.
    const int colonna = iva >= 0 ? iva : sconto;
    clic(0, colonna);
    QTest::keyClicks(griglia(), QStringLiteral("1"));
    QTest::keyClicks(fuoco(), iva >= 0 ? QStringLiteral("000") : QStringLiteral("50")); // 1000 or 150
    dialogs.expectError(iva >= 0 ? QStringLiteral("L'IVA ") + riga1 + QStringLiteral("1.000") + aliquota
                                 : QStringLiteral("Lo sconto ") + riga1 + QStringLiteral("150") + scontoFuori);
    QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    dialogs.clear();
    ASSERT_TRUE(form->isVisible()) << "stored with a figure the cell refused";
    EXPECT_TRUE(leggi(QLatin1String(e.testata)).isEmpty());

    // Saved again, it stores what the screen shows.
    const QList<schermo::RigaMostrata> mostrate = righeNelleCelle();
    QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    controllaSalvato(e, mostrate);
    for (const QJsonValue &v : leggi(QLatin1String(e.tabellaRighe))) {
        const QJsonObject r = v.toObject();
        EXPECT_DOUBLE_EQ(r["IVA"].toDouble(), 22) << r["DESCRIZION"].toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, LimitiCelle, ::testing::ValuesIn(casiLimiti()), nomeLimiti);

} // namespace limiticelle
