#include "reports/stampe/Listino.h"

#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"

QString OrdineArticoli(SceltaArticoli::Ordine ordine, bool perBarcode)
{
    switch (ordine) {
    case SceltaArticoli::Codice:
        return perBarcode ? QStringLiteral("Order by Articoli.BARCODE") : QStringLiteral("Order by Articoli.CODEDUE");
    case SceltaArticoli::Fornitore:
        return QStringLiteral("Order by Articoli.FORNITORE, Articoli.DESCRIZION");
    case SceltaArticoli::Categoria:
        return QStringLiteral("Order by Articoli.CATEGORIA, Articoli.DESCRIZION");
    case SceltaArticoli::Descrizione:
        break;
    }
    return QStringLiteral("Order by Articoli.DESCRIZION");
}

PercorsoArticoli::PercorsoArticoli(db::Database &db, const SceltaArticoli &scelta, bool perBarcode)
    : m_s(scelta), m_q(&db), m_t(&db)
{
    m_q.add(QStringLiteral("Select * from Articoli"));
    m_q.add(OrdineArticoli(scelta.ordine, perBarcode));
    m_q.open(m_t);
    m_chiave = scelta.unoSolo() ? scelta.scelto : QStringLiteral("-1");
}

bool PercorsoArticoli::avanti()
{
    m_nuovoGruppo = false;
    if (m_iniziato)
        m_t.next();
    else
        m_t.first();
    m_iniziato = true;
    const QString colonna =
        m_s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("NUMFOR") : QStringLiteral("NUMCAT");
    for (; !m_t.eof(); m_t.next()) {
        if (!m_s.raggruppa())
            return true;
        const QString chiave = TestoChiave(m_t, colonna);
        if (m_s.unoSolo() && chiave != m_s.scelto)
            continue;
        if (chiave != m_chiave) {
            m_chiave = chiave;
            m_nuovoGruppo = true;
        }
        return true;
    }
    return false;
}

QString PercorsoArticoli::nomeGruppo()
{
    return m_t
        .fieldByName(m_s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("FORNITORE")
                                                              : QStringLiteral("CATEGORIA"))
        .asString();
}

double PrezzoAcquistoNetto(db::Table &t, bool ivati)
{
    double p = t.fieldByName(QStringLiteral("PREZZOACQ")).asFloat() *
               (1 - t.fieldByName(QStringLiteral("SCOACQ")).asFloat() * 0.01);
    if (ivati)
        p *= 1 + t.fieldByName(QStringLiteral("IVA")).asFloat() * 0.01;
    return p;
}

double PrezzoListino(db::Table &t, int listino, bool ivati)
{
    const int n = listino >= 1 && listino <= 3 ? listino : 1;
    double p = t.fieldByName(QStringLiteral("PREZZO%1").arg(n)).asFloat();
    if (ivati)
        p *= (1 - t.fieldByName(QStringLiteral("SCONTO")).asFloat() * 0.01) *
             (1 + t.fieldByName(QStringLiteral("IVA")).asFloat() * 0.01);
    return p;
}

QString CodiceArticolo(db::Table &t, bool barcode)
{
    return t.fieldByName(barcode ? QStringLiteral("BARCODE") : QStringLiteral("CODEDUE")).asString();
}

namespace {

enum Colonna { Cod, Des, Um, Acq, Lis, Iva, Sco, Rep };

QString Testo(db::Table &t, const char *colonna)
{
    return t.fieldByName(QLatin1String(colonna)).asString();
}

} // namespace

