// The deferred invoice: notes gathered and linked, extra lines, modification, save faults.

#include "AltroProgramma.h"
#include "DifferitaFixture.h"
#include "TotaliSchermo.h"
#include "db/Journal.h"
#include "db/Query.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Iva.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "sales/deferred/FatturaDifferita.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class SempliceTest : public DifferitaFixture {
  protected:
    // A new invoice for ROSSI MARIO, its window active, on the page of its extra lines.
    void fatturaPerTasti()
    {
        apriFattura();
        QApplication::setActiveWindow(&pannello);
        scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
        semplice->ts->setCurrentWidget(semplice->pe);
    }
    // `testo` typed into column `colonna` of the first extra line and taken with Enter.
    // Typed into the first line's cell and, with `conferma`, confirmed by Enter (else left open).
    void voceDigitata(int colonna, const QString &testo, bool conferma = true)
    {
        semplice->gelementi->setFocus();
        semplice->gelementi->setCurrentIndex(semplice->gelementi->model()->index(0, colonna));
        QTest::keyClicks(semplice->gelementi, testo.left(1)); // opens the cell's editor
        QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
        if (conferma)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

QList<int> numeriBolle(db::Table &t)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t["NUMFAT"].asInteger();
    t.first();
    return out;
}

} // namespace

