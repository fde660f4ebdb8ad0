#include "ArchivioArticoli.h"

#include "Campo.h"
#include "CartellaColonne.h"
#include "CodiciArticolo.h"
#include "foundation/shared/Giacenze.h"
#include "SchedaLavoro.h"
#include "db/Dbf.h"
#include "db/Reader.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/NumeroArticolo.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <optional>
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

namespace {

// What the last fill of SSCORTA was made from and what it left: while the articles, the stock,
// the filter and order of the rows taken and SSCORTA itself are all as they were (each table
// looked at as a read does, so another program's write counts), a fill would write the same
// bytes again, and it is not made.
struct SottoscortaFatta {
    db::Reader::Stamp articoli, scorta;
    db::Filter filtro; // held, so the same filter is the same object
    QString ordine;
    QDate giorno; // the file's header carries the day of its last write
    std::vector<double> accum1, accum2;
};
std::optional<SottoscortaFatta> s_sottoscorta;

bool stessaGiacenza(const SottoscortaFatta &f)
{
    return std::equal(f.accum1.begin(), f.accum1.end(), std::begin(Accum1), std::end(Accum1)) &&
           std::equal(f.accum2.begin(), f.accum2.end(), std::begin(Accum2), std::end(Accum2));
}

} // namespace

bool RiempiSottoscorta(db::Database &db, db::Table &articoli)
{
    const db::Bookmark qui = articoli.bookmark();
    try {
        db::Table scorta(&db, QStringLiteral("SSCORTA"));
        scorta.open();
        db::Table lettore(&db, QStringLiteral("ARTICOLI"), articoli.indexName());
        lettore.setReadOnly(true);
        lettore.open();
        if (!articoli.filter().isEmpty())
            lettore.setFilter(articoli.filter());
        lettore.lookAtFile();
        scorta.lookAtFile();
        const SottoscortaFatta *f = s_sottoscorta ? &*s_sottoscorta : nullptr;
        if (f && f->articoli == db::Reader::stampOf(lettore) && f->scorta == db::Reader::stampOf(scorta) &&
            f->filtro.root() == articoli.filter().root() && f->ordine == articoli.indexName() &&
            f->giorno == QDate::currentDate() && stessaGiacenza(*f)) {
            // The articles the list is made from count as read by the screen, as the walk would
            // have read them.
            if (lettore.filter().isEmpty())
                db::Reader::noteAllRead(lettore);
            else
                for (lettore.first(); !lettore.eof(); lettore.next()) {
                }
            return true;
        }
        s_sottoscorta.reset();
        const db::Reader::Stamp letti = db::Reader::stampOf(lettore);
        // The work table emptied and filled in one save.
        db::SaveScope salva(db, QStringLiteral("articoli sotto scorta"));
        scorta.emptyTable();
        // Each column found once, not at every row: on 20,000 articles the names cost more than
        // the values.
        const db::Field codice = lettore.fieldByName(campo("CODICE")), carico = lettore.fieldByName(campo("CARICO")),
                        minima = lettore.fieldByName(campo("SCORTA"));
        const db::FieldDef &deposito = scorta.fieldByName(campo("DEPOSITO")).def();
        std::vector<std::pair<db::Field, db::Field>> copie;
        for (const char *c : {"CODICE", "NUMFOR", "BARCODE", "CODEDUE", "DESCRIZION", "FORNITORE", "SCORTA",
                              "IMBALLO", "PREZZOACQ", "MISURA", "IVA"})
            copie.emplace_back(lettore.fieldByName(campo(c)), scorta.fieldByName(campo(c)));
        // A figure goes across as its value (the text of a number read back gives that value),
        // without writing it out and reading it again.
        std::vector<bool> numeri;
        for (const auto &[da, a] : copie)
            numeri.push_back(da.def().isNumber() && a.def().isNumber());
        // Each row is made in its bytes and handed over whole, each cell as the column's own
        // setter would lay it out.
        const QString nome = scorta.file().tableName();
        std::vector<char> nuova(size_t(scorta.file().recordLength()));
        for (lettore.first(); !lettore.eof(); lettore.next()) {
            const db::CurrentRow riga = lettore.row();
            qint64 n = 0;
            if (!NumeroArticolo(riga, codice, n) || n < 0 || n >= AccumSize)
                throw db::DbError(QStringLiteral("'%1' non è un numero di articolo valido").arg(riga.text(codice)));
            const double giacenza = riga.number(carico) + Accum1[n] - Accum2[n];
            if (!(giacenza < riga.number(minima)))
                continue;
            std::fill(nuova.begin(), nuova.end(), ' ');
            char *r = nuova.data();
            for (size_t k = 0; k < copie.size(); ++k) {
                auto &[da, a] = copie[k];
                const db::FieldDef &fa = a.def();
                if (numeri[k]) {
                    const QByteArrayView b = riga.bytes(da);
                    if (!std::all_of(b.begin(), b.end(), [](char c) { return c == ' ' || c == '\0'; }))
                        db::cell::setNumber(r, fa, riga.number(da), nome);
                    continue;
                }
                // A code of digits alone going to a figure column (the supplier's) has that
                // value in any locale: it goes across as the value, without reading the text.
                if (fa.isNumber()) {
                    QByteArrayView b = riga.bytes(da);
                    while (!b.isEmpty() && b.front() == ' ')
                        b = b.sliced(1);
                    if (!b.isEmpty() && b.size() <= 15 &&
                        std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                        qint64 v = 0;
                        for (const char c : b)
                            v = v * 10 + (c - '0');
                        db::cell::setNumber(r, fa, double(v), nome);
                        continue;
                    }
                }
                // A text of plain ASCII to a text column: its bytes are the code page's, without
                // the blanks, tabs and line ends around it, cut to the column.
                if (fa.type == db::FieldType::Character && da.def().type == db::FieldType::Character) {
                    QByteArrayView b = riga.bytes(da);
                    if (std::all_of(b.begin(), b.end(), [](char c) { return uchar(c) < 0x80; })) {
                        const auto bianco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
                        while (!b.isEmpty() && bianco(b.front()))
                            b = b.sliced(1);
                        while (!b.isEmpty() && bianco(b.back()))
                            b.chop(1);
                        std::memcpy(r + fa.offset, b.data(), size_t(std::min<qsizetype>(b.size(), fa.width)));
                        continue;
                    }
                }
                const QString valore = riga.text(da).trimmed();
                if (!valore.isEmpty()) // else blank
                    db::cell::putString(r, fa, valore, nome);
            }
            db::cell::setNumber(r, deposito, giacenza, nome);
            scorta.append();
            scorta.setRowBytes(nuova.data());
            scorta.post();
        }
        salva.commit();
        if (db::Reader::stampOf(lettore) == letti) // not read again meanwhile: the list is theirs
            s_sottoscorta = SottoscortaFatta{letti,
                                             db::Reader::stampOf(scorta),
                                             articoli.filter(),
                                             articoli.indexName(),
                                             QDate::currentDate(),
                                             {std::begin(Accum1), std::end(Accum1)},
                                             {std::begin(Accum2), std::end(Accum2)}};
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
