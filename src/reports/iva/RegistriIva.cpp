/*
 * Builds a VAT register from document headers and lines, then prints it or exports it as text.
 * LeggiRegistroIva collects and sorts the headers, asks Righe for the lines they need, has those
 * read together, and sums them by rate for each document. The sums pass through the shared
 * AzzeraIva, AddIva and Iva arrays, so one document must be finished before the next begins.
 * DisegnaRegistroIva and RigheExportRegistroIva both work from the finished Registro and its
 * options, without going back to the database. StampaRegistroIva and EsportaRegistroIva ask for
 * the destination first and read only if one was chosen.
 */
#include "RegistriIva.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/shared/Scansione.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/FittedColumn.h"
#include "sales/creditnote/NotaAccreditoRoutines.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

QString titoloRegistro(RegistroIva r)
{
    // The titles end in a space because the caller appends the start date.
    switch (r) {
    case RegistroIva::Acquisti:
        return QStringLiteral("FATTURE RICEVUTE DAL ");
    case RegistroIva::Fatture:
        return QStringLiteral("FATTURE EMESSE DAL ");
    case RegistroIva::Ricevute:
        break;
    }
    return QStringLiteral("RICEVUTE FISCALI EMESSE DAL ");
}

// The rate as the shortest decimal number: 22, 4, 10, 4,5.
QString testoAliquota(double aliquota)
{
    return QLocale().toString(aliquota, 'f', QLocale::FloatingPointShortest);
}

// A document read from its header, before its lines.
struct Testata {
    QString mydata;
    double ordine = 0; // NUMFAT or NUMERO: the second sort key
    RigaRegistro riga;
    int numreg = 0;
    // A percentage, taken off the line amounts but not off the costs.
    double sconto = 0, spese = 0, aliquotaSpese = 0;
    // First letter of TIPO, which selects the line table; a null character when TIPO is empty. On
    // purchases F is replaced by A, while the printed type keeps its own text.
    QChar lettera;
    // The row keeps its amounts as stored; only the register's grand total subtracts it.
    bool storno = false;
    std::vector<int> note; // a deferred invoice's delivery notes (their NUMREG)
};

// A column some headers lack: read as 0 there.
std::optional<db::Field> facoltativo(db::Table &t, const char *colonna)
{
    if (!t.hasField(QLatin1String(colonna)))
        return std::nullopt;
    return t.fieldByName(colonna);
}

// Pairs with facoltativo: a column the table lacks yields 0, so callers need no test of their own.
double valore(const std::optional<db::Field> &f)
{
    return f ? f->asFloat() : 0.0;
}

// A document line as the register sums it.
struct RigaLetta {
    double importo = 0, iva = 0, quantita = 0, prezzo = 0;
};
using RigheDi = std::unordered_map<int, std::vector<RigaLetta>>;

QString tabellaRighe(QChar lettera)
{
    // For S this names the extra lines, not the lines of the delivery notes, so callers must
    // handle S apart. A letter not listed gives an empty name, which they take as no lines to
    // read.
    switch (lettera.unicode()) {
    case 'A':
        return QStringLiteral("ARCART_A");
    case 'B':
        return QStringLiteral("ARCART_B");
    case 'C':
        return QStringLiteral("ARCART_C");
    case 'F':
    case 'N':
        return QStringLiteral("ARCART_V");
    case 'R':
        return QStringLiteral("ARCART_R");
    case 'Z':
        return QStringLiteral("ARCART_F");
    case 'S':
        return QStringLiteral("ARCART_S"); // the free extra lines
    default:
        return {};
    }
}

// The lines of the documents a register shows, each line table read once from its file in record
// order: a year's documents are a few thousand of a table's million lines, and walking them in
// the table's NUMREG order would first sort the whole table. A document's lines come in the
// order that NUMREG order gives them (record order), so the sums are the same.
class Righe {
  public:
    explicit Righe(db::Database &db) : m_db(db) {}

    // Indexing creates an empty list, and that entry is the request itself. Asking twice for the
    // same document leaves one entry, so its lines are not read twice.
    void chiedi(const QString &tabella, int numreg) { m_righe[tabella][numreg]; }