TEST_F(SempliceTest, GathersTheCustomersNotesLinksThemAndUnlinksARemovedOne)
{
    const int b1 = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
    const int b2 = bolla(QStringLiteral("ROSSI MARIO"), QString(),
                         {QStringLiteral("8009999999990"), QStringLiteral("8001234567890")});
    const int b3 =
        bolla(QStringLiteral("ROSSI MARIO"), QStringLiteral("B"), {QStringLiteral("8009999999990")});
    const int b4 = bolla(QStringLiteral("BIANCHI SRL"), QString(), {QStringLiteral("8001234567890")});

    apriFattura();
    EXPECT_EQ(semplice->lname->text(), QStringLiteral("FATTURA DIFFERITA"));
    EXPECT_FALSE(semplice->TArcFat.active()); // nothing listed before a customer is chosen
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    // Only the customer's notes of the invoice's suffix, not yet billed.
    EXPECT_EQ(numeriBolle(semplice->TArcFat), (QList<int>{1, 2}));
    semplice->b1->click();
    semplice->b1->click();
    semplice->b1->click(); // the cursor stays on the last note: nothing more
    EXPECT_EQ(numeriBolle(semplice->TBolle), (QList<int>{1, 2}));
    // The detail follows the note under the cursor: note 2's two lines.
    EXPECT_EQ(semplice->TArcFat["NUMFAT"].asInteger(), 2);
    EXPECT_EQ(semplice->TArcArt.recordCount(), 2);
    voce(QStringLiteral("TRASPORTO A DOMICILIO"), 1, 15, 22);
    voce(QStringLiteral("MONTAGGIO"), 2, 20, 22, 10);
    semplice->CalcoloFattura();
    // Goods: 10 + 2.5 + 10 at the base price list; extra lines 15 + 36.
    EXPECT_DOUBLE_EQ((*fatture)["IMPONIBILE"].asFloat(), 73.5);
    EXPECT_EQ(semplice->pparziale->text(), QStringLiteral("51,00"));
    semplice->bsalva->click();
    EXPECT_FALSE(semplice->isVisible());
    const int numReg = semplice->NumReg;
    ASSERT_GT(numReg, 0);

    const QJsonObject h = perNumReg(QStringLiteral("VENDITE"), numReg);
    EXPECT_EQ(h["TIPO"].toString(), QStringLiteral("S"));
    EXPECT_EQ(h["NUMFAT"].toInt(), 1);
    EXPECT_EQ(h["CLIENTE"].toString(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026100001.0);
    for (int b : {b1, b2}) {
        const QJsonObject n = perNumReg(QStringLiteral("BOLLE"), b);
        EXPECT_EQ(n["NRIFPERBOL"].toInt(), numReg);
        EXPECT_EQ(n["NUMDOC"].toString(), QStringLiteral("1"));
    }
    for (int b : {b3, b4}) {
        const QJsonObject n = perNumReg(QStringLiteral("BOLLE"), b);
        EXPECT_EQ(n["NRIFPERBOL"].toInt(), 0);
        EXPECT_EQ(n["NUMDOC"].toString(), QString());
    }
    QList<QJsonObject> voci;
    for (const QJsonValue &v : leggi(QStringLiteral("ARCART_S")))
        if (v.toObject()["NUMREG"].toInt() == numReg)
            voci << v.toObject();
    ASSERT_EQ(voci.size(), 2);
    EXPECT_EQ(voci[0]["DESCRIZION"].toString(), QStringLiteral("TRASPORTO A DOMICILIO"));
    EXPECT_DOUBLE_EQ(voci[0]["IMPORTO"].toDouble(), 15);
    EXPECT_DOUBLE_EQ(voci[1]["IMPORTO"].toDouble(), 36);
    EXPECT_DOUBLE_EQ(voci[1]["SCONTO"].toDouble(), 10);
    EXPECT_EQ(voci[1]["NUMCLI"].toString(), QStringLiteral("5"));

    // Modifying: the invoice's notes come back, the list shows unbilled notes of every suffix.
    apriFattura(0, numReg);
    EXPECT_EQ(numeriBolle(semplice->TBolle), (QList<int>{1, 2}));
    EXPECT_EQ(numeriBolle(semplice->TArcFat), (QList<int>{1})); // note 1 of suffix B
    EXPECT_EQ(semplice->TElementi.recordCount(), 50);
    EXPECT_EQ(semplice->TElementi["DESCRIZION"].asString(), QStringLiteral("TRASPORTO A DOMICILIO"));
    semplice->TBolle.first();
    semplice->b2->click(); // note 1 out
    semplice->bsalva->click();
    EXPECT_EQ(perNumReg(QStringLiteral("BOLLE"), b1)["NRIFPERBOL"].toInt(), 0);
    EXPECT_EQ(perNumReg(QStringLiteral("BOLLE"), b1)["NUMDOC"].toString(), QString());
    EXPECT_EQ(perNumReg(QStringLiteral("BOLLE"), b2)["NRIFPERBOL"].toInt(), numReg);
    EXPECT_EQ(perNumReg(QStringLiteral("BOLLE"), b4)["NRIFPERBOL"].toInt(), 0);
    // The removed note is offered again.
    apriFattura();
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(numeriBolle(semplice->TArcFat), (QList<int>{1}));
}

TEST_F(SempliceTest, ASuffixWithAQuoteIsComparedAsAValue)
{
    const QString suffisso = QStringLiteral("A'");
    bolla(QStringLiteral("ROSSI MARIO"), suffisso, {QStringLiteral("8001234567890")});
    bolla(QStringLiteral("ROSSI MARIO"), QStringLiteral("A"), {QStringLiteral("8001234567890")});
    bolla(QStringLiteral("ROSSI MARIO"), QStringLiteral("B' OR 'B"), {QStringLiteral("8001234567890")});
    db::Table t(&FDB->Database, QStringLiteral("BOLLE"));
    t.open();
    const auto conta = [&](const QString &s) {
        t.setFilter(FiltroBolleDaFatturare(5, s));
        return t.recordCount();
    };
    EXPECT_EQ(conta(suffisso), 1);
    EXPECT_EQ(conta(QStringLiteral("A")), 1);
    EXPECT_EQ(conta(QStringLiteral("B' OR 'B")), 1);
    EXPECT_EQ(conta(QStringLiteral("Z")), 0);
    t.setFilter(FiltroBolleDaFatturare(5, std::nullopt));
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(SempliceTest, ExtraLinesAfterBlankRowsAreKept)
{
    bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
    apriFattura();
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    semplice->b1->click();
    // A described row after six blank ones.
    db::Table &e = semplice->TElementi;
    e.first();
    e.moveBy(7);
    e.edit();
    e["DESCRIZION"].setString(QStringLiteral("VOCE IN FONDO"));
    e["QUANTITA"].setFloat(1);
    e["PREZZO"].setFloat(3);
    e.post();
    semplice->bsalva->click();
    const QJsonArray s = leggi(QStringLiteral("ARCART_S"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].toObject()["DESCRIZION"].toString(), QStringLiteral("VOCE IN FONDO"));
}

TEST_F(SempliceTest, NoCustomerOrNumberStopsTheSave)
{
    apriFattura();
    dialogs.expectError(QStringLiteral("Devi scegliere un cliente!"));
    semplice->bsalva->click();
    EXPECT_TRUE(semplice->isVisible());
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    semplice->numfat->setText(QString());
    dialogs.expectError(QStringLiteral("Devi inserire il Numero!"));
    semplice->bsalva->click();
    EXPECT_TRUE(semplice->isVisible());
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
}

// Every step of a save made to fail in turn: the notes' links and the invoice stay as they were,
// and the editor's pending row is still there to save again.
TEST_F(SempliceTest, AnInterruptedSaveLeavesLinksAndInvoiceConsistent)
{
    const int b1 = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
    const int b2 = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8009999999990")});
    const int b3 = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8009999999990")});
    // A stored invoice holding notes 1 and 2.
    apriFattura();
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    semplice->b1->click();
    semplice->b1->click();
    voce(QStringLiteral("VOCE"), 1, 5, 22);
    semplice->bsalva->click();
    const int numReg = semplice->NumReg;

    const auto stato = [&] {
        QStringList s;
        for (int b : {b1, b2, b3}) {
            const QJsonObject n = perNumReg(QStringLiteral("BOLLE"), b);
            s << QStringLiteral("%1:%2:%3").arg(b).arg(n["NRIFPERBOL"].toInt()).arg(n["NUMDOC"].toString());
        }
        s << QString::number(leggi(QStringLiteral("VENDITE")).size());
        s << QString::number(leggi(QStringLiteral("ARCART_S")).size());
        return s.join(QLatin1Char(' '));
    };
    // The modified invoice: note 1 out, note 3 in, one more extra line.
    const auto prepara = [&] {
        SalvataggioDifferita s;
        s.nuova = false;
        s.numReg = numReg;
        s.numeroTesto = QStringLiteral("1");
        s.bolle = {{2, b2, 0, QStringLiteral("02/03/2026")}, {3, b3, 0, QStringLiteral("02/03/2026")}};
        s.nomeCliente = QStringLiteral("ROSSI MARIO");
        for (const char *d : {"UNO", "DUE"})
            s.voci << QVariantMap{{QStringLiteral("DESCRIZION"), QLatin1String(d)}};
        return s;
    };
    const QString prima = stato();
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
    t.open();
    ASSERT_TRUE(t.findKey(numReg));
    t.edit();
    t["ANNOTAZ"].setString(QStringLiteral("CAMBIATA"));
    int passo = 1;
    for (;; ++passo) {
        db::faults::arm(passo, db::faults::Mode::Throw);
        bool fatto = false;
        try {
            SalvaFatturaDifferita(FDB->Database, t, prepara());
            fatto = true;
        } catch (const db::DbError &) {
        }
        db::faults::disarm();
        if (fatto)
            break;
        ASSERT_EQ(stato(), prima) << "step " << passo;
        // The pending edit is back for the next try.
        ASSERT_EQ(t.state(), db::Table::State::Edit) << "step " << passo;
        ASSERT_EQ(t["ANNOTAZ"].asString(), QStringLiteral("CAMBIATA")) << "step " << passo;
        ASSERT_LT(passo, 500);
    }
    EXPECT_GT(passo, 5);
    EXPECT_EQ(stato(), QStringLiteral("%1:0: %2:%4:1 %3:%4:1 1 2").arg(b1).arg(b2).arg(b3).arg(numReg));
    EXPECT_EQ(perNumReg(QStringLiteral("VENDITE"), numReg)["ANNOTAZ"].toString(), QStringLiteral("CAMBIATA"));
}

TEST_F(SempliceTest, ANewInvoiceInterruptedTakesNoNumberAndLinksNothing)
{
    const int b1 = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
    t.open();
    t.append();
    t["DATAFAT"].setString(QStringLiteral("10/03/2026"));
    t["NUMFAT"].setInteger(1);
    t["NUMCLI"].setString(QStringLiteral("5"));
    SalvataggioDifferita s;
    s.numeroTesto = QStringLiteral("1");
    s.bolle = {{1, b1, 0, QString()}};
    int passo = 1;
    for (;; ++passo) {
        db::faults::arm(passo, db::faults::Mode::Throw);
        bool fatto = false;
        try {
            SalvaFatturaDifferita(FDB->Database, t, s);
            fatto = true;
        } catch (const db::DbError &) {
        }
        db::faults::disarm();
        if (fatto)
            break;
        ASSERT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty()) << "step " << passo;
        ASSERT_EQ(perNumReg(QStringLiteral("BOLLE"), b1)["NRIFPERBOL"].toInt(), 0) << "step " << passo;
        ASSERT_EQ(t.state(), db::Table::State::Insert) << "step " << passo;
        ASSERT_LT(passo, 500);
    }
    const QJsonArray v = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(v.size(), 1);
    const int numReg = v[0].toObject()["NUMREG"].toInt();
    EXPECT_EQ(perNumReg(QStringLiteral("BOLLE"), b1)["NRIFPERBOL"].toInt(), numReg);
    // The counter moved once: the failed tries gave no number away.
    EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("VENDITE"), 0), numReg + 1);
}

