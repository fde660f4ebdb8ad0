// The keys of the editors whose lines are scanned, as the owner types them: a name typed in the
// party's list stays there, Tab from the header starts the next scan on a row of its own, a figure
// the line table cannot hold is told in the owner's words, Alt+Down in the description list opens
// its choices.

#include "SchermoSalvatoFixture.h"

#include "platform/ScriptedDialogs.h"

namespace {

using schermo::Caso;
using schermo::Stato;

class TastiRighe : public schermo::SchermoSalvatoTest {
  protected:
    // One article scanned on the first row: the barcode entry waits on the second.
    void unaRiga()
    {
        clic(0, cBarcode());
        QTest::keyClicks(fuoco(), QStringLiteral("8001234567890"));
        invio();
        ASSERT_EQ(righeNelleCelle().size(), 1);
    }
    // The control before the grid in the Tab order, on the screen.
    QWidget *primaDellaGriglia()
    {
        plat::DBGrid *g = griglia();
        for (QWidget *w = g->previousInFocusChain(); w && w != g; w = w->previousInFocusChain())
            if (form->isAncestorOf(w) && !g->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy())
                return w;
        return nullptr;
    }
    void aggiungiAnagrafiche()
    {
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"));
        c.open();
        for (const auto &[codice, nome] : {std::pair{6, "BARBIERI LUIGI"}, std::pair{7, "BIANCHI ANNA"}}) {
            c.append();
            c["CODICE"].setInteger(codice);
            c["NOME"].setString(QLatin1String(nome));
            c["LISTINO"].setInteger(2); // another list: the till's grid is coloured again
            c.post();
        }
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(12);
        f["NOME"].setString(QStringLiteral("FABBRI SRL"));
        f.post();
    }
};

// The editors whose lines are scanned.
std::vector<Caso> casiScansione(bool conParte)
{
    std::vector<Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e) {
        const schermo::Editore &ed = schermo::editore(e);
        if ((ed.righe == schermo::Righe::Overlay || ed.righe == schermo::Righe::Cassa) &&
            !(conParte && QLatin1String(ed.nome) == QLatin1String("Banco")))
            out.push_back({e, Stato::Chiusa, schermo::Uscita::Esci});
    }
    return out;
}

std::string nomeScansione(const ::testing::TestParamInfo<Caso> &i)
{
    return schermo::editore(i.param.editore).nome;
}

class NomeDigitato : public TastiRighe {};
class TabNellaGriglia : public TastiRighe {};
class AltGiuNellElenco : public TastiRighe {};

} // namespace

// The party's name typed in its list, a letter at a time as the owner types it: the list follows
// the letters typed so far and keeps the focus; nothing goes into the barcode entry.
TEST_P(NomeDigitato, TheFocusStaysInThePartysList)
{
    aggiungiAnagrafiche();
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    const bool acquisto = QString::fromLatin1(e.testata) == QLatin1String("ACQUISTI") ||
                          QString::fromLatin1(e.testata) == QLatin1String("BOLLEACQ") ||
                          QString::fromLatin1(e.testata) == QLatin1String("ORDINI");
    const QString nome = acquisto ? QStringLiteral("FERRAMENTA NORD") : QStringLiteral("BIANCHI ANNA");
    const QString digitato = acquisto ? QStringLiteral("FER") : QStringLiteral("BIANCHI");
    auto *parte = figlio<QComboBox>(form, "DBCliente");
    auto *barcode = figlio<QLineEdit>(form, "LookUpCodice");
    parte->setFocus();
    QCoreApplication::processEvents();
    for (const QChar c : digitato) {
        QTest::keyClicks(fuoco(), QString(c));
        QCoreApplication::processEvents();
        ASSERT_EQ(fuoco(), parte) << "after \"" << QString(c).toStdString() << "\"";
    }
    EXPECT_EQ(parte->currentText(), nome);
    EXPECT_TRUE(barcode->text().isEmpty()) << barcode->text().toStdString();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, NomeDigitato, ::testing::ValuesIn(casiScansione(true)), nomeScansione);

// The grid's cell left on the VAT of the first line, the focus moved to the header, Tab back into
// the grid: the barcode entry of the first empty row takes the next scan, which makes a line of
// its own. A barcode typed into the VAT cell is told in the owner's words, the VAT kept.
TEST_P(TabNellaGriglia, TabStartsAtTheBarcodeOfTheFirstEmptyRow)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    unaRiga();
    const int colonnaIva = cIva() >= 0 ? cIva() : cSconto();
    const QString iva = griglia()->cellText(0, colonnaIva);

    // A barcode read into the VAT cell: the owner's message, never the engine's.
    clic(0, colonnaIva);
    QTest::keyClicks(fuoco(), QStringLiteral("8")); // the first key opens the cell's editor
    QTest::keyClicks(fuoco(), QStringLiteral("000000100016"));
    dialogs.expectError(QStringLiteral("della riga 1 (VITE 10 MM) è 8.000.000.100.016 %, ma "));
    invio();
    EXPECT_EQ(dialogs.pending(), 0);
    for (const QString &t : dialogs.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("Tabella"))) << t.toStdString();
    EXPECT_EQ(griglia()->cellText(0, colonnaIva), iva);

    clic(0, colonnaIva);
    QWidget *testa = primaDellaGriglia();
    ASSERT_NE(testa, nullptr);
    testa->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(testa, Qt::Key_Tab);
    QCoreApplication::processEvents();
    auto *barcode = figlio<QLineEdit>(form, "LookUpCodice");
    ASSERT_TRUE(barcode->isVisible());
    EXPECT_EQ(fuoco(), barcode);
    EXPECT_EQ(griglia()->currentIndex().row(), 1);
    EXPECT_EQ(griglia()->currentIndex().column(), cBarcode());
    QTest::keyClicks(fuoco(), QStringLiteral("8009999999990"));
    invio();
    const QList<schermo::RigaMostrata> righe = righeNelleCelle();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].descrizione, QStringLiteral("VITE 10 MM"));
    EXPECT_EQ(righe[1].descrizione, QStringLiteral("DADO 5 MM"));
    EXPECT_EQ(griglia()->cellText(0, colonnaIva), iva);
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, TabNellaGriglia, ::testing::ValuesIn(casiScansione(false)),
                         nomeScansione);

// "C" typed in the description list of the second row (the list completes it to COLLA VINILICA),
// Alt+Down: the list of matches opens and no line is added; Down and Enter in it pick the next
// article, DADO 5 MM, for the row.
TEST_P(AltGiuNellElenco, AltDownOpensTheListAndTheKeysPickFromIt)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    unaRiga();
    clic(1, cDescrizione());
    auto *elenco = qobject_cast<QComboBox *>(fuoco());
    ASSERT_NE(elenco, nullptr);
    QTest::keyClicks(elenco, QStringLiteral("C"));
    ASSERT_EQ(elenco->currentText(), QStringLiteral("COLLA VINILICA"));
    QTest::keyClick(fuoco(), Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    QWidget *lista = QApplication::activePopupWidget();
    ASSERT_NE(lista, nullptr) << "the list did not open";
    EXPECT_EQ(righeNelleCelle().size(), 1) << "a line was added";
    QTest::keyClick(elenco->view(), Qt::Key_Down);
    QTest::keyClick(elenco->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const QList<schermo::RigaMostrata> righe = righeNelleCelle();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].descrizione, QStringLiteral("DADO 5 MM"));
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, AltGiuNellElenco, ::testing::ValuesIn(casiScansione(false)),
                         nomeScansione);
