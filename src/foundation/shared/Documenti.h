#pragma once

// Keys and lines of the sales documents: what every writer of a header or of its lines keeps.
//
// NUMREG of a header (counter "VENDITE") is the NUMREG of each of its lines; NUMFAT is the number
// shown; MYDATA the "yyyymmdd" key of the document date (of the delivery date on ORDINICL);
// NUMANNO the year of the document date followed by NUMFAT + 100000. Codes of customers and
// suppliers go into NUMCLI / NUMFOR as decimal text (TestoNumero). Credit notes (TIPO "N") are
// stored positive and counted negative by every reader that totals them.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace db {
class Database;
struct FieldDef;
class RowsAsRead;
class Table;
} // namespace db

// 2024 and 15 give 2024100015: the year characters of a "yyyymmdd" key, then FormatNumAnno.
double NumAnno(const QString &chiaveData, const QString &NumFat);
// -1 for a credit note, 1 for every other document.
int SegnoDocumento(const QString &Tipo);

// Sets the keys of a header row in edit or insert: NUMREG from the counter (committed) when the
// row has none yet, MYDATA from DATAFAT (DATAT on ORDINICL) and NUMANNO from DATAFAT and NUMFAT.
// Returns the NUMREG. An invalid date gets the date message and today's key (MakeMyData).
int ScriviChiaviTestata(db::Database &db, db::Table &testata,
                        const QString &Contatore = QStringLiteral("VENDITE"));

// The stored lines of a document, in the order they were written; each row maps column names
// to values (a blank cell is a null QVariant).
QList<QVariantMap> LeggiRighe(db::Database &db, const QString &Tabella, int NumReg);
// Rewrites the lines of a document as a whole: every row with that NUMREG deleted, then the
// given rows appended in order with NUMREG := NumReg. A PREZZO of 0 is stored blank. Unknown
// column names are refused before anything is deleted. With `lette` (the lines as an editor read
// them) the stored lines must still be those, as read: otherwise a DbError of cause Changed and
// nothing written (DeleteRighe).
void RiscriviRighe(db::Database &db, const QString &Tabella, int NumReg, const QList<QVariantMap> &righe,
                   const db::RowsAsRead *lette = nullptr);
// Why a discount of `sconto` % cannot be taken by a document, said of `dove` ("lo sconto della riga
// 2"), as a sentence ("Lo sconto della riga 2 è …"): a discount runs from 0 to 100. Empty when it
// can. Every path that stores a discount says so.
QString ScontoFuoriIntervallo(double sconto, const QString &dove);
// A sentence told after a colon ("…: lo sconto della riga 2 è …"): its first word in lower case.
QString DopoDuePunti(const QString &frase);
// What an editor says of a document it does not store: "Il documento non è stato salvato: " + why.
QString DocumentoNonSalvato(const QString &motivo);
// The discount of a document's header, and of its line `riga` (from 1, as its editor numbers the
// rows) described as `descrizione`, as every document says it (ScontoFuoriIntervallo).
QString ScontoTestataFuoriIntervallo(double sconto);
QString ScontoRigaFuoriIntervallo(double sconto, int riga, const QString &descrizione);
// The highest VAT rate a line takes: what its column (5 wide, 2 decimals) holds.
constexpr double kIvaMassima = 99.99;
// Why line `riga` (described as `descrizione`) cannot take a VAT rate of `iva` %: a rate runs from
// 0 to kIvaMassima. Empty when it can.
QString IvaRigaFuoriIntervallo(double iva, int riga, const QString &descrizione);
// Why line `riga` (described as `descrizione`) cannot take `valore` as its `cosa` ("L'importo") in
// the line table's column `colonna` with `decimali` decimals (the column's own when fewer), as a
// sentence with the largest figure it takes. Empty when it can.
QString CifraRigaNonEntra(const QString &cosa, const db::FieldDef &colonna, double valore, int decimali,
                          int riga, const QString &descrizione);
// A row of a line table is a line of its document (shown, checked, printed) when it has a
// description or a code: article number, user code or barcode.
bool RigaConContenuto(const QString &descrizione, double codice, const QString &codedue,
                      const QString &barcode);
// A header's total as every document is stored: the figure with `decimali` decimals (the column's
// own when fewer) must fit its column, else a DbError ("Tabella ORDINI: il totale 1.234,00 non entra
// nella colonna IMPONIBILE (15,5) con 2 decimali"), nothing written. The engine alone would keep a
// wide value by dropping decimals. TotaleNonEntra gives that message without writing (empty: fits).
void ScriviTotaleTestata(db::Table &testata, const char *colonna, double valore, int decimali);
QString TotaleNonEntra(const QString &tabella, const db::FieldDef &colonna, double valore, int decimali);
// What the owner is told of a document whose totals do not fit (`errore`, as above): the same
// words whatever path stored it.
QString TotaliNonEntrano(const QString &errore);
// A document that a path other than its editor is about to write, checked as its editor checks it
// at "Salva": the header's discount, each line's discount, each total with the totals' decimals in
// its column of the header table. Nothing is written; the first refusal is kept in the editor's
// words (the discounts before the totals, as the editor says them).
class ControlloDocumento {
  public:
    ControlloDocumento(db::Database &db, const QString &testata);
    void scontoTestata(double sconto);
    // The next line of the document; only a line with contents (RigaConContenuto) is checked.
    void riga(double sconto, const QString &descrizione, bool conContenuto = true);
    // A figure of that line (CifraRigaNonEntra): `cosa` as the owner calls it ("L'importo").
    void cifraRiga(const QString &cosa, const db::FieldDef &colonna, double valore, int decimali,
                   const QString &descrizione);
    void totale(const char *colonna, double valore, int decimali);
    // Why the editor would not store it (DocumentoNonSalvato, TotaliNonEntrano); empty: it would.
    QString motivo() const;
    // A db::DbError with motivo() when there is one.
    void rifiuta() const;

  private:
    db::Database &m_db;
    QString m_testata;
    int m_righe = 0;
    QString m_sconto;
    QString m_cifre;
    QString m_totali;
};
// Inside a document's save, before its header is posted: a header the editor read (not a new
// one) must still be in the file as read (`letti`: what the editor read; nothing checked without).
void TestataComeLetta(db::Table &testata, const db::RowsAsRead *letti);