    // Call it once, after the last chiedi: lines are appended, so a second call would double them,
    // and documents asked for later would stay empty.
    void leggi()
    {
        for (auto &[tabella, righe] : m_righe)
            if (!scorri(tabella, righe))
                perIndice(tabella, righe);
    }

    // A document that was not requested gives an empty list, the same as one without lines. The
    // reference points into this object, so it must not outlive it.
    const std::vector<RigaLetta> &di(const QString &tabella, int numreg) const
    {
        static const std::vector<RigaLetta> nessuna;
        const auto t = m_righe.find(tabella);
        if (t == m_righe.end())
            return nessuna;
        const auto r = t->second.find(numreg);
        return r == t->second.end() ? nessuna : r->second;
    }

  private:
    // False when the file's columns are not the usual numbers: the cursor then reads them.
    bool scorri(const QString &tabella, RigheDi &righe)
    {
        Scansione scan(m_db, tabella);
        const db::FieldDef *numreg = scan.trova("NUMREG"), *importo = scan.trova("IMPORTO"),
                           *iva = scan.trova("IVA"), *quantita = scan.trova("QUANTITA"),
                           *prezzo = scan.trova("PREZZO");
        // Checked before any row is stored, so when this returns false the lists are still empty
        // and perIndice can fill them without duplicates.
        for (const db::FieldDef *f : {numreg, importo, iva, quantita, prezzo})
            if (!f || !f->isNumber())
                return false;
        scan.perOgniRiga([&](const char *riga) {
            // The number must be a whole one within int before it is converted for the lookup. The
            // range test is written as a negation so that a NaN is dropped too.
            const double n = db::cell::number(riga, *numreg);
            // As the order's key compares it: the same value, and -0 is not 0.
            if (!(n >= INT_MIN && n <= INT_MAX) || n != std::trunc(n) || (n == 0 && std::signbit(n)))
                return;
            // The requested numbers act as the filter: rows of other documents are passed over
            // without reading their amounts.
            const auto r = righe.find(int(n));
            if (r == righe.end())
                return;
            r->second.push_back({db::cell::number(riga, *importo), db::cell::number(riga, *iva),
                                 db::cell::number(riga, *quantita), db::cell::number(riga, *prezzo)});
        });
        return true;
    }

    void perIndice(const QString &tabella, RigheDi &righe)
    {
        db::Table t(&m_db, tabella, QStringLiteral("NUMREG"));
        t.open();
        db::Field importo = t.fieldByName("IMPORTO"), iva = t.fieldByName("IVA"),
                  quantita = t.fieldByName("QUANTITA"), prezzo = t.fieldByName("PREZZO");
        // One range per requested document, so only its own lines are visited. The order in which
        // the documents come does not matter, as each fills its own list.
        for (auto &[numreg, lette] : righe) {
            t.setRange(numreg, numreg);
            for (t.first(); !t.eof(); t.next())
                lette.push_back({importo.asFloat(), iva.asFloat(), quantita.asFloat(), prezzo.asFloat()});
        }
    }

    db::Database &m_db;
    // Table name, then NUMREG, then the lines. The keys are set by chiedi alone; reading only
    // fills the lists under them.
    std::map<QString, RigheDi> m_righe;
};

// The lines of one document, each amount less the header discount, by rate.
void AddRigheIva(const std::vector<RigaLetta> &righe, double sconto)
{
    // With a discount of 10, a line of 200 counts as 200 * (1 - 0.1) = 180 at its own rate.
    for (const RigaLetta &r : righe)
        AddIva(r.importo * (1 - sconto * 0.01), r.iva);
}

// A credit note's free lines as the note sums them: quantity x price at the line's rate, no head
// discount. Notes of older data keep no IMPORTO on these lines.
void AddVociLibereNota(const std::vector<RigaLetta> &righe)
{
    for (const RigaLetta &r : righe) {
        VoceLibera v;
        v.quantita = r.quantita;
        v.prezzo = r.prezzo;
        // A line without a price is skipped altogether, so its rate is not passed to AddIva
        // either.
        if (v.prezzo != 0)
            AddIva(ImportoVoceLibera(v, DecDet), r.iva);
    }
}

} // namespace