// The notes' figures read as money: prices with their decimals, and every number set to the right.
TEST_F(SempliceTest, NotesPricesAndTotalsAreFormattedAndRightAligned)
{
    bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8009999999990")});
    apriFattura();
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    QCoreApplication::processEvents();
    ASSERT_EQ(semplice->gdettaglio->model()->rowCount(), 1);
    EXPECT_EQ(semplice->gdettaglio->cellText(0, 3), QStringLiteral("2,50"));
    const auto allineato = [](plat::DBGrid *g, int colonna) {
        return Qt::Alignment(g->model()->index(0, colonna).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(allineato(semplice->gdettaglio, 3), Qt::AlignRight);
    EXPECT_EQ(allineato(semplice->gfatture, 2), Qt::AlignRight);
    EXPECT_EQ(allineato(semplice->gelementi, 3), Qt::AlignRight);
}

// An extra line of a thousand billion hours at 8,00 typed into its grid: totals the header cannot
// hold to the cent stop the save with one message, while the boxes show their whole figures
// (8.000.000.000.000,00, VAT at 22 % 1.760.000.000.000,00); a hundred billion fit, every box
// shows its whole figure and the save stores what they show.
TEST_F(SempliceTest, TotalsTheHeaderCannotHoldStopTheSaveAndTheBoxesShowWholeFigures)
{
    fatturaPerTasti();
    const auto cella = [&](int colonna, const QString &testo) { voceDigitata(colonna, testo); };
    cella(0, QStringLiteral("MANODOPERA"));
    cella(2, QStringLiteral("1.000.000.000.000"));
    cella(3, QStringLiteral("8"));
    cella(6, QStringLiteral("22"));
    EXPECT_EQ(semplice->dbimponibile->text(), QStringLiteral("8.000.000.000.000,00"));
    EXPECT_EQ(semplice->dbimposta->text(), QStringLiteral("1.760.000.000.000,00"));
    EXPECT_EQ(semplice->dbtotale->text(), QStringLiteral("9.760.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(&pannello, semplice,
                              {semplice->dbimponibile, semplice->dbimposta, semplice->dbtotale}),
              "");
    SalvataggioRifiutato(dialogs, [&] { semplice->bsalva->click(); });
    EXPECT_TRUE(semplice->isVisible());
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());

    // 100.000.000.000 x 8,00 at 22 %.
    cella(2, QStringLiteral("100.000.000.000"));
    EXPECT_EQ(semplice->dbimponibile->text(), QStringLiteral("800.000.000.000,00"));
    EXPECT_EQ(semplice->dbimposta->text(), QStringLiteral("176.000.000.000,00"));
    EXPECT_EQ(semplice->dbtotale->text(), QStringLiteral("976.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(&pannello, semplice,
                              {semplice->dbimponibile, semplice->dbimposta, semplice->dbtotale}),
              "");
    semplice->bsalva->click();
    EXPECT_FALSE(semplice->isVisible());
    const QJsonArray teste = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["IMPONIBILE"].toDouble(), 800000000000.0);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 976000000000.0);
}

