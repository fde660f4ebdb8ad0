/*
 * Turns a terminal's text file into orders or goods loads, creating the articles it lacks. Leggi
 * parses the file into m_righe without touching the database, and Scrivi writes those lines, so
 * Leggi must come first. Scrivi checks through numeriBastano that the article numbers suffice,
 * then works in one transaction, where a change of document number closes one document and opens
 * the next. The current document lives in members such as m_numReg, m_netto and m_controllo: the
 * opening methods set them, the line methods add to them and chiudiTestata turns them into header
 * totals.
 */
#include "ImportPalmare.h"

#include "CodiciArticolo.h"
#include "db/Table.h"
#include "foundation/cards/RoutineSchede.h"
#include "foundation/startup/Config.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"

#include <QCheckBox>

#include <climits>

namespace {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// A whole number as the terminal writes it; false for anything else, 32-bit range included.
bool intero(const QString &testo, int &valore)
{
    // Read as 64 bits first, so that 3000000000 is seen to be out of range instead of wrapping. On
    // false valore keeps what it held.
    qint64 v = 0;
    if (!LeggiIntero(testo, v) || v < INT_MIN || v > INT_MAX)
        return false;
    valore = int(v);
    return true;
}

// For the load fields that Leggi does not check: an empty or unreadable code or quantity counts as
// 0.
int interoOZero(const QString &testo)
{
    int v = 0;
    return intero(testo, v) ? v : 0;
}

} // namespace

// The cursors and defaults that one run of Scrivi works with. ARTICOLI is opened twice so that a
// search by barcode and one by code each keep their own index and position. testata and righe get
// their table names later, because these depend on the kind of document.
struct TImportPalmare::Tabelle {
    explicit Tabelle(db::Database &db)
        : articoli(&db, s("ARTICOLI"), s("BARCODE")), perCodice(&db, s("ARTICOLI"), s("CODICE")),
          clienti(&db, s("CLIENTI"), s("CODICE")), fornitori(&db, s("FORNITOR"), s("CODICE")), testata(&db),
          righe(&db)
    {
    }
    db::Table articoli;  // by BARCODE
    db::Table perCodice; // the same table by CODICE
    db::Table clienti;
    db::Table fornitori; // a cursor of our own: the shared supplier lookup is left alone
    db::Table testata;
    db::Table righe;
    std::unique_ptr<NumeriArticolo> numeri; // the numbers the new articles get
    // The company record's defaults.
    double impoSpe = 0;
    // Becomes the IVA of the articles created by nuovoArticolo.
    double impoBol = 0;
    QString esIva;
    QString annotazioni;
    bool prezzoIva = false;
};

TImportPalmare::TImportPalmare(db::Database &db, Tipo tipo) : m_db(db), m_tipo(tipo) {}

// Defined here, where Tabelle is a complete type, because a unique_ptr needs that to delete it.
TImportPalmare::~TImportPalmare() = default;