// Works in passes: headers, sorting, requests for lines, one reading of the line tables, then the
// sums. It overwrites the shared VAT totals, which hold the last document's figures when it
// returns.
Registro LeggiRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    Registro registro;
    registro.titolo = titoloRegistro(opzioni.registro) + opzioni.dal;
    // The start date in the form of MYDATA, so the two compare as text. There is no end date: the
    // register runs from here to the newest document.
    const QString K = MakeMyData(opzioni.dal);
    const bool acquisti = opzioni.registro == RegistroIva::Acquisti;
    const bool ricevute = opzioni.registro == RegistroIva::Ricevute;
    const bool fatture = opzioni.registro == RegistroIva::Fatture;

    // Purchase headers carry no rate for their costs: the configured rate of the costs stands.
    double aliquotaSpeseAcquisti = 0;
    if (acquisti) {
        db::Table config(&database, QStringLiteral("CONFIG"));
        config.open();
        config.first();
        // With no configuration row the rate stays 0.
        if (!config.eof())
            aliquotaSpeseAcquisti = config.fieldByName("IMPOSPE").asFloat();
    }

    std::vector<Testata> documenti;
    {
        db::Table t(&database, acquisti  ? QStringLiteral("ACQUISTI")
                               : fatture ? QStringLiteral("VENDITE")
                                         : QStringLiteral("RICEVUTE"));
        t.open();
        db::Field mydata = t.fieldByName("MYDATA"), tipo = t.fieldByName("TIPO"),
                  totale = t.fieldByName("TOTALE"), numreg = t.fieldByName("NUMREG");
        db::Field nome = t.fieldByName(acquisti ? "FORNITORE" : "CLIENTE");
        // Purchases have no second name column; the empty field is left unread in their case.
        db::Field cliente1 = acquisti ? db::Field() : t.fieldByName("CLIENT1");
        db::Field piva = t.fieldByName(ricevute ? "PIVA" : "PIVACF");
        db::Field numero = t.fieldByName(ricevute ? "NUMERO" : "NUMFAT");
        db::Field data = t.fieldByName(ricevute ? "DATA" : "DATAFAT");
        // Set for invoices only, like numdoc below; both are dereferenced only behind a test of
        // fatture.
        const std::optional<db::Field> suffisso =
            fatture ? std::optional(t.fieldByName("SUFFISSO")) : std::nullopt;
        const std::optional<db::Field> numdoc =
            fatture ? std::optional(t.fieldByName("NUMDOC")) : std::nullopt;
        const std::optional<db::Field> sconto = facoltativo(t, "SCONTO"), spesei = facoltativo(t, "SPESEI"),
                                       speset = facoltativo(t, "SPESET"), impospe = facoltativo(t, "IMPOSPE");
        for (t.first(); !t.eof(); t.next()) {
            Testata d;
            d.mydata = mydata.asString();
            if (d.mydata < K)
                continue;
            const QString kind = tipo.asString();
            d.storno = kind == QLatin1String("R") || kind == QLatin1String("N");
            // Returns and credit notes are left out entirely unless the options ask for them, so
            // they then count neither as rows nor in the total.
            if (d.storno && !opzioni.includiNaR)
                continue;
            d.ordine = numero.asFloat();
            d.numreg = numreg.asInteger();
            RigaRegistro &r = d.riga;
            r.nome = acquisti ? nome.asString() : nome.asString() + QLatin1Char(' ') + cliente1.asString();
            r.partitaIva = piva.asString();
            r.numero = TestoNumero(numero.asFloat());
            if (fatture)
                r.numero += suffisso->asString();
            r.data = data.asString();
            r.tipo = kind;
            r.totale = totale.asFloat();
            d.sconto = valore(sconto);
            const double incasso = valore(spesei);
            double trasporto = valore(speset);
            // Carriage forward ("assegnato"): the customer pays the carrier, not the invoice.
            if (fatture && numdoc->asString().left(9).toUpper() == QLatin1String("ASSEGNATO"))
                trasporto = 0;
            // Collection costs of 5 and carriage of 20 give 25, or 5 when the carriage is
            // "ASSEGNATO".
            d.spese = incasso + trasporto;
            d.aliquotaSpese = acquisti ? aliquotaSpeseAcquisti : valore(impospe);
            d.lettera = kind.isEmpty() ? QChar() : kind.at(0);
            // F would otherwise lead to ARCART_V, the table used for sales invoices.
            if (acquisti && d.lettera == QLatin1Char('F'))
                d.lettera = QLatin1Char('A');
            documenti.push_back(std::move(d));
        }
    }
    // Date first, then number. Documents equal in both keep the order in which they were read.
    std::stable_sort(documenti.begin(), documenti.end(), [](const Testata &a, const Testata &b) {
        return a.mydata != b.mydata ? a.mydata < b.mydata : a.ordine < b.ordine;
    });

    // Which lines each document takes: a deferred invoice those of the delivery notes it
    // includes, then every table read once.
    Righe righe(database);
    const QString tabellaNote = tabellaRighe(acquisti ? QLatin1Char('C') : QLatin1Char('B'));
    const QString tabellaExtra = tabellaRighe(QLatin1Char('S'));
    {
        db::Table bolle(&database, acquisti ? QStringLiteral("BOLLEACQ") : QStringLiteral("BOLLE"),
                        QStringLiteral("NRIFPERBOL"));
        // Receipts have no delivery notes to look up, so the table stays closed; the branch that
        // uses it repeats the same test.
        if (!ricevute)
            bolle.open();
        for (Testata &d : documenti) {
            if (d.lettera == QLatin1Char('S') && !ricevute) {
                // The table is ordered by NRIFPERBOL, which holds the NUMREG of the invoice that
                // includes the note, so the range yields exactly that invoice's notes.
                bolle.setRange(d.numreg, d.numreg);
                for (bolle.first(); !bolle.eof(); bolle.next())
                    d.note.push_back(bolle.fieldByName("NUMREG").asInteger());
                for (int n : d.note)
                    righe.chiedi(tabellaNote, n);
            } else if (const QString tab = tabellaRighe(d.lettera);
                       !tab.isEmpty() && d.lettera != QLatin1Char('S')) {
                righe.chiedi(tab, d.numreg);
            }
            // In addition to the lines requested above, not instead of them.
            if (fatture && (d.lettera == QLatin1Char('S') || d.lettera == QLatin1Char('N')))
                righe.chiedi(tabellaExtra, d.numreg);
        }
    }
    righe.leggi();

    for (const Testata &d : documenti) {
        // Without this reset the previous document's sums would run into this one.
        AzzeraIva();
        // Costs enter at their own rate and without the header discount. Costs of 0 or less are
        // ignored.
        if (d.spese > 0)
            AddIva(d.spese, d.aliquotaSpese);
        // The branches repeat those of the request loop and must be changed together with them: a
        // table or number not requested there comes back empty here, with no error.
        if (d.lettera == QLatin1Char('S') && !ricevute) {
            for (int n : d.note)
                AddRigheIva(righe.di(tabellaNote, n), d.sconto);
        } else if (const QString tab = tabellaRighe(d.lettera);
                   !tab.isEmpty() && d.lettera != QLatin1Char('S')) {
            AddRigheIva(righe.di(tab, d.numreg), d.sconto);
        }
        // The extra lines of deferred invoices and credit notes belong to their taxable amount.
        if (fatture && d.lettera == QLatin1Char('S'))
            AddRigheIva(righe.di(tabellaExtra, d.numreg), d.sconto);
        else if (fatture && d.lettera == QLatin1Char('N'))
            AddVociLibereNota(righe.di(tabellaExtra, d.numreg));
        RigaRegistro r = d.riga;
        for (int k = 0; k < 3; ++k) {
            // The shared arrays are read from index 1, the row's from 0. Three rates are taken per
            // document; a rate of -1 marks an unused place, which printing and export leave blank.
            r.aliquota[k] = IvaAliquota[k + 1];
            r.imponibile[k] = IvaImponibile[k + 1];
            r.imposta[k] = IvaImposta[k + 1];
        }
        // An invoice of 1000 and a credit note of 200 add up to 800.
        registro.totale += d.storno ? -r.totale : r.totale;
        registro.righe.push_back(std::move(r));
    }
    return registro;
}

