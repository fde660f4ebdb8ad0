#include "ArchivioArticoli.h"

#include "Campo.h"
#include "CartellaColonne.h"
#include "CodiciArticolo.h"
#include "foundation/shared/Giacenze.h"
#include "SchedaLavoro.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

double listino(db::Table &t, int n, bool conIva)
{
    const QString s = QString::number(n);
    const double netto = t.fieldByName(QStringLiteral("PREZZO") + s).asFloat();
    if (!conIva)
        return netto;
    if (t.fieldByName(QStringLiteral("CHECKIVA") + s).asBoolean())
        return t.fieldByName(QStringLiteral("PRZBASE") + s).asFloat();
    return netto * (1 + t.fieldByName(campo("IVA")).asFloat() * 0.01);
}

} // namespace

QString NumeroGenerale(double valore)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(valore, 'g', 15);
}

QString FormatoQuantita(double valore, int decimali)
{
    QString s = FormatNumero(valore, decimali < 0 ? qBound(0, DecQta, 3) : decimali);
    const QChar virgola = QLocale().decimalPoint().at(0);
    if (s.contains(virgola)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(virgola))
            s.chop(1);
    }
    return s;
}

double PrezzoArticolo(db::Table &t, int colonna, const VistaArticoli &vista)
{
    const double sconto = 1 - t.fieldByName(campo("SCONTO")).asFloat() * 0.01;
    if (colonna == 3 && vista.prezzoAcquisto()) {
        double p = t.fieldByName(campo("PREZZOACQ")).asFloat();
        if (vista.conIva)
            p *= 1 + t.fieldByName(campo("IVA")).asFloat() * 0.01;
        if (vista.scontati)
            p *= 1 - t.fieldByName(campo("SCOACQ")).asFloat() * 0.01;
        return p;
    }
    double p = listino(t, colonna, vista.conIva);
    if (vista.scontati)
        p *= sconto;
    return p;
}

bool GiacenzaArticolo(db::Table &t, double &giacenza)
{
    const double carico = t.fieldByName(campo("CARICO")).asFloat();
    qint64 n = 0;
    if (!LeggiIntero(t.fieldByName(campo("CODICE")).asString(), n)) {
        giacenza = carico;
        return true;
    }
    // A count that could not read every line table gives no stock, never the sum of some.
    if (n < 0 || n > 29999 || !GiacenzePronte())
        return false;
    giacenza = carico + Accum1[n] - Accum2[n];
    return true;
}

QStringList TitoliColonne(int set)
{
    switch (set) {
    case 1:
        return {QStringLiteral("Listino 1"), QStringLiteral("Listino 2"), QStringLiteral("Listino 3")};
    case 2:
        return {QStringLiteral("Prezzo A."), QStringLiteral("Listino 1"), QStringLiteral("Listino 2")};
    case 3:
        return {QStringLiteral("Listino 1"), QStringLiteral("Giacenza"), QStringLiteral("Scaffale")};
    default:
        return {QStringLiteral("Prezzo A."), QStringLiteral("Listino 1"), QStringLiteral("Giacenza")};
    }
}

QStringList ValoriColonne(db::Table &t, const VistaArticoli &vista, bool perExport, int decimali)
{
    const auto prezzo = [&](int colonna) {
        const double v = PrezzoArticolo(t, colonna, vista);
        return perExport ? FormatImporto(true, v) : FormatNumero(v, decimali);
    };
    const auto giacenza = [&] {
        double v = 0;
        if (!GiacenzaArticolo(t, v))
            return QString();
        return perExport ? NumeroGenerale(v) : FormatoQuantita(v);
    };
    switch (vista.set) {
    case 1:
        return {prezzo(1), prezzo(2), prezzo(3)};
    case 2:
        return {prezzo(3), prezzo(1), prezzo(2)};
    case 3:
        return {prezzo(1), giacenza(), t.fieldByName(campo("UBICAZIONE")).asString()};
    default:
        return {prezzo(3), prezzo(1), giacenza()};
    }
}

