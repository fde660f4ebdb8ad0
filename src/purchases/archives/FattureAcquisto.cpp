/*
 * Describes the purchase invoice archive to the browser: sort orders, filter, columns, editors,
 * deletion rules, export and extra buttons. Immediate and deferred invoices share the table
 * ACQUISTI, and the TIPO field of a row decides how it is shown, which editor opens it and what is
 * released when it is deleted. The function only fills in a MembroArchivio; its callbacks run
 * later, on the browser that holds it.
 */
#include "purchases/archives/AperturaEditori.h"
#include "foundation/startup/Lanciatori.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/rate/Arcpagam.h"
#include "purchases/archives/MembriAcquisti.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

MembroArchivio MembroFattureAcquisto()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FArcFatAcq"), QStringLiteral("Archivio Fatture Acquisto"),
                                   QStringLiteral("ARCHIVIO FATTURE ACQUISTO"), QStringLiteral("ACQUISTI"),
                                   QStringLiteral("MYDATA"));
    m.ordini = {{QStringLiteral("Fornitore"), QStringLiteral("FORNITORE")},
                {QStringLiteral("Numero Fattura"), QStringLiteral("NUMERO")},
                {QStringLiteral("Data Fattura"), QStringLiteral("MYDATA")},
                {QStringLiteral("Numero Carico"), QStringLiteral("NUMFAT")}};
    m.ordineIniziale = 2;
    m.primoDopoOrdine = true;
    // Returns live in the same table and have their own archive.
    m.filtro.fissa = db::Filter::ne(QStringLiteral("TIPO"), QStringLiteral("R"));
    FiltroFornitore(m, "CCliente");
    m.filtro.numero = QStringLiteral("NUMERO"); // the supplier's invoice number, not the load number
    m.filtro.numeroTesto = true;

    ColonnaArchivio id = Colonna(QStringLiteral("FDT"), QStringLiteral("I/D"));
    // Translates the stored letter for the grid: TIPO "F" shows as I, "S" as D, and any other
    // value leaves the cell empty.
    id.testo = [](db::Table &t) {
        const QString tipo = t.fieldByName("TIPO").asString();
        return tipo == QLatin1String("F")   ? QStringLiteral("I")
               : tipo == QLatin1String("S") ? QStringLiteral("D")
                                            : QString();
    };
    ColonnaArchivio carico = Colonna(QStringLiteral("NUMFAT"), QStringLiteral("N° Carico"));
    carico.destra = true;
    // The supplier's own number: letters and a year as often as not.
    ColonnaArchivio numero = Colonna(QStringLiteral("NUMERO"), QStringLiteral("Numero"));
    numero.campione = QStringLiteral("AA/0000/00");
    m.colonne = ConImporti({id, ColonnaResto(QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), numero, carico,
                            ColonnaResto(QStringLiteral("PAGAMENTO"), QStringLiteral("Pagamento"))});

    // Written out instead of using ApriAcquisto, which knows a single opening function, while here
    // the row's TIPO chooses between two. A new document is an immediate invoice, and a row that
    // is not "F" goes to the deferred editor.
    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        if (nuovo)
            nuovaFatturaAcquisto(a);
        else if (a.TTable.fieldByName("TIPO").asString() == QLatin1String("F"))
            apriFatturaAcquisto(a, a.TTable.fieldByName("NUMREG").asInteger());
        else
            apriFatturaDifferitaAcquisto(a, a.TTable.fieldByName("NUMREG").asInteger());
    };
    // The editors work on the browser's own tables, so they have to be closed before those tables
    // go.
    m.rilascia = chiudiEditoriAcquisto;
    m.elimina.oggetto = QStringLiteral("la fattura");
    // A deferred invoice has no lines of its own: its delivery notes go free.
    m.elimina.perTipo = {{QStringLiteral("F"), {QStringLiteral("ARCART_A")}}};
    m.elimina.tipoConBolle = QStringLiteral("S");
    m.elimina.tabellaBolle = QStringLiteral("BOLLEACQ");

    // Listed and exported by the supplier's number, like the filter above, and not by the load
    // number in NUMFAT.
    ElencoAcquisti(m, QStringLiteral("FATTURE ACQUISTO"), QStringLiteral("NUMERO"), QStringLiteral("CA"),
                   QStringLiteral("ELENCO FATTURE ACQUISTO"));

    // The suppliers' instalments, the purchases chart and the suppliers' down payments.
    m.pulsanti = {
        {"BArcRiba", QStringLiteral("Pagamenti"), {}, [](TFArchivioBrowser &) { MostraRate(false, 0); }},
        {"Bistogramma", QStringLiteral("Grafico"), {},
         [](TFArchivioBrowser &) { Lanciatori::ApriIstogramma(1, 0, false, QStringLiteral("TOTALE ACQUISTI")); }},
        {"BArcRidi", QStringLiteral("Acconti"), {}, [](TFArchivioBrowser &) { MostraAcconti(false, 0); }}};
    return m;
}