// A discount outside 0-100, the invoice's "Sconto %" or an extra line's "Sc.", typed as a user
// types, stops the save with one message; nothing is stored. Typed as 10, MANODOPERA 2 x 50,00
// at 22 % is stored as 90,00 + 19,80 = 109,80.
TEST_F(SempliceTest, DiscountOutsideZeroToHundredIsRefused)
{
    fatturaPerTasti();
    const auto cella = [&](int colonna, const QString &testo) { voceDigitata(colonna, testo); };
    const auto testa = [&](const QString &testo) {
        semplice->dbsconto->setFocus();
        semplice->dbsconto->selectAll();
        QTest::keyClicks(semplice->dbsconto, testo);
    };
    cella(0, QStringLiteral("MANODOPERA"));
    cella(2, QStringLiteral("2"));
    cella(3, QStringLiteral("50"));
    cella(6, QStringLiteral("22"));
    struct Caso {
        bool riga;
        const char *sconto;
        const char *detto;
    };
    // The line's discount left in its open cell: "Salva" hands it over, the cell refuses it in
    // its own words and nothing is stored.
    for (const Caso &c : {Caso{false, "200", "lo \"Sconto %\" del documento è 200 %"},
                          Caso{true, "-3", "Lo sconto della riga 1 (MANODOPERA) è -3 %"}}) {
        SCOPED_TRACE(c.sconto);
        if (c.riga)
            voceDigitata(4, QLatin1String(c.sconto), false);
        else
            testa(QLatin1String(c.sconto));
        SalvataggioRifiutato(
            dialogs, [&] { semplice->bsalva->click(); },
            c.riga ? QString::fromUtf8(c.detto) : QStringLiteral("non è stato salvato"));
        EXPECT_TRUE(UltimoDetto(dialogs).contains(QString::fromUtf8(c.detto)))
            << UltimoDetto(dialogs).toStdString();
        EXPECT_TRUE(semplice->isVisible());
        EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
        if (c.riga)
            cella(4, QStringLiteral("0"));
        else
            testa(QStringLiteral("10"));
    }
    semplice->bsalva->click();
    EXPECT_FALSE(semplice->isVisible());
    const QJsonArray teste = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["SCONTO"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["IMPONIBILE"].toDouble(), 90);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["IMPOSTA"].toDouble(), 19.8);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 109.8);
}

