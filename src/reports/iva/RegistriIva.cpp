#include "RegistriIva.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "sales/creditnote/NotaAccreditoRoutines.h"

#include <QLocale>

#include <algorithm>

namespace {

QString titoloRegistro(RegistroIva r)
{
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
    double sconto = 0, spese = 0, aliquotaSpese = 0;
    QChar lettera;
    bool storno = false;
};

double valore(db::Table &t, const char *colonna)
{
    return t.hasField(QLatin1String(colonna)) ? t.fieldByName(colonna).asFloat() : 0.0;
}

// The lines of one document: every line of the table whose NUMREG is the document's, its amount
// less the header discount, by rate.
void AddRigheIva(db::Table &righe, int numreg, double sconto)
{
    righe.setRange(numreg, numreg);
    db::Field importo = righe.fieldByName("IMPORTO"), iva = righe.fieldByName("IVA");
    for (righe.first(); !righe.eof(); righe.next())
        AddIva(importo.asFloat() * (1 - sconto * 0.01), iva.asFloat());
}

// A credit note's free lines as the note sums them: quantity x price at the line's rate, no head
// discount. Notes of older data keep no IMPORTO on these lines.
void AddVociLibereNota(db::Table &righe, int numreg)
{
    righe.setRange(numreg, numreg);
    db::Field quantita = righe.fieldByName("QUANTITA"), prezzo = righe.fieldByName("PREZZO"),
              iva = righe.fieldByName("IVA");
    for (righe.first(); !righe.eof(); righe.next()) {
        VoceLibera v;
        v.quantita = quantita.asFloat();
        v.prezzo = prezzo.asFloat();
        if (v.prezzo != 0)
            AddIva(ImportoVoceLibera(v, DecDet), iva.asFloat());
    }
}

class Righe {
  public:
    explicit Righe(db::Database &db) : m_db(db) {}
    db::Table *tabella(QChar lettera)
    {
        QString nome;
        switch (lettera.unicode()) {
        case 'A':
            nome = QStringLiteral("ARCART_A");
            break;
        case 'B':
            nome = QStringLiteral("ARCART_B");
            break;
        case 'C':
            nome = QStringLiteral("ARCART_C");
            break;
        case 'F':
        case 'N':
            nome = QStringLiteral("ARCART_V");
            break;
        case 'R':
            nome = QStringLiteral("ARCART_R");
            break;
        case 'Z':
            nome = QStringLiteral("ARCART_F");
            break;
        case 'S':
            nome = QStringLiteral("ARCART_S");
            break; // the free extra lines
        default:
            return nullptr;
        }
        auto &t = m_aperte[nome];
        if (!t) {
            t = std::make_unique<db::Table>(&m_db, nome, QStringLiteral("NUMREG"));
            t->open();
        }
        return t.get();
    }

  private:
    db::Database &m_db;
    std::map<QString, std::unique_ptr<db::Table>> m_aperte;
};

} // namespace

