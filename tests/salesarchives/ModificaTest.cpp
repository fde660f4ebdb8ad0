// An invoice opened from its archive by "Modifica": its lines painted once, as they are stored.
#include "AltroProgramma.h"
#include "ArchiviFixture.h"
#include "ModificaFiglio.h"
#include "PassiFigli.h"
#include "TracciaFlush.h"
#include "db/Journal.h"
#include "db/ReadAhead.h"
#include "platform/DBGrid.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/Vendpage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QToolButton>

namespace {

// Counts the passes of painting (each begun by a window's update request or exposure) that paint
// the open invoice editor's line grid. One pass may paint the grid twice: whole, then the cell under
// the barcode box that lies over it.
class DipintiRighe : public QObject {
  public:
    int dipinti = 0;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose) {
            ++m_passata;
        } else if (e->type() == QEvent::Paint && FVendPage && FVendPage->gvendita &&
                   o == FVendPage->gvendita->viewport() && m_passata != m_dipinta) {
            m_dipinta = m_passata;
            ++dipinti;
        }
        return false;
    }

  private:
    int m_passata = 0, m_dipinta = -1;
};

class Modifica : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        documento(QStringLiteral("VENDITE"), {1, 1, {}, "F", 1, "ALFA SRL", "05/03/2026", 122, 22, 10});
        documento(QStringLiteral("VENDITE"), {2, 2, {}, "F", 2, "BETA SNC", "06/03/2026", 61, 11, 5});
        righe(QStringLiteral("ARCART_V"), 1, 12);
        righe(QStringLiteral("ARCART_V"), 2, 3);
    }
    // Passes of the message loop until the program has long had nothing left to do.
    static void quiete()
    {
        for (int i = 0; i < 40; ++i)
            QCoreApplication::processEvents();
    }
    // The descriptions the line grid shows, to the first empty row.
    static QStringList descrizioni()
    {
        QStringList d;
        for (int r = 0; r < FVendPage->gvendita->model()->rowCount(); ++r) {
            const QString t = FVendPage->gvendita->cellText(r, cDescrizione);
            if (t.isEmpty())
                break;
            d << t;
        }
        return d;
    }
    // The descriptions of a document's lines as python3-dbfread reads them, in the file's order.
    QStringList memorizzate(int numReg)
    {
        QStringList d;
        for (const QJsonValue &v : leggi(QStringLiteral("ARCART_V")))
            if (v.toObject().value(QStringLiteral("NUMREG")).toInt() == numReg)
                d << v.toObject().value(QStringLiteral("DESCRIZION")).toString();
        return d;
    }
};

// Painting the grid again after its first paint, for its own late layout, doubled the wait before
// the editor answered.
TEST_F(Modifica, EachInvoiceOpenedPaintsItsLinesOnceAndShowsThemAsStored)
{
    apri(MembroFatture());
    for (int numReg : {1, 2, 1}) {
        SCOPED_TRACE(numReg);
        ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), numReg));
        DipintiRighe spia;
        qApp->installEventFilter(&spia);
        archivio->BModifica->click();
        quiete();
        qApp->removeEventFilter(&spia);
        ASSERT_NE(FVendPage, nullptr);
        ASSERT_TRUE(FVendPage->isVisible());
        EXPECT_EQ(spia.dipinti, 1);
        EXPECT_EQ(descrizioni(), memorizzate(numReg));
    }
}

// The invoices' lines are read while their list is shown; another program changes a line of an
// invoice and adds one to it meanwhile: "Modifica" shows its lines as the file holds them now.
TEST_F(Modifica, LinesAnotherProgramWritesWhileTheListIsShownAreTheOnesTheEditorShows)
{
    FDB->Database.close(); // the lines not yet read, as after a start
    FDB->Database.open();
    apri(MembroFatture());
    quiete();
    db::readAheadsDone(FDB->Database);
    const QString righe = dir.dati() + QStringLiteral("/ARCART_V.DBF");
    altro::scriviCelle(righe, 1, {QStringLiteral("DESCRIZION=RIGA CAMBIATA")});
    altro::aggiungiRiga(righe, 0, {QStringLiteral("DESCRIZION=RIGA AGGIUNTA")});
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 1));
    archivio->BModifica->click();
    quiete();
    ASSERT_TRUE(FVendPage && FVendPage->isVisible());
    const QStringList attese = memorizzate(1);
    ASSERT_EQ(attese.size(), 13);
    EXPECT_EQ(attese[1], QStringLiteral("RIGA CAMBIATA"));
    EXPECT_EQ(attese.last(), QStringLiteral("RIGA AGGIUNTA"));
    EXPECT_EQ(descrizioni(), attese);
}

// The work lines of the opened invoice (emptied, its lines, the blank rows) are one save: one
// flush of the work table and of a journal, not three, before the editor is shown.
class ModificaSalvataggi : public Modifica {
  protected:
    void SetUp() override
    {
        Modifica::SetUp();
        FDB->Database.close();
    }
    void TearDown() override
    {
        FDB->Database.open();
        Modifica::TearDown();
    }
};

TEST_F(ModificaSalvataggi, OpeningAnInvoiceWritesItsWorkLinesInOneSave)
{
    const Traccia t = tracciaFiglio(QStringLiteral("ModificaChild.*"),
                                    {{QStringLiteral("ZEST_FIGLIO_CARTELLA"), dir.path()},
                                     {QStringLiteral("ZEST_FIGLIO_PASSO"), QStringLiteral("0")}});
    ASSERT_TRUE(t.errore.isEmpty()) << t.errore.toStdString();
    const QString giornale = percorsoReale(dir.dati() + QLatin1Char('/') + db::Journal::fileName());
    int lavoro = 0, giornali = 0;
    for (const Traccia::Evento &e : t.eventi) {
        if (e.tipo != Traccia::Evento::Flush)
            continue;
        lavoro += QFileInfo(e.da).fileName().compare(QStringLiteral("ELEMENTI.DBF"), Qt::CaseInsensitive) == 0;
        giornali += e.da == giornale;
    }
    EXPECT_EQ(lavoro, 1);
    EXPECT_EQ(giornali, 1);
    // What the opening stored is the invoice's lines, as the archive holds them, and blank rows.
    QStringList elementi;
    for (const QJsonValue &v : leggi(QStringLiteral("ELEMENTI")))
        if (!v.toObject().value(QStringLiteral("DESCRIZION")).toString().isEmpty())
            elementi << v.toObject().value(QStringLiteral("DESCRIZION")).toString();
    EXPECT_EQ(elementi, memorizzate(1));
}

// The child of the test above: invoice 1 opened by "Modifica" on the program folder it is given.
class ModificaChild : public FiglioModifica {};

TEST_F(ModificaChild, Run)
{
    apriFattura(1);
}

} // namespace
