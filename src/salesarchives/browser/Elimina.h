#pragma once

// The delete of an archive's document: its header, its lines and the links other documents keep
// to it go in one save, so a failure leaves every table as it was.

#include <QString>
#include <QStringList>

#include <map>

namespace db {
class Database;
class Table;
} // namespace db

struct RegolaElimina {
    QString oggetto;                        // "la fattura": the Yes/No question names the document
    QStringList righe;                      // line tables emptied of the document's NUMREG
    std::map<QString, QStringList> perTipo; // more line tables by the header's TIPO
    QString tipoConBolle;                   // this TIPO is a deferred invoice: its delivery notes go free
    bool rifiutaSeFatturata = false;        // a delivery note inside an invoice is refused
    QString tabellaBolle = QStringLiteral("BOLLE"); // where the deferred invoice's notes live
};

// The message that refuses the delete, empty when the document may go.
QString RifiutoElimina(const RegolaElimina &regola, db::Table &testata);

// Deletes the current row of `testata` with its lines and frees its delivery notes, all or
// nothing. DbError when a write fails: then nothing has changed.
void EliminaDocumento(db::Database &database, db::Table &testata, const RegolaElimina &regola);