int DisegnaListino(plat::Canvas &c, db::Database &db, const SceltaArticoli &s, const DittaStampe &ditta,
                   const QDate &oggi)
{
    plat::ListPage p(c, ditta.carattere, 9, 150,
                     {{QStringLiteral("Codice"), 3, true},
                      {QStringLiteral("Descrizione"), 9, true},
                      {QStringLiteral("U.M."), 1, s.um},
                      {QStringLiteral("Prz. Acquisto"), 2, s.acquisto},
                      {QStringLiteral("Prz Listino"), 2, true},
                      {QStringLiteral("IVA"), 1, s.iva},
                      {QStringLiteral("Sco."), 1, s.sconto},
                      {QStringLiteral("Reparto"), 2, s.reparto}});
    PercorsoArticoli articoli(db, s);
    p.titleBlock(ditta.ragione, ditta.ragion2, oggi);
    if (s.unoSolo()) {
        p.y += p.h; // under the date line, not over it
        p.centred((s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ")
                                                         : QStringLiteral("Categoria: ")) +
                  s.nomeScelto);
        p.y += p.h;
    }
    p.y += p.h;
    p.heading();
    const QString etichetta =
        s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore:") : QStringLiteral("Categoria:");
    while (articoli.avanti()) {
        db::Table &t = articoli.riga();
        if (articoli.nuovoGruppo()) {
            p.y += p.h / 2;
            c.textOut(plat::ListPage::X0 + 10, p.y, etichetta);
            c.setBold(true);
            c.textOut(plat::ListPage::X0 + 10 + p.columnWidth(Cod), p.y, articoli.nomeGruppo());
            c.setBold(false);
            p.y += p.h + 5;
            c.line(plat::ListPage::X0, p.y, plat::ListPage::X0 + p.totalWidth(), p.y);
            p.y += 10;
        }
        p.text(Cod, CodiceArticolo(t, s.barcode));
        p.text(Des, Testo(t, "DESCRIZION"));
        p.text(Um, Testo(t, "MISURA"));
        p.amount(Acq, FormatImporto(true, PrezzoAcquistoNetto(t, s.ivati)));
        p.amount(Lis, FormatImporto(true, PrezzoListino(t, s.listino, s.ivati)));
        p.text(Iva, Testo(t, "IVA"));
        p.text(Sco, Testo(t, "SCONTO"));
        p.text(Rep, Testo(t, "UBICAZIONE"));
        p.endRow();
    }
    return c.pageNumber();
}

QStringList RigheExportListino(db::Database &db, const SceltaArticoli &s, const QDate &oggi)
{
    QStringList righe;
    righe << QStringLiteral("LISTINO ARTICOLI - (prezzi IVA ") +
                 (s.ivati ? QStringLiteral("inclusa)") : QStringLiteral("esclusa)")) + QLatin1Char(' ') +
                 oggi.toString(QStringLiteral("dd/MM/yyyy"));
    righe << QStringLiteral(" ");
    if (s.unoSolo())
        righe << CellaExport((s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ")
                                                                    : QStringLiteral("Categoria: ")) +
                             s.nomeScelto);
    QStringList testa{QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE")};
    if (s.um)
        testa << QStringLiteral("U.M.");
    if (s.acquisto)
        testa << QStringLiteral("PRZ. ACQUISTO");
    testa << QStringLiteral("PRZ. LISTINO");
    if (s.iva)
        testa << QStringLiteral("IVA");
    if (s.sconto)
        testa << QStringLiteral("SCONTO");
    testa << (s.reparto ? QStringLiteral("REPARTO") : QString()); // without it the line ends with a tab
    righe << RigaExport(testa);

    const QString etichetta =
        s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ") : QStringLiteral("Categoria: ");
    PercorsoArticoli articoli(db, s);
    while (articoli.avanti()) {
        db::Table &t = articoli.riga();
        if (articoli.nuovoGruppo()) {
            righe << QStringLiteral(" ");
            righe << CellaExport(etichetta + articoli.nomeGruppo());
        }
        QStringList celle{QStringLiteral("'") + CodiceArticolo(t, s.barcode), Testo(t, "DESCRIZION")};
        QList<int> numeri;
        if (s.um)
            celle << Testo(t, "MISURA");
        if (s.acquisto) {
            numeri << int(celle.size());
            celle << FormatImporto(true, PrezzoAcquistoNetto(t, s.ivati));
        }
        numeri << int(celle.size());
        celle << FormatImporto(true, PrezzoListino(t, s.listino, s.ivati));
        if (s.iva) {
            numeri << int(celle.size());
            celle << Testo(t, "IVA");
        }
        if (s.sconto) {
            numeri << int(celle.size());
            celle << Testo(t, "SCONTO");
        }
        celle << (s.reparto ? Testo(t, "UBICAZIONE") : QString());
        righe << RigaExport(celle, numeri);
    }
    return righe;
}