Registro LeggiRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    Registro registro;
    registro.titolo = titoloRegistro(opzioni.registro) + opzioni.dal;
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
        db::Field cliente1 = acquisti ? db::Field() : t.fieldByName("CLIENT1");
        db::Field piva = t.fieldByName(ricevute ? "PIVA" : "PIVACF");
        db::Field numero = t.fieldByName(ricevute ? "NUMERO" : "NUMFAT");
        db::Field data = t.fieldByName(ricevute ? "DATA" : "DATAFAT");
        for (t.first(); !t.eof(); t.next()) {
            Testata d;
            d.mydata = mydata.asString();
            if (d.mydata < K)
                continue;
            const QString kind = tipo.asString();
            d.storno = kind == QLatin1String("R") || kind == QLatin1String("N");
            if (d.storno && !opzioni.includiNaR)
                continue;
            d.ordine = numero.asFloat();
            d.numreg = numreg.asInteger();
            RigaRegistro &r = d.riga;
            r.nome = acquisti ? nome.asString() : nome.asString() + QLatin1Char(' ') + cliente1.asString();
            r.partitaIva = piva.asString();
            r.numero = TestoNumero(numero.asFloat());
            if (fatture)
                r.numero += t.fieldByName("SUFFISSO").asString();
            r.data = data.asString();
            r.tipo = kind;
            r.totale = totale.asFloat();
            d.sconto = valore(t, "SCONTO");
            const double incasso = valore(t, "SPESEI");
            double trasporto = valore(t, "SPESET");
            // Carriage forward ("assegnato"): the customer pays the carrier, not the invoice.
            if (fatture && t.fieldByName("NUMDOC").asString().left(9).toUpper() == QLatin1String("ASSEGNATO"))
                trasporto = 0;
            d.spese = incasso + trasporto;
            d.aliquotaSpese = acquisti ? aliquotaSpeseAcquisti : valore(t, "IMPOSPE");
            d.lettera = kind.isEmpty() ? QChar() : kind.at(0);
            if (acquisti && d.lettera == QLatin1Char('F'))
                d.lettera = QLatin1Char('A');
            documenti.push_back(std::move(d));
        }
    }
    std::stable_sort(documenti.begin(), documenti.end(), [](const Testata &a, const Testata &b) {
        return a.mydata != b.mydata ? a.mydata < b.mydata : a.ordine < b.ordine;
    });

    Righe righe(database);
    db::Table bolle(&database, acquisti ? QStringLiteral("BOLLEACQ") : QStringLiteral("BOLLE"),
                    QStringLiteral("NRIFPERBOL"));
    if (!ricevute)
        bolle.open();
    for (const Testata &d : documenti) {
        AzzeraIva();
        if (d.spese > 0)
            AddIva(d.spese, d.aliquotaSpese);
        if (d.lettera == QLatin1Char('S') && !ricevute) {
            // A deferred invoice: the lines of the delivery notes it includes.
            db::Table *tab = righe.tabella(acquisti ? QLatin1Char('C') : QLatin1Char('B'));
            std::vector<int> note;
            bolle.setRange(d.numreg, d.numreg);
            for (bolle.first(); !bolle.eof(); bolle.next())
                note.push_back(bolle.fieldByName("NUMREG").asInteger());
            for (int n : note)
                AddRigheIva(*tab, n, d.sconto);
        } else if (db::Table *tab = righe.tabella(d.lettera); tab && d.lettera != QLatin1Char('S')) {
            AddRigheIva(*tab, d.numreg, d.sconto);
        }
        // The extra lines of deferred invoices and credit notes belong to their taxable amount.
        if (fatture && d.lettera == QLatin1Char('S'))
            AddRigheIva(*righe.tabella(QLatin1Char('S')), d.numreg, d.sconto);
        else if (fatture && d.lettera == QLatin1Char('N'))
            AddVociLibereNota(*righe.tabella(QLatin1Char('S')), d.numreg);
        RigaRegistro r = d.riga;
        for (int k = 0; k < 3; ++k) {
            r.aliquota[k] = IvaAliquota[k + 1];
            r.imponibile[k] = IvaImponibile[k + 1];
            r.imposta[k] = IvaImposta[k + 1];
        }
        registro.totale += d.storno ? -r.totale : r.totale;
        registro.righe.push_back(std::move(r));
    }
    return registro;
}

namespace {

struct ColonnaRegistro {
    int peso;
    QString titolo;
    bool usata;
    int x = 0, w = 0;
};

QString accorcia(plat::Canvas &c, QString testo, int larghezza)
{
    while (!testo.isEmpty() && c.textWidth(testo) > larghezza)
        testo.chop(1);
    return testo;
}

} // namespace

