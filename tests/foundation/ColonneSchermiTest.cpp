// The lists of the archives at 800 x 600, as the owner opens them from the main window, over a
// shop's names (customers, suppliers and articles as long as real ones) and nine-digit figures:
// every caption, name and figure of the rows in view read back whole, every column in view, and
// names take the room the figures do not need: where a name has to be drawn in a smaller type,
// no figure column is wider than its caption and its own texts need. The totals under an
// archive's list read whole under their own columns, inside the window.
#include "GridFit.h"
#include "ProgrammaFixture.h"
#include "app/Archivio.h"
#include "articles/ArcArticoli.h"
#include "articles/Dettaglio.h"
#include "articles/Inventar.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/accounts/Fornitori.h"
#include "platform/DBGrid.h"
#include "platform/WholeFigureDelegate.h"
#include "purchases/archives/ArchiviAcquisti.h"
#include "salesarchives/browser/Browser.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStyledItemDelegate>

#include <cmath>
#include <functional>

namespace {

// Names as long as a shop's: the longest customer of a ten-year archive, a description of 34
// characters.
const char *const Clienti[] = {"Esposito Giorgio & C. S.a.s.", "D'Angelo Niccolò & C. S.a.s.",
                               "Bianchi Anna & Figli S.n.c.",  "Colombo Franca S.r.l.",
                               "Romano Luca & C. S.a.s.",      "Ricci Giulia S.p.A.",
                               "Marino Giorgio & C. S.a.s.",   "Greco Franca & C. S.a.s."};
const char *const Articoli[] = {"INTERRUTTORE A TESTA SVASATA 10X64", "BULLONE 3/8\" ZINCATO CONF. 100 PZ",
                                "PENNELLO A TESTA SVASATA 2X23", "GUANTI PROF. ANTITAGLIO 10X71"};
const char *const Categorie[] = {"FERRAMENTA", "SICUREZZA", "ELETTRICO", "GIARDINAGGIO"};

struct Schermo {
    const char *caso;
    QString bottone;                 // in the archives menu
    std::function<QWidget *()> apri; // after the menu's button: the screen
    std::function<plat::DBGrid *()> griglia;
    QStringList nomi; // the captions of the name columns
    bool nomiPieni;   // the names of these rows fit in the list's own type at 800 pixels
    const char *uscita;
};

class ColonneSchermi : public ProgrammaFixture {
  protected:
    void prima() override
    {
        for (int i = 0; i < 24; ++i) {
            const QString codice = QString::number(i + 1);
            const QString nome = QString::fromUtf8(Clienti[i % 8]);
            riga(QStringLiteral("CLIENTI"),
                 {{"CODICE", codice}, {"NOME", nome}, {"DARE", i % 3 ? "1250.5" : "123456789.12"}});
            riga(QStringLiteral("FORNITOR"), {{"CODICE", codice}, {"NOME", nome}, {"AVERE", "987654321.98"}});
            riga(QStringLiteral("VENDITE"), {{"NUMREG", codice},
                                             {"NUMFAT", codice},
                                             {"TIPO", "F"},
                                             {"NUMCLI", codice},
                                             {"CLIENTE", nome},
                                             {"DATAFAT", "10/01/2026"},
                                             {"MYDATA", "20260110"},
                                             {"PAGAMENTO", "RI.BA. 30-60-90 GG D.F.F.M."},
                                             {"IMPONIBILE", "123456789.12"},
                                             {"IMPOSTA", "27160493.61"},
                                             {"TOTALE", "150617282.73"}});
            riga(QStringLiteral("ACQUISTI"), {{"NUMREG", codice},
                                              {"NUMFAT", codice},
                                              {"NUMERO", codice},
                                              {"TIPO", "F"},
                                              {"NUMFOR", codice},
                                              {"FORNITORE", nome},
                                              {"DATAFAT", "10/01/2026"},
                                              {"MYDATA", "20260110"},
                                              {"PAGAMENTO", "RI.BA. 30-60-90 GG D.F.F.M."},
                                              {"IMPONIBILE", "123456789.12"},
                                              {"IMPOSTA", "27160493.61"},
                                              {"TOTALE", "150617282.73"}});
            riga(QStringLiteral("ORDINI"), {{"NUMREG", codice},
                                            {"NUMFAT", codice},
                                            {"FORNITORE", nome},
                                            {"NUMFOR", codice},
                                            {"DATAFAT", "10/01/2026"},
                                            {"MYDATA", "20260110"},
                                            {"IMPONIBILE", "123456789.12"},
                                            {"IMPOSTA", "27160493.61"},
                                            {"TOTALE", "150617282.73"}});
            riga(QStringLiteral("ARTICOLI"), {{"CODICE", codice},
                                              {"CODEDUE", QStringLiteral("A%1").arg(55489 + i)},
                                              {"BARCODE", QStringLiteral("80007905597%1").arg(10 + i)},
                                              {"DESCRIZION", QString::fromUtf8(Articoli[i % 4])},
                                              {"CATEGORIA", QString::fromUtf8(Categorie[i % 4])},
                                              {"NUMCAT", QString::number(i % 4 + 1)},
                                              {"PREZZOACQ", i % 5 ? "20.9" : "1706049.5"},
                                              {"PREZZO1", "33.44"},
                                              {"IVA", "22"},
                                              {"CARICO", "170604.5"}});
        }
    }