// Checks the fields whose failure must stop the import, throwing RigaNonValida with the line
// number, so that a bad line is found before Scrivi changes anything.
void TImportPalmare::Leggi(const QByteArray &contenuto)
{
    m_righe.clear();
    // Lines end with CR LF, LF or CR alone, whatever the terminal writes.
    QList<QByteArray> linee;
    // An empty line is kept as an empty entry, but a line break at the very end adds none: "a", CR
    // LF, CR LF, "b", CR LF gives "a", "" and "b".
    for (qsizetype at = 0; at < contenuto.size();) {
        qsizetype end = at;
        while (end < contenuto.size() && contenuto[end] != '\r' && contenuto[end] != '\n')
            ++end;
        linee << contenuto.mid(at, end - at);
        // CR LF counts as one break; taken as two it would put an empty line after the header, and
        // the data would end there.
        if (end < contenuto.size() && contenuto[end] == '\r' && end + 1 < contenuto.size() &&
            contenuto[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    // Needed beside precedente, because 0 is a valid document number and could not mark that no
    // document has begun.
    bool aperto = false;
    int precedente = 0;
    // Line 1 is the terminal's header; an empty line or the end of the file ends the data.
    for (int i = 1; i < linee.size(); ++i) {
        const QByteArray &linea = linee[i];
        if (linea.isEmpty())
            break;
        Riga r;
        r.numero = i + 1;
        // Fields of an order: document, barcode, quantity, customer code, customer name. Fields of
        // a load: document, article code, description, barcode, quantity, supplier code,
        // supplier's document number. A missing field reads as empty text, so a short line fails
        // the number checks instead of reading past the list.
        r.campi = db::fromCodepage(linea.constData(), int(linea.size())).split(QLatin1Char(';'));
        if (!intero(r.campi.value(0), r.documento))
            throw RigaNonValida(r.numero, m_tipo == Tipo::Ordini
                                              ? QStringLiteral("numero d'ordine non valido")
                                              : QStringLiteral("numero di carico non valido"));
        if (m_tipo == Tipo::Ordini) {
            int n = 0;
            if (!intero(r.campi.value(2), n))
                throw RigaNonValida(r.numero, QStringLiteral("quantità non valida"));
            // The customer is checked on a document's first line only, since Scrivi takes it from
            // there and ignores it on the others.
            const bool nuovo = !aperto || r.documento != precedente;
            if (nuovo && !intero(r.campi.value(3), n))
                throw RigaNonValida(r.numero, QStringLiteral("codice cliente non valido"));
        }
        aperto = true;
        precedente = r.documento;
        m_righe.push_back(r);
    }
}

bool TImportPalmare::numeriBastano() const
{
    // The articles the file's lines will create, taken in file order as Scrivi takes them, with
    // the numbers they will get.
    db::Table perBarcode(&m_db, s("ARTICOLI"), s("BARCODE"));
    db::Table perCodice(&m_db, s("ARTICOLI"), s("CODICE"));
    perBarcode.open();
    perCodice.open();
    std::set<QString> barcodes, codici;
    // The trial draws from an instance of its own; Scrivi makes a new one for the real articles.
    NumeriArticolo numeri(m_db);
    for (const Riga &r : m_righe) {
        QString barcode;
        bool trovato = false;
        // The same choice that RigaOrdine, RigaCarico and articolo make, and it must stay in step
        // with them. An order goes by barcode; a load goes by code up to 100000 and by barcode
        // above, so code 250 is looked up in CODICE and 100001 is not.
        if (m_tipo == Tipo::Ordini || interoOZero(r.campi.value(1)) > 100000) {
            barcode = r.campi.value(m_tipo == Tipo::Ordini ? 1 : 3);
            trovato = !barcode.isEmpty() && (barcodes.count(barcode) || perBarcode.findKey(barcode));
        } else {
            barcode = r.campi.value(3);
            const QString codice = QString::number(interoOZero(r.campi.value(1)));
            trovato = codici.count(codice) || perCodice.findKey(codice);
        }
        if (trovato)
            continue;
        // A line without barcode that goes by barcode takes a number each time, while two lines
        // with the same new barcode take one between them.
        const int numero = numeri.prossimo();
        if (numero >= kFineNumeriArticolo)
            return false;
        // Remembered as well, because a later load line may name the new article by the number it
        // has just been given.
        codici.insert(QString::number(numero));
        if (!barcode.isEmpty())
            barcodes.insert(barcode);
    }
    return true;
}

// Writes the whole file or nothing: an exception from any document leaves before the commit.
void TImportPalmare::Scrivi()
{
    Documenti = 0;
    ArticoliCreati = 0;
    SenzaBarcode.clear();
    // Past this point there is at least one line, so the closing call after the loop has an open
    // document.
    if (m_righe.empty())
        return;
    if (!numeriBastano())
        throw ArticoliEsauriti();

    t = std::make_unique<Tabelle>(m_db);
    t->numeri = std::make_unique<NumeriArticolo>(m_db);
    {
        // With no row in CONFIG the defaults stay at zero and empty text.
        db::Table config(&m_db, s("CONFIG"));
        config.open();
        config.first();
        if (!config.eof()) {
            t->impoSpe = config[s("IMPOSPE")].asFloat();
            t->impoBol = config[s("IMPOBOL")].asFloat();
            t->esIva = config[s("ESIVA")].asString();
            t->annotazioni = config[s("NEWANNOTA")].asString();
        }
        t->prezzoIva = FConfig && FConfig->Prezzoiva->isChecked();
    }
    const bool ordini = m_tipo == Tipo::Ordini;
    t->articoli.open();
    t->perCodice.open();
    if (ordini)
        t->clienti.open();
    else
        t->fornitori.open();
    // The line table stays open for the whole run, whereas the header table is reopened under
    // another index for each opening and closing.
    t->righe.setTableName(ordini ? s("ARCART_L") : s("ARCART_O"));
    t->righe.setIndexName(s("NUMREG"));
    t->righe.open();

    db::Transaction tx(m_db, ordini ? QStringLiteral("ordini dal palmare") : QStringLiteral("carichi dal palmare"));
    bool aperto = false;
    int precedente = 0;
    int codiceCliente = 0;
    for (const Riga &r : m_righe) {
        // A document is a run of neighbouring lines with the same number: 7, 7, 8, 7 makes three
        // documents.
        if (!aperto || r.documento != precedente) {
            if (aperto)
                ordini ? ChiudiOrdine() : ChiudiCarico();
            // Set after the previous document is closed, because chiudiTestata names m_documento
            // when it refuses one.
            m_documento = r.documento;
            if (ordini)
                codiceCliente = ApriOrdine(r.campi.value(3), r.campi.value(4));
            else
                ApriCarico(r.campi.value(6), r.campi.value(5));
            aperto = true;
            precedente = r.documento;
        }
        if (ordini)
            RigaOrdine(r, codiceCliente);
        else
            RigaCarico(r);
    }
    // The loop closes a document only when the next one begins, so the last is closed here.
    ordini ? ChiudiOrdine() : ChiudiCarico();
    tx.commit();
    t.reset();
    m_controllo.reset();
}

// Finds the customer by code, then by name, and otherwise creates one; the header is then filled
// from the row the customer cursor stands on. Returns that customer's code, which can differ from
// the one in the file.
int TImportPalmare::ApriOrdine(const QString &codice, const QString &nome)
{
    db::Table &c = t->clienti;
    int numero = 0;
    intero(codice, numero); // checked when the file was read
    // Set each time, since the search by name for an earlier order may have left the index on
    // NOME.
    c.setIndexName(s("CODICE"));
    bool trovato = c.findKey(numero);
    if (!trovato) {
        c.setIndexName(s("NOME"));
        trovato = c.findKey(nome);
    }
    if (!trovato) {
        const int nuovo = CodiceLibero(m_db); // never a code another customer or a supplier holds
        c.append();
        c[s("CODICE")].setInteger(nuovo);
        c[s("NOME")].setString(nome);
        c[s("DETING")].setBoolean(false);
        c[s("DESTINAZIO")].setString(s("IDEM"));
        c[s("ISESIVA")].setBoolean(false);
        c[s("LISTINO")].setInteger(1);
        c.post();
        // Back to the new row by its code, because the header below copies its fields from this
        // cursor.
        c.setIndexName(s("CODICE"));
        c.findKey(nuovo);
    }

    m_numReg = NextCounter(m_db, s("VENDITE"), 1);
    m_data = TestoData(plat::Clock::today());

    db::Table &h = t->testata;
    h.close();
    h.setTableName(s("ORDINICL"));
    h.setIndexName(s("NUMANNO"));
    h.open();
    h.first();
    // The number follows that of the first row in NUMANNO order, which relies on the index listing
    // the latest document first; an empty table starts at 1.
    const int numFat = h.eof() ? 1 : SeqNumAnno(h[s("NUMANNO")].asFloat() + 1);
    const QString myData = MakeMyData(m_data);

    h.append();
    h[s("NUMREG")].setInteger(m_numReg);
    h[s("DATAFAT")].setString(m_data);
    h[s("DATAT")].setString(m_data);
    h[s("ORATR")].setString(plat::Clock::now().toString(s("hh:mm")));
    h[s("NUMFAT")].setInteger(numFat);
    h[s("TIPO")].setString(s("L"));
    h[s("IMPOSPE")].setFloat(t->impoSpe);
    h[s("ASPETTO")].setString(s("VISTA"));
    h[s("CASUALE")].setString(s("VENDITA"));
    h[s("CONSEGNA")].setString(s("Mittente"));
    h[s("PAGATO")].setBoolean(false);
    h[s("ESIVA")].setString(t->esIva);
    h[s("NRIFPERBOL")].setInteger(0);
    h[s("ANNOTAZ")].setString(t->annotazioni);
    h[s("MYDATA")].setString(myData);
    h[s("NUMANNO")].setString(myData.left(4) + FormatNumAnno(QString::number(numFat)));
    h[s("AUTOMATICO")].setBoolean(true);
    for (const char *col : {"ISBANCA", "ISACCONTI", "SRATA1", "SRATA2", "SRATA3", "SRATA4"})
        h[s(col)].setBoolean(false);
    h[s("NUMCLI")].setString(c[s("CODICE")].asString());
    h[s("CLIENTE")].setString(c[s("NOME")].asString());
    for (const char *col :
         {"CLIENT1", "ADDRESS", "CAP", "CITTA", "PROV", "PIVACF", "CODFISC", "AGENTE", "NUMAGE", "ZONA",
          "BANCA", "DESTINAZIO", "DESTINAZI1", "ABI", "CAB", "SCONTO", "SPESEI", "SPESET"})
        CopiaValore(c[s(col)], h[s(col)]);
    h[s("BOLLIE")].setBoolean(c[s("BOLLI")].asBoolean());
    const QString pagamento = c[s("PAGAMENTO")].asString();
    h[s("PAGAMENTO")].setString(pagamento.isEmpty() ? s("Rimessa Diretta") : pagamento);
    // An exempt customer's own reason replaces the company default set above, and the expenses are
    // cleared.
    if (c[s("ISESIVA")].asBoolean()) {
        h[s("ESIVA")].setString(c[s("MOTESIVA")].asString());
        h[s("IMPOSPE")].setFloat(0);
    }
    h.post();

    m_controllo = std::make_unique<ControlloDocumento>(m_db, s("ORDINICL"));
    // Each document gets a new check and new sums, so nothing carries over from the one before.
    m_controllo->scontoTestata(h[s("SCONTO")].asFloat());
    m_netto = 0;
    m_iva = 0;
    return c[s("CODICE")].asInteger();
}

void TImportPalmare::RigaOrdine(const Riga &riga, int codiceCliente)
{
    db::Table &a = articolo(riga.campi.value(1), 0, false, s("NUOVO ARTICOLO"), riga.numero);
    int quantita = 0;
    intero(riga.campi.value(2), quantita); // checked when the file was read
    // A PREZZO1 of 10.00 with SCONTO 10 and quantity 3 gives 27.00, and IVA 22 adds 5.94 to m_iva.
    // The sums are kept as they come; DecTot is applied when the document is closed.
    const double importo = a[s("PREZZO1")].asFloat() * (1 - a[s("SCONTO")].asFloat() / 100) * quantita;
    m_netto += importo;
    m_iva += importo * a[s("IVA")].asFloat() / 100;

    db::Table &l = t->righe;
    l.append();
    l[s("NUMREG")].setInteger(m_numReg);
    // Copied into the line, so the order keeps its own text, rate and discount beside the
    // article's.
    for (const char *col :
         {"BARCODE", "CODEDUE", "CODICE", "DESCRIZION", "MISURA", "PESO", "REPARTO", "IVA", "SCONTO"})
        CopiaValore(a[s(col)], l[s(col)]);
    l[s("QUANTITA")].setInteger(quantita);
    l[s("PREZZO")].setFloat(a[s("PREZZO1")].asFloat());
    l[s("IMPORTO")].setFloat(importo);
    l[s("PROVVIGIO")].setFloat(a[s("PROVVIGION")].asFloat());
    l[s("DATAREG")].setString(m_data);
    l[s("TIPO")].setString(s("L"));
    l[s("NUMCLI")].setString(QString::number(codiceCliente));
    l[s("PREZZOACQ")].setFloat(a[s("PREZZOACQ")].asFloat() * (1 - a[s("SCOACQ")].asFloat() / 100));
    // Reads the fields just set, so it has to follow them; what it finds is asked for through
    // motivo in chiudiTestata.
    controllaRiga(l);
    l.post();
}

void TImportPalmare::controllaRiga(db::Table &l)
{
    const QString descrizione = l[s("DESCRIZION")].asString();
    m_controllo->riga(l[s("SCONTO")].asFloat(), descrizione,
                      RigaConContenuto(descrizione, l[s("CODICE")].asFloat(), l[s("CODEDUE")].asString(),
                                       l[s("BARCODE")].asString()));
}

void TImportPalmare::ChiudiOrdine()
{
    chiudiTestata(s("ORDINICL"));
}

void TImportPalmare::ChiudiCarico()
{
    chiudiTestata(s("ORDINI"));
}

void TImportPalmare::chiudiTestata(const QString &tabella)
{
    db::Table &h = t->testata;
    // The opening methods use the header under a numbering index; it is reopened by NUMREG to find
    // the document through m_numReg.
    h.close();
    h.setTableName(tabella);
    h.setIndexName(s("NUMREG"));
    h.open();
    if (!h.findKey(m_numReg))
        throw db::DbError(QStringLiteral("%1: documento %2 non trovato").arg(tabella).arg(m_numReg));
    // What the document's editor would refuse refuses the whole file: the save is taken back.
    m_controllo->totale("IMPONIBILE", m_netto, DecTot);
    m_controllo->totale("IMPOSTA", m_iva, DecTot);
    m_controllo->totale("TOTALE", m_netto + m_iva, DecTot);
    // Asked once lines and totals have been handed over, and before the header is edited.
    if (const QString motivo = m_controllo->motivo(); !motivo.isEmpty())
        throw DocumentoRifiutato(m_documento, motivo);
    h.edit();
    ScriviTotaleTestata(h, "IMPONIBILE", m_netto, DecTot);
    ScriviTotaleTestata(h, "IMPOSTA", m_iva, DecTot);
    ScriviTotaleTestata(h, "TOTALE", m_netto + m_iva, DecTot);
    h.post();
    ++Documenti;
}

void TImportPalmare::ApriCarico(const QString &numero, const QString &fornitore)
{
    m_numReg = NextCounter(m_db, s("ACQUISTI"), 1);
    m_data = TestoData(plat::Clock::today());

    db::Table &f = t->fornitori;
    int codice = 0;
    // A code that names no supplier leaves the header without name and address.
    const bool trovato = intero(fornitore, codice) && f.findKey(codice);

    db::Table &h = t->testata;
    h.close();
    h.setTableName(s("ORDINI"));
    h.setIndexName(s("NUMFAT"));
    h.open();
    h.first();
    // As with orders, the first row in index order is taken as the latest number.
    const int numFat = h.eof() ? 1 : h[s("NUMFAT")].asInteger() + 1;

    h.append();
    h[s("NUMREG")].setInteger(m_numReg);
    h[s("DATAFAT")].setString(m_data);
    h[s("NUMFAT")].setInteger(numFat);
    // The supplier's document number as read goes into NUMERO, apart from our own running number
    // in NUMFAT.
    h[s("NUMERO")].setString(numero);
    h[s("TIPO")].setString(s("O"));
    h[s("PAGATO")].setBoolean(false);
    h[s("MYDATA")].setString(MakeMyData(m_data));
    h[s("AUTOMATICO")].setBoolean(true);
    for (const char *col : {"ISBANCA", "ISACCONTI", "SRATA1", "SRATA2", "SRATA3", "SRATA4"})
        h[s(col)].setBoolean(false);
    // Stored as the file has it, even when no supplier answers to it.
    h[s("NUMFOR")].setString(fornitore);
    QString pagamento;
    if (trovato) {
        h[s("FORNITORE")].setString(f[s("NOME")].asString());
        h[s("INDIRIZZO")].setString(f[s("ADDRESS")].asString());
        for (const char *col : {"CAP", "CITTA", "PROV", "PIVACF"})
            CopiaValore(f[s(col)], h[s(col)]);
        pagamento = f[s("PAGAMENTO")].asString();
    }
    h[s("PAGAMENTO")].setString(pagamento.isEmpty() ? s("Rimessa diretta") : pagamento);
    h.post();

    m_controllo = std::make_unique<ControlloDocumento>(m_db, s("ORDINI"));
    m_netto = 0;
    m_iva = 0;
}

void TImportPalmare::RigaCarico(const Riga &riga)
{
    // An unreadable code becomes 0 and is therefore searched by code, just as numeriBastano counts
    // it.
    const int codice = interoOZero(riga.campi.value(1));
    const int quantita = interoOZero(riga.campi.value(4));
    db::Table &a =
        articolo(riga.campi.value(3), codice, codice <= 100000, riga.campi.value(2).toUpper(), riga.numero);
    const double prezzo = a[s("PREZZOACQ")].asFloat();
    const double sconto = a[s("SCOACQ")].asFloat();
    // Price and discount come from the article, not from the file: PREZZOACQ 5.00 with SCOACQ 20
    // and quantity 10 gives 40.00.
    const double importo = prezzo * (1 - sconto / 100) * quantita;
    m_netto += importo;
    m_iva += importo * a[s("IVA")].asFloat() / 100;

    db::Table &l = t->righe;
    l.append();
    l[s("NUMREG")].setInteger(m_numReg);
    for (const char *col : {"BARCODE", "CODEDUE", "CODICE", "DESCRIZION", "MISURA", "PESO", "REPARTO", "IVA"})
        CopiaValore(a[s(col)], l[s(col)]);
    l[s("QUANTITA")].setInteger(quantita);
    l[s("PREZZO")].setFloat(prezzo);
    l[s("SCONTO")].setFloat(sconto);
    l[s("IMPORTO")].setFloat(importo);
    l[s("PROVVIGIO")].setFloat(a[s("PROVVIGION")].asFloat());
    l[s("DATAREG")].setString(m_data);
    l[s("NUMCLI")].setString(riga.campi.value(5));
    controllaRiga(l);
    l.post();
}

// Returns a cursor standing on the article, created if need be. It may be either of the two
// ARTICOLI cursors, and the next call can move it, so callers read what they need before asking
// for another article.
db::Table &TImportPalmare::articolo(const QString &barcode, int codice, bool perCodice,
                                    const QString &descrizione, int riga)
{
    if (perCodice) {
        if (TrovaCodice(t->perCodice, QStringLiteral("CODICE"), codice))
            return t->perCodice;
    } else if (barcode.isEmpty()) {
        // An empty barcode would match whichever article has none.
        SenzaBarcode << riga;
    } else if (t->articoli.findKey(barcode)) {
        return t->articoli;
    }
    // The new article gets the next number, not the one asked for: a load line with an unknown
    // code 250 may create article 1301. It is then looked up again by that number, so that the
    // returned cursor stands on the stored row.
    const int n = nuovoArticolo(descrizione, barcode);
    if (!TrovaCodice(t->perCodice, QStringLiteral("CODICE"), n))
        throw db::DbError(QStringLiteral("ARTICOLI: articolo %1 non trovato").arg(n));
    return t->perCodice;
}

int TImportPalmare::nuovoArticolo(const QString &descrizione, const QString &barcode)
{
    // A number no article holds, and the counter moved to it in the same save.
    const int n = t->numeri->prossimo();
    // Checked again at the moment of use, although numeriBastano has already counted; thrown here,
    // it ends the save before the commit.
    if (n >= kFineNumeriArticolo)
        throw ArticoliEsauriti();
    SetCounter(m_db, s("ARTICOLI"), n);
    db::Table &a = t->articoli;
    a.append();
    a[s("NUMREG")].setInteger(n);
    // Number and code start out equal, which is why articolo can find the new row through CODICE.
    a[s("CODICE")].setString(QString::number(n));
    a[s("CODEDUE")].setString(CodiceUtente(n));
    for (const char *col : {"SCORTA", "CARICO", "PREZZOACQ", "PRZBASE1", "PRZBASE2", "PRZBASE3"})
        a[s(col)].setFloat(0);
    a[s("INGROSSO")].setBoolean(false);
    a[s("IVA")].setFloat(t->impoBol);
    a[s("MISURA")].setString(s("PZ"));
    for (const char *col : {"CHECKIVA1", "CHECKIVA2", "CHECKIVA3"})
        a[s(col)].setBoolean(t->prezzoIva);
    a[s("REPARTO")].setInteger(1);
    a[s("DESCRIZION")].setString(descrizione);
    a[s("BARCODE")].setString(barcode);
    a.post();
    ++ArticoliCreati;
    return n;
}