int DuplicaArticolo(db::Database &db, db::Table &articoli, bool barcodeAutomatico)
{
    try {
        // The copy is stored as the card would store it: not with a discount the card refuses.
        for (const QString &motivo :
             {cartella::ScontoArticoloFuoriIntervallo(articoli.fieldByName(campo("SCONTO")).asFloat()),
              cartella::ScontoAcquistoFuoriIntervallo(articoli.fieldByName(campo("SCOACQ")).asFloat())}) {
            if (motivo.isEmpty())
                continue;
            plat::dialogs().error(QStringLiteral("L'articolo non è stato duplicato: ") + DopoDuePunti(motivo));
            return 0;
        }
        const int numero = NumeriArticolo(db).prossimo();
        if (numero >= kFineNumeriArticolo) {
            plat::dialogs().error(MsgNumeriArticoloEsauriti());
            return 0;
        }
        const QString barcode =
            barcodeAutomatico ? BarcodeAutomatico(numero) : QString::number(numero);
        const QString codice = CodiceUtente(numero);
        const auto presente = [&db](const QString &tag, const QString &valore) {
            db::Table t(&db, QStringLiteral("ARTICOLI"), tag);
            t.open();
            return t.findKey(valore);
        };
        if (presente(QStringLiteral("BARCODE"), barcode)) {
            plat::dialogs().error(
                QStringLiteral("Il Barcode assegnato all'articolo è già presente in archivio"));
            return 0;
        }
        if (presente(QStringLiteral("CODEDUE"), codice)) {
            plat::dialogs().error(
                QStringLiteral("Il Codice assegnato all'articolo è già presente in archivio"));
            return 0;
        }

        // The counter moves in the save that stores the copy.
        db::SaveScope salva(db, QStringLiteral("duplicazione dell'articolo %1").arg(numero));
        CopiaInSchedaLavoro(&db, articoli, [&](db::Table &lavoro) {
            lavoro.fieldByName(campo("NUMREG")).setInteger(numero);
            lavoro.fieldByName(campo("CODICE")).setString(QString::number(numero));
            lavoro.fieldByName(campo("BARCODE")).setString(barcode);
            lavoro.fieldByName(campo("CODEDUE")).setString(codice);
        });
        SetCounter(db, QStringLiteral("ARTICOLI"), numero);
        WorkToArchive(db, QStringLiteral("ARTICOLI"), QStringLiteral("ARTICOLO"), numero,
                      QStringLiteral("CODICE"));
        salva.commit();
        return numero;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return 0;
    }
}

bool ArticoloConCarichi(db::Database &db, const QString &barcode)
{
    if (barcode.trimmed().isEmpty())
        return false;
    db::Table righe(&db, QStringLiteral("ARCART_A"), QStringLiteral("BARCODE"));
    righe.open();
    return righe.findKey(barcode);
}