    void clic(QWidget *schermo, const char *nome)
    {
        auto *b = schermo->findChild<QAbstractButton *>(QLatin1String(nome));
        ASSERT_NE(b, nullptr) << nome;
        b->click();
        QCoreApplication::processEvents();
    }

    // What the list's own type needs for a cell's text, as a plain view lays it out.
    static int pieno(const QTableView *g, int riga, int colonna)
    {
        QStyledItemDelegate semplice;
        QStyleOptionViewItem o;
        o.initFrom(g);
        o.font = g->font();
        o.fontMetrics = g->fontMetrics();
        return semplice.sizeHint(o, g->model()->index(riga, colonna)).width();
    }

    // The totals under an archive's list: each whole in the type it is drawn in, under its own
    // column, beside the next and inside the window (the sums of 24 rows of nine digits).
    static void pannelliInteri(TFArchivioBrowser *a)
    {
        const QWidget *finestra = a->window();
        std::vector<const QLabel *> visti;
        for (const QLabel *p : {a->pi, a->pv, a->pt, a->pu}) {
            if (!p || !p->isVisible())
                continue;
            SCOPED_TRACE(p->text().toStdString());
            EXPECT_FALSE(p->text().isEmpty());
            const int testo = int(std::ceil(QFontMetricsF(p->font()).horizontalAdvance(p->text())));
            EXPECT_LE(testo, p->contentsRect().width() - 2 * p->margin());
            const QRect r(p->mapTo(finestra, QPoint(0, 0)), p->size());
            EXPECT_GE(r.left(), 0);
            EXPECT_LE(r.right(), finestra->width() - 1);
            for (const QLabel *q : visti)
                EXPECT_FALSE(r.intersects(QRect(q->mapTo(finestra, QPoint(0, 0)), q->size())))
                    << q->text().toStdString();
            visti.push_back(p);
        }
        EXPECT_GE(visti.size(), 1u);
    }