namespace {

struct ColonnaRegistro {
    // Share of the page width relative to the other printed columns.
    int peso;
    QString titolo;
    bool usata;
    int x = 0, w = 0;
};

// The texts of a row, column by column; a column with nothing to print has an empty text.
std::array<QString, 15> testiRiga(const RigaRegistro &r)
{
    std::array<QString, 15> t;
    t[0] = r.nome;
    t[1] = r.partitaIva;
    t[2] = r.numero;
    t[3] = r.data;
    t[4] = r.tipo;
    for (int k = 0; k < 3; ++k) {
        if (r.aliquota[k] == -1)
            continue;
        // Each rate takes three places from 5 on: 5 to 7, 8 to 10, 11 to 13, with the total at 14.
        // DisegnaRegistroIva lists its columns in this same order, so a column added here must be
        // added there too.
        t[5 + 3 * k] = FormatImporto(false, r.imponibile[k]);
        t[6 + 3 * k] = testoAliquota(r.aliquota[k]);
        t[7 + 3 * k] = FormatImporto(false, r.imposta[k]);
    }
    t[14] = FormatImporto(false, r.totale);
    return t;
}

} // namespace

// Fits the columns first and draws afterwards: the texts of all rows are measured before the first
// is printed, so that a column keeps one type size on all pages. A single y runs through the
// function and is moved on by the heading lambda as well.
void DisegnaRegistroIva(plat::Canvas &canvas, const Registro &registro, const OpzioniRegistro &o,
                        const QString &ragione, const QString &ragion2)
{
    // B is the lower limit for the rows, 97% of the height. The division comes first, so a height
    // of 3550 gives 35 * 97 = 3395.
    const int W = canvas.pageWidth() - 100, x0 = 50, B = (canvas.pageHeight() / 100) * 97;
    const bool verticale = canvas.pageWidth() < canvas.pageHeight();
    // The nine VAT columns on an upright page leave so little width that each type size drops by
    // one point.
    const bool piccolo = o.riepiloghiIva && verticale;
    const int puntiIntestazione = piccolo ? 6 : 7, puntiPrima = piccolo ? 7 : 8, puntiDopo = piccolo ? 8 : 9;
    const QString imp = QStringLiteral("Imponibile"), ali = QStringLiteral("IVA %"),
                  tax = QStringLiteral("Imposta");
    std::vector<ColonnaRegistro> col = {
        {6, QStringLiteral("Ragione Sociale"), o.ragioneSociale},
        {2, QStringLiteral("Part. IVA"), o.partitaIva},
        {3, QStringLiteral("Numero"), o.numeroData},
        {2, QStringLiteral("Data"), o.numeroData},
        {1, QStringLiteral("T.D."), o.tipoDocumento},
        {2, imp, o.riepiloghiIva},
        {1, ali, o.riepiloghiIva},
        {2, tax, o.riepiloghiIva},
        {2, imp, o.riepiloghiIva},
        {1, ali, o.riepiloghiIva},
        {2, tax, o.riepiloghiIva},
        {2, imp, o.riepiloghiIva},
        {1, ali, o.riepiloghiIva},
        {2, tax, o.riepiloghiIva},
        {2, QStringLiteral("Totale"), o.totale},
    };
    int pesi = 1; // one unit stays free at the right
    for (const auto &c : col)
        if (c.usata)
            pesi += c.peso;
    // With all columns on, the weights sum to 31 and the free unit makes 32. A width of 2300 then
    // gives 71 per unit and 426 for the name. The free unit also keeps the divisor above 0 when no
    // column is on.
    const int unita = W / pesi;
    int x = x0;
    std::vector<plat::FittedColumn> righe; // each column's texts in one size
    // A column that is off gets no width but keeps its entry, so one index serves col, righe and
    // the texts of a row.
    for (auto &c : col) {
        c.x = x;
        c.w = c.usata ? c.peso * unita : 0;
        righe.emplace_back(c.x, c.x + c.w, 10,
                           righe.empty() ? plat::FittedColumn::Kind::Text : plat::FittedColumn::Kind::Figure);
        x += c.w;
    }
    const int larghezza = x - x0;

    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);
    canvas.setItalic(false);
    // Every text whole inside its column, 10 pixels from each edge: the texts of a column too wide
    // for them at the rows' type all in one smaller type (measured at the larger type of the pages
    // after the first), a name still too wide on a second line.
    canvas.setFontSize(puntiDopo);
    canvas.setBold(false);
    // Each row's texts made once, for the sizing and for the printing.
    std::vector<std::array<QString, 15>> testi;
    testi.reserve(registro.righe.size());
    for (const RigaRegistro &r : registro.righe) {
        const std::array<QString, 15> &t = testi.emplace_back(testiRiga(r));
        for (size_t i = 0; i < col.size(); ++i)
            if (col[i].usata && !t[i].isEmpty())
                righe[i].fit(canvas, t[i]);
    }

    int y = 100;
    canvas.setFontSize(10);
    canvas.setBold(true);
    int h = canvas.textHeight(QStringLiteral("X"));
    // Reads y by reference, so it prints at the current height and the caller moves y afterwards.
    const auto centrato = [&](const QString &t) { canvas.textOut(W / 2 - canvas.textWidth(t) / 2, y, t); };
    centrato(ragione);
    y += h;
    centrato(ragion2);
    y += h;
    canvas.setBold(false);
    const QDate oggi = plat::Clock::today();
    static const char *mesi[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                   "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    centrato(QStringLiteral("%1 %2 %3")
                 .arg(oggi.day(), 2, 10, QLatin1Char('0'))
                 .arg(QLatin1String(mesi[oggi.month() - 1]))
                 .arg(oggi.year()));
    y += h / 2 + h;
    centrato(registro.titolo);
    y += 2 * h;

    int pagina = 1;
    int punti = puntiPrima;
    // Draws the column titles at the current y, prints the page number below B, and leaves y, the
    // font and h ready for the rows. Set y and punti before calling it, since h is measured from
    // punti.
    const auto intestazione = [&] {
        canvas.setFontSize(puntiIntestazione);
        canvas.setBold(false);
        const int h7 = canvas.textHeight(QStringLiteral("X"));
        for (const auto &c : col) {
            if (!c.usata)
                continue;
            canvas.rectangle(c.x, y - 10, c.x + c.w, y + h7 + 10);
            // A title is fitted on its own, so a long one does not shrink the figures below it.
            plat::FittedColumn titolo(c.x, c.x + c.w);
            titolo.fit(canvas, c.titolo);
            titolo.left(canvas, y, c.titolo);
        }
        y += h7 + 30;
        const QString numero = QStringLiteral("- %1 -").arg(pagina++);
        canvas.textOut(W / 2 - canvas.textWidth(numero) / 2, B + h7, numero);
        canvas.setFontSize(punti);
        h = canvas.textHeight(QStringLiteral("X"));
    };
    intestazione();
    for (const std::array<QString, 15> &t : testi) {
        int oltre = 0; // a name, or a figure too wide even at 6 points, takes further lines
        for (size_t i = 0; i < col.size(); ++i)
            if (col[i].usata && !t[i].isEmpty())
                oltre = std::max(oltre, righe[i].extraHeight(canvas, t[i]));
        // Only rows needing extra height are tested here; a plain row was already found to fit
        // after the row before it. With B at 3395 and h and oltre at 40, a row at y 3300 ends at
        // 3380 and stays, while one at 3320 would end at 3400 and moves to a new page.
        if (oltre > 0 && y + h + oltre >= B - 5) {
            canvas.newPage();
            y = 150;
            punti = puntiDopo;
            intestazione();
        }
        if (col[0].usata)
            righe[0].left(canvas, y, t[0]);
        for (size_t i = 1; i < col.size(); ++i)
            if (col[i].usata && !t[i].isEmpty())
                righe[i].right(canvas, y, t[i]);
        y += h + oltre;
        canvas.line(x0, y, x0 + larghezza, y);
        y += 7;
        // Also runs after the last row, so a full page sends the total to a new page with its own
        // titles.
        if (y + h >= B - 5) {
            canvas.newPage();
            y = 150;
            punti = puntiDopo;
            intestazione();
        }
    }
    y += h;
    canvas.textOut(x0 + 10, y, QStringLiteral("TOTALE"));
    // Against the name column; without it, the total column or the last one printed.
    const ColonnaRegistro *contro = nullptr;
    // The last loop does not stop at the first match, so it ends on the rightmost printed column.
    // With no column on, the pointer stays null and the total goes to the right edge.
    if (col[0].usata)
        contro = &col[0];
    else if (col[14].usata)
        contro = &col[14];
    else
        for (const auto &c : col)
            if (c.usata)
                contro = &c;
    canvas.setBold(true);
    const QString t = FormatImporto(false, registro.totale);
    if (contro) {
        // A fresh column, fitted after bold is switched on because the width is measured in that
        // type. Reusing the row column would bring in the size chosen for its texts.
        plat::FittedColumn totale(contro->x, contro->x + contro->w);
        totale.fit(canvas, t);
        totale.right(canvas, y, t);
    } else {
        canvas.textOut(x0 + W - canvas.textWidth(t) - 10, y, t);
    }
    canvas.setBold(false);
}

