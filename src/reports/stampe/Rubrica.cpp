#include "reports/stampe/Rubrica.h"

#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"

#include <functional>

namespace {

QString Testo(db::Table &t, const char *colonna)
{
    return t.fieldByName(QLatin1String(colonna)).asString();
}

QString Nome(db::Table &t, bool fornitori)
{
    return fornitori ? Testo(t, "NOME") : Testo(t, "NOME") + QLatin1Char(' ') + Testo(t, "CLIENT1");
}

// The postal code as stored: the suppliers keep it as a number.
QString Cap(db::Table &t)
{
    return TestoChiave(t, QStringLiteral("CAP"));
}

QString Telefoni(db::Table &t)
{
    return Testo(t, "TELEFONO") + QStringLiteral(" - ") + Testo(t, "MOBILE") + QStringLiteral(" - ") +
           Testo(t, "FAX");
}

QString Banca(db::Table &t)
{
    return Testo(t, "BANCA") + QLatin1Char('/') + Testo(t, "ABI") + QLatin1Char('/') + Testo(t, "CAB");
}

QString Titolo(bool fornitori)
{
    return fornitori ? QStringLiteral("ARCHIVIO FORNITORI") : QStringLiteral("ARCHIVIO CLIENTI");
}

} // namespace

void ApriRubrica(const SceltaRubrica &s, db::Query &q, db::Table &righe)
{
    righe.close();
    q.clear();
    if (s.fornitori) {
        q.add(QStringLiteral("Select * from Fornitor"));
        q.add(s.perCitta ? QStringLiteral("Order by Fornitor.CITTA, Fornitor.NOME")
                         : QStringLiteral("Order by Fornitor.NOME"));
    } else {
        q.add(QStringLiteral("Select * from Clienti"));
        q.add(s.perCitta ? QStringLiteral("Order by Clienti.CITTA, Clienti.NOME")
                         : QStringLiteral("Order by Clienti.NOME"));
    }
    q.open(righe);
    righe.first();
}

int DisegnaRubrica(plat::Canvas &c, db::Table &t, const SceltaRubrica &s, const DittaStampe &ditta,
                   const QDate &oggi)
{
    enum { Nom, Ind, Cit, Tel, Ema, Piv, Pag, Ban };
    plat::ListPage p(c, ditta.carattere, 8, 100,
                     {{QStringLiteral("Ragione Sociale"), 6, true},
                      {QStringLiteral("Indirizzo"), 4, s.indirizzo},
                      {QStringLiteral("Città"), 5, s.citta},
                      {QStringLiteral("Telefono/Cellulare/Fax"), 4, s.telefoni},
                      {QStringLiteral("E-Mail"), 3, s.email},
                      {QStringLiteral("Partita Iva"), 2, s.piva, true},
                      {QStringLiteral("Tipo Pagamento"), 3, s.pagamento},
                      {QStringLiteral("Banca/ABI/CAB"), 4, s.banca}});
    // Every row's texts, measured first so each column takes one type for all of them.
    const auto riga = [&](const std::function<void(int, const QString &)> &cella) {
        cella(Nom, Nome(t, s.fornitori));
        cella(Ind, Testo(t, "ADDRESS"));
        cella(Cit, s.fornitori ? FormatCap(Cap(t)) + QStringLiteral(" - ") + Testo(t, "CITTA")
                               : Cap(t) + QStringLiteral(" - ") + Testo(t, "CITTA") + QStringLiteral(" (") +
                                     Testo(t, "PROV") + QLatin1Char(')'));
        cella(Tel, Telefoni(t));
        cella(Ema, Testo(t, "EMAIL"));
        cella(Piv, Testo(t, "PIVACF"));
        cella(Pag, Testo(t, "PAGAMENTO"));
        cella(Ban, Banca(t));
    };
    for (t.first(); !t.eof(); t.next())
        riga([&p](int colonna, const QString &testo) { p.fit(size_t(colonna), testo); });
    p.titleBlock(ditta.ragione, ditta.ragion2, oggi);
    p.y += p.h / 2 + p.h;
    p.centred(Titolo(s.fornitori));
    p.y += 2 * p.h;
    p.heading();
    for (t.first(); !t.eof(); t.next()) {
        riga([&p](int colonna, const QString &testo) { p.text(size_t(colonna), testo); });
        p.endRow();
    }
    t.first();
    return c.pageNumber();
}

QStringList RigheExportRubrica(db::Table &t, const SceltaRubrica &s, const QDate &oggi)
{
    QStringList righe{Titolo(s.fornitori) + QLatin1Char(' ') + oggi.toString(QStringLiteral("dd/MM/yyyy")),
                      QStringLiteral(" ")};
    QStringList testa{QStringLiteral("RAGIONE SOCIALE")};
    const std::pair<bool, const char *> colonne[] = {{s.indirizzo, "INDIRIZZO"},  {s.citta, "CITTA"},
                                                     {s.telefoni, "TEL/CEL/FAX"}, {s.email, "EMAIL"},
                                                     {s.piva, "PARTITA IVA"},     {s.pagamento, "PAGAMENTO"},
                                                     {s.banca, "BANCA/ABI/CAB"}};
    for (const auto &[usata, titolo] : colonne)
        if (usata)
            testa << QLatin1String(titolo);
    testa << QString(); // the heading always ends with a tab
    righe << RigaExport(testa);
    for (t.first(); !t.eof(); t.next()) {
        QStringList celle{Nome(t, s.fornitori)};
        if (s.indirizzo)
            celle << Testo(t, "ADDRESS");
        if (s.citta)
            celle << FormatCap(Cap(t)) + QStringLiteral(" - ") + Testo(t, "CITTA");
        if (s.telefoni)
            celle << QStringLiteral("'") + Telefoni(t);
        if (s.email)
            celle << Testo(t, "EMAIL");
        if (s.piva)
            celle << Testo(t, "PIVACF");
        if (s.pagamento)
            celle << Testo(t, "PAGAMENTO");
        celle << (s.banca ? Banca(t) : QString());
        righe << RigaExport(celle);
    }
    t.first();
    return righe;
}