    void controlla(const Schermo &s)
    {
        SCOPED_TRACE(s.caso);
        plat::DBGrid *g = s.griglia();
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->isVisible());
        QCoreApplication::processEvents();
        ASSERT_GT(g->model()->rowCount(), 0);
        TitoliInteri(g);
        EXPECT_LE(FineColonne(g), g->viewport()->width());
        const int prima = std::max(0, g->rowAt(0));
        int ultima = g->rowAt(g->viewport()->height() - 1);
        if (ultima < 0)
            ultima = g->model()->rowCount() - 1;
        bool nomeRidotto = false;
        std::vector<int> servono(size_t(g->model()->columnCount()), 0); // in the list's own type
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
            const bool nome = s.nomi.contains(titolo);
            servono[size_t(c)] = SpazioTitolo(g, c);
            for (int r = prima; r <= ultima; ++r) {
                const QString testo = g->cellText(r, c);
                // Whole in the type it is drawn in, no smaller than six points.
                EXPECT_LE(SpazioCella(g, r, c), g->columnWidth(c))
                    << titolo.toStdString() << ": " << testo.toStdString();
                const int intero = pieno(g, r, c);
                servono[size_t(c)] = std::max(servono[size_t(c)], intero);
                if (nome && intero > g->columnWidth(c)) {
                    nomeRidotto = true;
                    EXPECT_FALSE(s.nomiPieni) << titolo.toStdString() << ": " << testo.toStdString();
                    QFont f = plat::WholeFigureDelegate::fitted(g->font(), testo,
                                                                g->columnWidth(c) - plat::cellMargins(g));
                    EXPECT_GE(f.pointSizeF(), 6) << testo.toStdString();
                }
            }
        }
        // A name in a smaller type: the figures keep no room beyond what their texts need (an
        // amount's usual width aside).
        if (nomeRidotto)
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
                if (g->isColumnHidden(c) || s.nomi.contains(titolo))
                    continue;
                const int usuale =
                    g->fontMetrics().horizontalAdvance(QStringLiteral("000.000,00")) + plat::cellMargins(g);
                EXPECT_LE(g->columnWidth(c), std::max(servono[size_t(c)], usuale) + 2)
                    << titolo.toStdString();
            }
    }
};

TEST_F(ColonneSchermi, NamesAndFiguresOfEveryListReadWholeAt800)
{
    const auto browser = [](TFArchivioBrowser **a) {
        return [a]() -> QWidget * {
            (*a)->cdata->setCurrentIndex(0); // "< Qualsiasi >": every year
            QCoreApplication::processEvents();
            return *a;
        };
    };
    // clang-format off
    const Schermo schermi[] = {
        {"the customer archive", QStringLiteral("b12"), [] { return static_cast<QWidget *>(FClienti); },
         [] { return FClienti->g1; }, {QStringLiteral("Ragione Sociale")}, true, "RxSpeedButton4"},
        {"the supplier archive", QStringLiteral("b13"), [] { return static_cast<QWidget *>(FFornitori); },
         [] { return FFornitori->g1; }, {QStringLiteral("Ragione Sociale")}, true, "RxSpeedButton2"},
        {"the article archive", QStringLiteral("b11"), [] { return static_cast<QWidget *>(FArcArticoli); },
         [] { return FArcArticoli->gArticoli; }, {QStringLiteral("Descrizione"), QStringLiteral("Categoria")},
         false, "BUscita"},
        {"the invoice archive", QStringLiteral("b21"), browser(&FArcAcqVnd), [] { return FArcAcqVnd->g1; },
         {QStringLiteral("Cliente"), QStringLiteral("Pagamento")}, false, "BUscita"},
        {"the purchase invoice archive", QStringLiteral("b31"), browser(&FArcFatAcq), [] { return FArcFatAcq->g1; },
         {QStringLiteral("Fornitore"), QStringLiteral("Pagamento")}, false, "BUscita"},
        {"the supplier order archive", QStringLiteral("b33"), browser(&FArcOrdFo), [] { return FArcOrdFo->g1; },
         {QStringLiteral("Fornitore")}, true, "BUscita"},
    };
    // clang-format on
    for (const Schermo &s : schermi) {
        clic(FMain, "pa");
        clic(FArchivio, s.bottone.toLatin1().constData());
        QWidget *w = s.apri();
        ASSERT_NE(w, nullptr) << s.caso;
        QCoreApplication::processEvents();
        controlla(s);
        if (auto *a = qobject_cast<TFArchivioBrowser *>(w)) {
            SCOPED_TRACE(s.caso);
            pannelliInteri(a);
        }
        if (w == FArcArticoli) {
            // The inventory, from the article archive.
            clic(FArcArticoli, "BInventario");
            ASSERT_NE(FInventario, nullptr);
            controlla({"the inventory",
                       {},
                       {},
                       [] { return FInventario->gInventario; },
                       {QStringLiteral("Descrizione")},
                       false,
                       "BUscita"});
            clic(FInventario, "BUscita");
        }
        clic(w, s.uscita);
    }
}