// One string per line of the file, with a tab after each cell, the last included. Titles and rows
// test the same switches in the same order, which is what keeps them aligned.
QStringList RigheExportRegistroIva(const Registro &registro, const OpzioniRegistro &o)
{
    const QString tab = QStringLiteral("\t");
    QStringList righe;
    righe << CellaExport(registro.titolo) << QStringLiteral(" ");
    QString testata;
    const auto titoli = [&](bool usata, std::initializer_list<const char *> nomi) {
        if (usata)
            for (const char *n : nomi)
                testata += QLatin1String(n) + tab;
    };
    titoli(o.ragioneSociale, {"RAGIONE SOCIALE"});
    titoli(o.partitaIva, {"PARTITA IVA"});
    titoli(o.numeroData, {"NUMERO", "DATA"});
    titoli(o.tipoDocumento, {"T.D."});
    titoli(o.riepiloghiIva,
           {"IMPONIBILE", "IVA", "IMPOSTA", "IMPONIBILE", "IVA", "IMPOSTA", "IMPONIBILE", "IVA", "IMPOSTA"});
    titoli(o.totale, {"TOTALE"});
    righe << testata;
    for (const RigaRegistro &r : registro.righe) {
        QString l;
        if (o.ragioneSociale)
            l += CellaExport(r.nome) + tab;
        if (o.partitaIva)
            l += CellaExport(r.partitaIva) + tab;
        if (o.numeroData)
            l += CellaExport(r.numero) + tab + CellaExport(r.data) + tab;
        if (o.tipoDocumento)
            l += CellaExport(r.tipo) + tab;
        if (o.riepiloghiIva) {
            for (int k = 0; k < 3; ++k) {
                if (r.aliquota[k] == -1) {
                    // Three empty cells hold the place of an unused rate; without them the total
                    // would slide left under another title.
                    l += tab + tab + tab;
                    continue;
                }
                l += CellaNumeroExport(FormatImporto(false, r.imponibile[k])) + tab +
                     CellaNumeroExport(testoAliquota(r.aliquota[k])) + tab +
                     CellaNumeroExport(FormatImporto(false, r.imposta[k])) + tab;
            }
        }
        if (o.totale)
            l += CellaNumeroExport(FormatImporto(false, r.totale)) + tab;
        righe << l;
    }
    // The total stands in the second cell whichever columns are on.
    righe << QStringLiteral(" ")
          << QStringLiteral("TOTALE") + tab + CellaNumeroExport(FormatImporto(false, registro.totale));
    return righe;
}

// Returns false when no printer is chosen, before anything is read; otherwise it returns the
// result of the print run.
bool StampaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return false;
    // Must be set before printing starts, because DisegnaRegistroIva picks columns and type sizes
    // from the shape of the page it receives.
    dest->landscape = opzioni.orizzontale;
    const plat::BusyCursor attesa; // a year of documents and their lines, then the pages
    // Read once, outside the drawing callback, which only uses the finished rows.
    const Registro registro = LeggiRegistroIva(database, opzioni);
    // Without a loaded configuration the two company lines are printed empty.
    const QString ragione = FConfig ? FConfig->Ragione : QString(),
                  ragion2 = FConfig ? FConfig->Ragion2 : QString();
    return EseguiStampa(*dest, 1, QStringLiteral("Registro IVA"), [&](plat::Canvas &canvas) {
        DisegnaRegistroIva(canvas, registro, opzioni, ragione, ragion2);
    });
}

bool EsportaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    // Asked before the register is read, so cancelling costs no reading and returns false.
    const QString file = ScegliFileExport(QStringLiteral("AV"));
    if (file.isEmpty())
        return false;
    return ScriviExport(file, RigheExportRegistroIva(LeggiRegistroIva(database, opzioni), opzioni));
}