// Another program (a process of its own) changes the line of the delivery note a new deferred
// invoice has gathered, once the invoice shows its figures: the owner clicks "Salva" at once, or
// first looks at the note in the list (a click and Down). What is stored, read back with dbfread,
// is what the screen showed at the click that stored it, and agrees with the note's lines as the
// file holds them; a save that would store other figures is refused with the message, and the
// screen then shows the figures of the lines as they are now.
TEST_F(SempliceTest, FiguresMadeOfNoteLinesAnotherProgramChangedAreNeverStoredUnseen)
{
    const QString righeBolle = dir.dati() + QStringLiteral("/ARCART_B.DBF");
    const auto fattureSalvate = [&] {
        int n = 0;
        for (const QJsonValue &v : leggi(QStringLiteral("VENDITE")))
            n += v.toObject()["TIPO"].toString() == QStringLiteral("S");
        return n;
    };
    for (const bool guarda : {false, true}) {
        SCOPED_TRACE(guarda ? "the note looked at first" : "Salva at once");
        const int bollaReg = bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
        int riga = -1;
        const QJsonArray righe = leggi(QStringLiteral("ARCART_B"));
        for (int i = 0; i < righe.size(); ++i)
            if (righe[i].toObject()["NUMREG"].toInt() == bollaReg)
                riga = i;
        ASSERT_GE(riga, 0);

        apriFattura();
        QApplication::setActiveWindow(&pannello);
        scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
        QTest::mouseClick(semplice->b1, Qt::LeftButton); // "Aggiungi"
        QCoreApplication::processEvents();
        const auto mostrate = [&] {
            return std::vector<double>{altro::numero(semplice->dbimponibile->text()),
                                       altro::numero(semplice->dbimposta->text()),
                                       altro::numero(semplice->dbtotale->text()),
                                       altro::numero(semplice->dbutile->text())};
        };
        ASSERT_EQ(mostrate(), (std::vector<double>{10, 2.2, 12.2, 10}));

        altro::scriviCelle(righeBolle, riga, {QStringLiteral("QUANTITA=50"), QStringLiteral("IMPORTO=1000")});
        dialogs.setFailureHandler([](const QString &) {}); // what is said is read below
        const qsizetype giaDetti = dialogs.texts().size();
        if (guarda) {
            QWidget *lista = semplice->gfatture->viewport();
            QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(20, 8));
            QTest::keyClick(semplice->gfatture, Qt::Key_Down);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        std::vector<double> mostrateAlSalva = mostrate();
        QTest::mouseClick(semplice->bsalva, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (semplice->isVisible()) {
            // Refused: nothing stored, the owner told, the figures of the lines as they are now.
            bool detto = false;
            for (const QString &t : dialogs.texts().mid(giaDetti))
                detto = detto || t.startsWith(QStringLiteral("ARCART_B.DBF è stato cambiato da un altro programma"));
            EXPECT_TRUE(detto) << dialogs.texts().mid(giaDetti).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(fattureSalvate(), guarda ? 1 : 0);
            mostrateAlSalva = mostrate();
            QTest::mouseClick(semplice->bsalva, Qt::LeftButton);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
        ASSERT_FALSE(semplice->isVisible());
        const QJsonObject h = perNumReg(QStringLiteral("VENDITE"), semplice->NumReg);
        const std::vector<double> salvate{h["IMPONIBILE"].toDouble(), h["IMPOSTA"].toDouble(),
                                          h["TOTALE"].toDouble(), h["UTILE"].toDouble()};
        EXPECT_EQ(salvate, mostrateAlSalva);
        // The lines as dbfread reads them now: 1,000.00 at 22%.
        const std::vector<double> dalleRighe = altro::somme(righeBolle, QStringLiteral(R"(
imponibile = sum(n(r['IMPORTO']) for r in rows if r['NUMREG'] == %1)
figure = [imponibile, round(imponibile * 0.22, 2), round(imponibile * 1.22, 2),
          imponibile - sum(n(r['QUANTITA']) * n(r['PREZZOACQ']) for r in rows if r['NUMREG'] == %1)]
)").arg(bollaReg));
        EXPECT_EQ(salvate, dalleRighe);
    }
}