// Names as long as their columns hold (customers of 50 characters, descriptions of 100) and
// nine-digit figures, on one row past the first screenful among ordinary ones: scrolled to the
// end, every caption and figure reads whole and in view; the names give way, the ordinary ones
// whole, a long one cut only where even the smallest type cannot hold it.
class ColonneLunghe : public ColonneSchermi {
  protected:
    static QString pieno(int n)
    {
        QString s;
        while (s.size() < n)
            s += QStringLiteral("LAMPADINA A TESTA SVASATA ");
        s.truncate(n - 1);
        return s + QStringLiteral("X");
    }
    static constexpr int Lungo = 55;
    void prima() override
    {
        for (int i = 0; i < 60; ++i) {
            const bool lungo = i == Lungo;
            const QString codice = QString::number(i + 1);
            riga(QStringLiteral("CLIENTI"), {{"CODICE", codice},
                                             {"NOME", lungo ? pieno(50) : QStringLiteral("Rossi Mario")},
                                             {"DARE", lungo ? "123456789.12" : "12.5"}});
            riga(QStringLiteral("ARTICOLI"), {{"CODICE", codice},
                                              {"CODEDUE", QStringLiteral("A%1").arg(55489 + i)},
                                              {"BARCODE", QStringLiteral("80007905597%1").arg(10 + i)},
                                              {"DESCRIZION", lungo ? pieno(100) : QStringLiteral("VITE 3X20")},
                                              {"CATEGORIA", QStringLiteral("FERRAMENTA")},
                                              {"NUMCAT", "1"},
                                              {"PREZZOACQ", lungo ? "1706049.5" : "20.9"},
                                              {"PREZZO1", lungo ? "1706049.5" : "33.44"},
                                              {"IVA", "22"},
                                              {"SCORTA", "1000"},
                                              {"CARICO", lungo ? "170604.5" : "3"}});
        }
    }

    void tutto(const char *caso, plat::DBGrid *g, const QStringList &nomi)
    {
        SCOPED_TRACE(caso);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->isVisible());
        QCoreApplication::processEvents();
        ASSERT_GT(g->model()->rowCount(), Lungo);
        ASSERT_LT(g->rowAt(g->viewport()->height() - 1), Lungo) << "the long row starts out of view";
        g->scrollToBottom();
        QCoreApplication::processEvents();
        TitoliInteri(g);
        EXPECT_LE(FineColonne(g), g->viewport()->width());
        const QWidget *finestra = g->window();
        EXPECT_LE(g->mapTo(finestra, QPoint(g->width(), 0)).x(), finestra->width());
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                const QString testo = g->cellText(r, c);
                // A long name may end in "…"; everything else reads whole.
                if (nomi.contains(titolo) && testo.size() > 30)
                    continue;
                EXPECT_LE(SpazioCella(g, r, c), g->columnWidth(c))
                    << titolo.toStdString() << ", row " << r << ": " << testo.toStdString();
            }
        }
    }
};

TEST_F(ColonneLunghe, LongNamesGiveWayToFiguresOnEveryRow)
{
    clic(FMain, "pa");
    clic(FArchivio, "b12");
    tutto("the customer archive", FClienti->g1, {QStringLiteral("Ragione Sociale")});
    clic(FClienti, "RxSpeedButton4");

    clic(FMain, "pa");
    clic(FArchivio, "b11");
    ASSERT_NE(FArcArticoli, nullptr);
    const QStringList articoli = {QStringLiteral("Descrizione"), QStringLiteral("Categoria")};
    tutto("the article archive", FArcArticoli->gArticoli, articoli);
    clic(FArcArticoli, "BInventario");
    ASSERT_NE(FInventario, nullptr);
    tutto("the inventory", FInventario->gInventario, articoli);
    clic(FInventario, "BUscita");
    clic(FArcArticoli, "BSottoscorta");
    ASSERT_NE(FDettaglio, nullptr);
    tutto("the articles under their least stock", FDettaglio->gScorta, articoli);
    clic(FDettaglio, "BUscita");
    clic(FArcArticoli, "BUscita");
}

} // namespace
