#pragma once

// The lines of a counter sale or a receipt: prices shown VAT-inclusive, the totals that derive
// net and VAT from them, the stored line, the in-store price barcodes and the year's numbering.
// Plain functions, so the till, the receipt editor, their prints and the tests share them.

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace db {
class Database;
class RowsAsRead;
class Table;
} // namespace db
struct RigaStampata;

// The scanned code that ends the sale and hands it to the register.
extern const QString CodiceFineVendita;

// The VAT-inclusive price of an article at the counter for list k (1 to 3): its typed
// VAT-inclusive price when the list's VAT-included flag is set and `comeDigitato`, otherwise the
// net list price with VAT, rounded to `decDet` decimals.
double PrezzoBanco(db::Table &articolo, int k, int decDet, bool comeDigitato = true);

// A scanned code of the shop's own labels: the first character "2", the article's barcode in the
// first six characters and the price in cents in characters 8 to 12. Empty when the code is
// not one (then it is an ordinary barcode).
struct CodicePrezzo {
    QString barcode;
    double prezzo = 0;
};
std::optional<CodicePrezzo> LeggiCodicePrezzo(const QString &codice);

// One line as the totals read it.
struct RigaBanco {
    std::optional<double> importo; // the line amount with VAT; empty without quantity
    double quantita = 0;
    double iva = 0;
    bool conCodice = false; // the line holds an article
    double prezzoAcq = 0;
};

struct TotaliBanco {
    double totale = 0;
    double imposta = 0;
    double imponibile = 0;
    double utile = 0;
    double pezzi = 0; // a whole number, kept as a double so that no quantity can overflow it
};

// The rate a line is taxed at: its own, or the company's rate of free lines when it has none and
// holds no article.
double AliquotaRiga(double iva, bool conCodice, double impoSpe);

// Total, VAT, margin (each rounded to `decTot`) and pieces of the described lines.
TotaliBanco CalcolaTotaliBanco(const std::vector<RigaBanco> &righe, double impoSpe, int decTot);

// The current work row as the totals read it.
RigaBanco LeggiRigaBanco(db::Table &elementi, int decDet);

// The current work row as a stored line (without NUMREG): net PREZZO and IMPORTO, the shown
// PREZZOIVA and IMPORTIVA, CODICE 30000 and the company's rate on a free line, the date text,
// and the register department when `conReparto`.
QVariantMap RigaBancoDaSalvare(db::Table &elementi, const QString &dataReg, double impoSpe, int decDet,
                               bool conReparto);

// The current work row as printed on the slip or the receipt: the barcode or the user code as
// `barcode` says, the shown price and discount, the quantity and amount as the totals read them.
RigaStampata RigaStampataBanco(db::Table &elementi, bool barcode, int decDet);

// The number proposed for a new sale or receipt of year `anno`: one more than the year's highest
// (the first row of the descending NUMANNO tag), or 1 when that row is of another year or the
// table is empty.
int ProssimoNumeroAnno(db::Database &db, const QString &tabella, int anno);

// Writes an article into the current work row (put in edit unless it is): codes, description,
// discount, rate, the price given, the quantity, unit, net purchase price, the register
// department when `conReparto` and the stock when `disponibilita`.
void RiempiRigaBanco(db::Table &elementi, db::Table &articolo, double prezzo, double quantita,
                     bool disponibilita, bool conReparto);

// True when one of the first 20 work rows is a line (read by a cursor of its own): a sale
// without one is neither saved, printed nor sent.
bool VenditaConRighe(db::Table &elementi);

// Appends the stored lines of document NumReg to the work table as text, the VAT-inclusive
// PREZZOIVA back into PREZZO, and REPARTO when `conReparto`. Returns the number of lines + 1.
// `lette` as for LoadMatrix.
int LoadMatrixBanco(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
                    bool conReparto, db::RowsAsRead *lette = nullptr);
