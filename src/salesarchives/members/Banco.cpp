/*
 * Describes the archive of counter sales and adds the panel under its grid. MembroBanco fills in
 * columns, buttons and callbacks; one callback creates DettaglioBanco, which the button and Esc
 * callbacks find again by its object name. The panel keeps its own cursor on ARCART_D and narrows
 * it to the NUMREG of the sale selected in the archive. The VAT summary is a frame over the
 * archive, filled from the period selected there; while it shows, the toolbar and the filters are
 * disabled.
 */
#include "salesarchives/members/Membri.h"

#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Lanciatori.h"
#include "platform/BusyCursor.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Editori.h"
#include "salesarchives/members/RiepilogoIva.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The lines of the selected sale under the sales, and the VAT summary panel over the archive.
class DettaglioBanco : public QWidget {
  public:
    DettaglioBanco(TFArchivioBrowser &archivio)
        : QWidget(&archivio), TDetail(&FDB->Database, QStringLiteral("ARCART_D"), QStringLiteral("NUMREG")),
          m_archivio(archivio)
    {
        // dettaglio() searches for this name; change both together.
        setObjectName(QStringLiteral("PDettaglio"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(8, 0, 8, 4);
        auto *titolo = new QLabel(QStringLiteral("DETTAGLIO VENDITA"), this);
        titolo->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
        v->addWidget(titolo);
        g1 = new plat::DBGrid(QStringLiteral("g1"), this);
        g1->setDataSource(&TDetail);
        g1->setReadOnly(true);
        g1->setRowSelect(true);
        // Makes the text function of a price column. It keeps the bare pointer to the field name,
        // so the name has to outlive the grid, as a literal does. A null price shows blank, not
        // zero.
        const auto importo = [](const char *campo) {
            return [campo](db::Table &t) {
                const db::Field f = t.fieldByName(campo);
                return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecDet);
            };
        };
        std::vector<plat::GridColumn> colonne(5);
        colonne[0].field = QStringLiteral("CODEDUE");
        colonne[0].caption = QStringLiteral("Codice");
        colonne[1].field = QStringLiteral("DESCRIZION");
        colonne[1].caption = QStringLiteral("Descrizione");
        colonne[1].name = true; // the room the code and the figures leave
        colonne[2].caption = QStringLiteral("Q.tà");
        colonne[2].text = [](db::Table &t) {
            return FormatQuantita(t.fieldByName("QUANTITA").asFloat()).trimmed();
        };
        colonne[3].caption = QStringLiteral("Prezzo");
        colonne[3].text = importo("PREZZOIVA");
        colonne[4].caption = QStringLiteral("Sc.");
        colonne[4].text = [](db::Table &t) { return TestoNumero(t.fieldByName("SCONTO").asFloat()); };
        for (int i = 2; i < 5; ++i)
            colonne[i].align = Qt::AlignRight | Qt::AlignVCenter;
        for (auto &c : colonne)
            c.readOnly = true;
        g1->setColumns(std::move(colonne));
        v->addWidget(g1, 1);

        // The summary panel floats over the archive's body.
        pgrid = new QFrame(&archivio);
        pgrid->setObjectName(QStringLiteral("pgrid"));
        pgrid->setFrameShape(QFrame::Box);
        pgrid->setAutoFillBackground(true);
        auto *pv = new QVBoxLayout(pgrid);
        auto *intest = new QLabel(QStringLiteral("RIEPILOGHI IVA"), pgrid);
        intest->setStyleSheet(QStringLiteral("color: navy; font: bold 12pt;"));
        pv->addWidget(intest, 0, Qt::AlignHCenter);
        // Row 0 holds the titles, since the real headers are hidden; the other five take one VAT
        // rate each.
        grid = new QTableWidget(6, 4, pgrid);
        grid->setObjectName(QStringLiteral("grid"));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const QStringList titoli = {QStringLiteral("Imponibile"), QStringLiteral("IVA (%)"),
                                    QStringLiteral("Imposta"), QStringLiteral("Totale")};
        for (int c = 0; c < 4; ++c) {
            grid->setColumnWidth(c, 90);
            grid->setItem(0, c, new QTableWidgetItem(titoli[c]));
            // The cells get their items here once, because riempiRiepilogo writes to item(r, c)
            // without testing for null.
            for (int r = 1; r < 6; ++r) {
                auto *item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->setItem(r, c, item);
            }
        }
        // Sized to show all the cells without scrolling: four columns of 90 and 4 more make 364
        // pixels, and the height is six rows and 4.
        grid->setFixedSize(4 * 90 + 4, 6 * grid->rowHeight(0) + 4);
        pv->addWidget(grid);
        chiudi = toolButton(pgrid, "RxSpeedButton2", QStringLiteral("Chiudi"));
        pv->addWidget(chiudi, 0, Qt::AlignHCenter);
        pgrid->adjustSize();
        pgrid->hide();
        QObject::connect(chiudi, &QToolButton::clicked, this, [this] { chiudiRiepilogo(); });

        // Master and detail on NUMREG.
        QObject::connect(&archivio.TTable, &db::Table::afterScroll, this, [this] { seguiVendita(); });
        QObject::connect(&archivio.TTable, &db::Table::stateChanged, this, [this] { seguiVendita(); });
        // The summary shown while another program changed the sales or their lines: it follows them.
        plat::RicalcolaSeRiletti(this, {&archivio.TTable, &TDetail}, [this] {
            if (pgrid->isVisible())
                riempiRiepilogo();
        });
    }

    // Brings the lines in step with the archive: closed when it is closed, opened when needed,
    // then limited to one NUMREG.
    void seguiVendita()
    {
        db::Table &t = m_archivio.TTable;
        try {
            if (!t.active()) {
                TDetail.close();
                return;
            }
            if (!TDetail.active()) {
                TDetail.open();
                m_numReg = -2; // reopened with every line in view: the range is set again
            }
            // An empty archive gives -1, which differs from the initial -2, so the range is still
            // set, to -1 and -1, and the lines of all sales do not stay in view.
            const int numReg = t.isEmpty() ? -1 : t.fieldByName("NUMREG").asInteger();
            if (numReg != m_numReg) {
                m_numReg = numReg;
                TDetail.setRange(numReg, numReg);
            }
        } catch (const db::DbError &) {
            // The lines stay as they were; the header grid is what the user works on.
        }
    }

    // Opens the summary. The position is worked out at each opening because the archive may have
    // been resized: with 1000 pixels of width and a panel of 380, it starts at 310.
    void RxSpeedButton4Click()
    {
        m_archivio.ToolBar->setEnabled(false);
        m_archivio.PFiltri->setEnabled(false);
        pgrid->adjustSize();
        pgrid->move((m_archivio.width() - pgrid->width()) / 2, (m_archivio.height() - pgrid->height()) / 2);
        pgrid->show();
        pgrid->raise();
        riempiRiepilogo();
    }

    // The period's lines summed by rate.
    void riempiRiepilogo()
    {
        // Emptied first, so a rate that is no longer there, or a query that fails, leaves blank
        // cells and not the figures of the period before.
        for (int r = 1; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                grid->item(r, c)->setText(QString());
        RiepilogoIva slot;
        {
            const plat::BusyCursor busy;
            // The widest limits, as year, month and day, stand wherever ChiaviPeriodo sets no
            // narrower ones.
            QString da = QStringLiteral("10000101"), a = QStringLiteral("30001231");
            ChiaviPeriodo(m_archivio.selezione(), da, a);
            try {
                slot = RiepilogoIvaBanco(FDB->Database, da, a);
            } catch (const db::DbError &e) {
                // The panel stays open with its cells blank, and can be closed as usual.
                plat::dialogs().error(e.message());
                return;
            }
        }
        for (int j = 0; j < 5; ++j) {
            const SlotIva &s = slot[j];
            // A negative rate marks an unused slot, whose row stays blank; a rate of 0 is a real
            // one and is shown.
            if (s.aliquota < 0)
                continue;
            // Slot j goes to row j + 1, below the titles. A first slot with taxable 100, rate 22
            // and tax 22 fills row 1, with 122 as its total.
            grid->item(j + 1, 0)->setText(FormatImporto(false, s.imponibile));
            grid->item(j + 1, 1)->setText(TestoAliquota(s.aliquota));
            grid->item(j + 1, 2)->setText(FormatImporto(false, s.imposta));
            grid->item(j + 1, 3)->setText(FormatImporto(false, s.imponibile + s.imposta));
        }
    }

    // Gives back what RxSpeedButton4Click disabled. Any other way of hiding the panel has to do
    // the same, or the archive stays without toolbar and filters.
    void chiudiRiepilogo()
    {
        pgrid->hide();
        m_archivio.ToolBar->setEnabled(true);
        m_archivio.PFiltri->setEnabled(true);
    }

    db::Table TDetail;
    plat::DBGrid *g1;
    QFrame *pgrid;
    QTableWidget *grid;
    QToolButton *chiudi;

  private:
    TFArchivioBrowser &m_archivio;
    // Neither the -1 of an empty archive nor a sale's number, so the first call sets the range.
    int m_numReg = -2;
};

// The class has no Q_OBJECT, so the search can only tell a QWidget with this name. No other direct
// child of the archive may use it, or it would be cast to the wrong type.
DettaglioBanco *dettaglio(TFArchivioBrowser &a)
{
    return a.findChild<DettaglioBanco *>(QStringLiteral("PDettaglio"), Qt::FindDirectChildrenOnly);
}

} // namespace

MembroArchivio MembroBanco()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FArcBanco"), QStringLiteral("Archivio Vendite al Banco"),
                                   QStringLiteral("ARCHIVIO VENDITE AL BANCO"), QStringLiteral("BANCO"),
                                   QStringLiteral("NUMANNO"));
    m.nomeGriglia = QStringLiteral("g2");
    m.periodoIniziale = Periodo::MeseCorrente;
    m.tornaAlPrimo = true;

    ColonnaArchivio pezzi = Colonna(QStringLiteral("PEZZI"), QStringLiteral("N° Pz"));
    pezzi.destra = true;
    // Pieces are shown without decimals.
    pezzi.testo = [](db::Table &t) { return FormatNumero(t.fieldByName("PEZZI").asFloat(), 0); };
    ColonnaArchivio totale = ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale"));
    totale.resto = true;
    ColonnaArchivio utile = ColonnaUtile();
    utile.resto = true;
    m.colonne = {Colonna(QStringLiteral("DATA"), QStringLiteral("Data")), ColonnaNumeroIntero(), pezzi, totale, utile};
    m.totali = PannelliTotali::TotaleUtile;

    Documenti(m, ApriCon(ApriBanco), ChiudiEditori, QStringLiteral("la vendita"), {QStringLiteral("ARCART_D")});
    m.pulsanti = {{"RxSpeedButton4",
                   QStringLiteral("Riep. IVA"),
                   {},
                   [](TFArchivioBrowser &a) {
                       // Null as long as the archive has no detail panel; the button then does
                       // nothing.
                       if (DettaglioBanco *d = dettaglio(a))
                           d->RxSpeedButton4Click();
                   }},
                  {"Bistogramma", QStringLiteral("Grafico"), {},
                   [](TFArchivioBrowser &) { Lanciatori::ApriIstogramma(2, 0, false, QStringLiteral("VENDITE AL BANCO")); }}};
    // The archive is the widget's parent and deletes it.
    m.sottoGriglia = [](TFArchivioBrowser &a) -> QWidget * { return new DettaglioBanco(a); };
    // False when the summary is not showing, so Esc counts as not used here.
    m.esc = [](TFArchivioBrowser &a) {
        DettaglioBanco *d = dettaglio(a);
        if (!d || !d->pgrid->isVisible())
            return false;
        // Goes through the button, so Esc and the mouse close the summary by the same path.
        d->chiudi->click();
        return true;
    };
    return m;
}