void DisegnaRegistroIva(plat::Canvas &canvas, const Registro &registro, const OpzioniRegistro &o,
                        const QString &ragione, const QString &ragion2)
{
    const int W = canvas.pageWidth() - 100, x0 = 50, B = (canvas.pageHeight() / 100) * 97;
    const bool verticale = canvas.pageWidth() < canvas.pageHeight();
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
    const int unita = W / pesi;
    int x = x0;
    for (auto &c : col) {
        c.x = x;
        c.w = c.usata ? c.peso * unita : 0;
        x += c.w;
    }
    const int larghezza = x - x0;

    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);
    int y = 100;
    canvas.setFontSize(10);
    canvas.setBold(true);
    canvas.setItalic(false);
    int h = canvas.textHeight(QStringLiteral("X"));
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
    const auto intestazione = [&] {
        canvas.setFontSize(puntiIntestazione);
        canvas.setBold(false);
        const int h7 = canvas.textHeight(QStringLiteral("X"));
        for (const auto &c : col) {
            if (!c.usata)
                continue;
            canvas.rectangle(c.x, y - 10, c.x + c.w, y + h7 + 10);
            leftTextInColumn(canvas, c.x, c.x + c.w, y, c.titolo);
        }
        y += h7 + 30;
        const QString numero = QStringLiteral("- %1 -").arg(pagina++);
        canvas.textOut(W / 2 - canvas.textWidth(numero) / 2, B + h7, numero);
        canvas.setFontSize(punti);
        h = canvas.textHeight(QStringLiteral("X"));
    };
    intestazione();
    // Every text inside its column, 10 pixels from each edge: the name shortened, the figures
    // in a smaller type where the page's is too wide for the column.
    const auto aDestra = [&](const ColonnaRegistro &c, const QString &t) {
        if (c.usata)
            rightTextInColumn(canvas, c.x, c.x + c.w, y, t);
    };
    for (const RigaRegistro &r : registro.righe) {
        if (col[0].usata)
            canvas.textOut(col[0].x + 10, y, accorcia(canvas, r.nome, col[0].w - 20));
        aDestra(col[1], r.partitaIva);
        aDestra(col[2], r.numero);
        aDestra(col[3], r.data);
        aDestra(col[4], r.tipo);
        for (int k = 0; k < 3; ++k) {
            if (r.aliquota[k] == -1)
                continue;
            aDestra(col[5 + 3 * k], FormatImporto(false, r.imponibile[k]));
            aDestra(col[6 + 3 * k], testoAliquota(r.aliquota[k]));
            aDestra(col[7 + 3 * k], FormatImporto(false, r.imposta[k]));
        }
        aDestra(col[14], FormatImporto(false, r.totale));
        y += h;
        canvas.line(x0, y, x0 + larghezza, y);
        y += 7;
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
    if (contro)
        rightTextInColumn(canvas, contro->x, contro->x + contro->w, y, t);
    else
        canvas.textOut(x0 + W - canvas.textWidth(t) - 10, y, t);
    canvas.setBold(false);
}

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
    righe << QStringLiteral(" ")
          << QStringLiteral("TOTALE") + tab + CellaNumeroExport(FormatImporto(false, registro.totale));
    return righe;
}

bool StampaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return false;
    dest->landscape = opzioni.orizzontale;
    const plat::BusyCursor attesa; // a year of documents and their lines, then the pages
    const Registro registro = LeggiRegistroIva(database, opzioni);
    const QString ragione = FConfig ? FConfig->Ragione : QString(),
                  ragion2 = FConfig ? FConfig->Ragion2 : QString();
    return EseguiStampa(*dest, 1, QStringLiteral("Registro IVA"), [&](plat::Canvas &canvas) {
        DisegnaRegistroIva(canvas, registro, opzioni, ragione, ragion2);
    });
}

bool EsportaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni)
{
    const QString file = ScegliFileExport(QStringLiteral("AV"));
    if (file.isEmpty())
        return false;
    return ScriviExport(file, RigheExportRegistroIva(LeggiRegistroIva(database, opzioni), opzioni));
}