bool RiempiSottoscorta(db::Database &db, db::Table &articoli)
{
    const db::Bookmark qui = articoli.bookmark();
    try {
        db::Table scorta(&db, QStringLiteral("SSCORTA"));
        scorta.open();
        // The work table emptied and filled in one save.
        db::SaveScope salva(db, QStringLiteral("articoli sotto scorta"));
        scorta.emptyTable();
        db::Table lettore(&db, QStringLiteral("ARTICOLI"), articoli.indexName());
        lettore.open();
        if (!articoli.filter().isEmpty())
            lettore.setFilter(articoli.filter());
        // Each column found once, not at every row: on 20,000 articles the names cost more than
        // the values.
        const db::Field codice = lettore.fieldByName(campo("CODICE")), carico = lettore.fieldByName(campo("CARICO")),
                        minima = lettore.fieldByName(campo("SCORTA"));
        db::Field deposito = scorta.fieldByName(campo("DEPOSITO"));
        std::vector<std::pair<db::Field, db::Field>> copie;
        for (const char *c : {"CODICE", "NUMFOR", "BARCODE", "CODEDUE", "DESCRIZION", "FORNITORE", "SCORTA",
                              "IMBALLO", "PREZZOACQ", "MISURA", "IVA"})
            copie.emplace_back(lettore.fieldByName(campo(c)), scorta.fieldByName(campo(c)));
        // A figure goes across as its value (the text of a number read back gives that value),
        // without writing it out and reading it again.
        std::vector<bool> numeri;
        for (const auto &[da, a] : copie)
            numeri.push_back(da.def().isNumber() && a.def().isNumber());
        for (lettore.first(); !lettore.eof(); lettore.next()) {
            const db::CurrentRow riga = lettore.row();
            const QString testo = riga.text(codice);
            qint64 n = 0;
            if (!LeggiIntero(testo, n) || n < 0 || n >= AccumSize)
                throw db::DbError(QStringLiteral("'%1' non è un numero di articolo valido").arg(testo));
            const double giacenza = riga.number(carico) + Accum1[n] - Accum2[n];
            if (!(giacenza < riga.number(minima)))
                continue;
            scorta.append();
            for (size_t k = 0; k < copie.size(); ++k) {
                auto &[da, a] = copie[k];
                if (numeri[k]) {
                    const QByteArrayView b = riga.bytes(da);
                    if (std::all_of(b.begin(), b.end(), [](char c) { return c == ' ' || c == '\0'; }))
                        a.clear();
                    else
                        a.setFloat(riga.number(da));
                    continue;
                }
                // A code of digits alone going to a figure column (the supplier's) has that
                // value in any locale: it goes across as the value, without reading the text.
                if (a.def().isNumber()) {
                    QByteArrayView b = riga.bytes(da);
                    while (!b.isEmpty() && b.front() == ' ')
                        b = b.sliced(1);
                    if (!b.isEmpty() && b.size() <= 15 &&
                        std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                        qint64 n = 0;
                        for (const char c : b)
                            n = n * 10 + (c - '0');
                        a.setFloat(double(n));
                        continue;
                    }
                }
                const QString valore = riga.text(da).trimmed();
                if (valore.isEmpty())
                    a.clear();
                else
                    a.setString(valore);
            }
            deposito.setFloat(giacenza);
            scorta.post();
        }
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    if (articoli.active() && !articoli.isEmpty()) {
        try {
            articoli.gotoBookmark(qui);
        } catch (const db::DbError &) {
            articoli.first();
        }
    }
    return true;
}

QStringList RigheExportArticoli(db::Table &articoli, const VistaArticoli &vista, bool stampaBarcode,
                                bool fornitori)
{
    const QString oggi = TestoData(plat::Clock::today());
    QStringList righe;
    righe << QStringLiteral("Listino Articoli - (prezzi IVA ") +
                 (vista.conIva ? QStringLiteral("inclusa)") : QStringLiteral("esclusa)")) + QLatin1Char(' ') +
                 oggi;
    righe << QStringLiteral(" ");
    QStringList titoli = {QStringLiteral("CODICE"), QStringLiteral("ARTICOLO")};
    titoli << TitoliColonne(vista.set);
    titoli << (fornitori ? QStringLiteral("FORNITORE") : QStringLiteral("CATEGORIA"));
    righe << RigaExport(titoli);
    const QString gruppo = fornitori ? QStringLiteral("FORNITORE") : QStringLiteral("CATEGORIA");
    db::Table lettore(articoli.database(), QStringLiteral("ARTICOLI"), articoli.indexName());
    lettore.open();
    if (!articoli.filter().isEmpty())
        lettore.setFilter(articoli.filter());
    for (lettore.first(); !lettore.eof(); lettore.next()) {
        QStringList celle;
        celle << QLatin1Char('\'') +
                     lettore.fieldByName(stampaBarcode ? campo("BARCODE") : campo("CODEDUE")).asString();
        celle << lettore.fieldByName(campo("DESCRIZION")).asString();
        const QStringList valori = ValoriColonne(lettore, vista, true);
        celle << valori;
        celle << lettore.fieldByName(gruppo).asString();
        QList<int> numeri;
        for (int i = 0; i < valori.size(); ++i) {
            if (!(vista.set == 3 && i == 2)) // the shelf place is a text
                numeri << 2 + i;
        }
        righe << RigaExport(celle, numeri);
    }
    return righe;
}
