#pragma once

// Turning a quote or an order confirmation into another document, and copying a quote. The new
// document's lines, its header and the mark on the source are written in one save: a failure at
// any step leaves every table as it was. The new document is then completed in its editor; when
// the editor is left without saving, AnnullaConversione takes it all back. Until the editor saves,
// the same save keeps the conversion recorded as waiting (ConversioniSospese), so one whose
// program ended first is taken back at the next start.

#include <QString>

#include <memory>

namespace db {
class Database;
struct CommittedSave;
} // namespace db

enum class Destinazione {
    Fattura,         // ORDINICL -> VENDITE / ARCART_V, TIPO "F"
    Ddt,             // ORDINICL -> BOLLE / ARCART_B, TIPO "B"
    Banco,           // ORDINICL -> BANCO / ARCART_D, prices recomputed
    Ricevuta,        // ORDINICL -> RICEVUTE / ARCART_F, prices recomputed, customer copied
    ConfermaOrdine,  // PREVENTI -> ORDINICL / ARCART_L, TIPO "L"
    CopiaPreventivo, // PREVENTI -> PREVENTI / ARCART_P, TIPO "P"; the source is not marked
    OrdineFornitore  // ORDINICL -> ORDINI / ARCART_O, priced at purchase prices; not marked
};

// What a conversion wrote, enough to take it back.
struct Conversione {
    Destinazione destinazione = Destinazione::Fattura;
    QString testata;       // the new header's table
    QString righe;         // the new lines' table
    int numReg = 0;        // the new document's NUMREG (counter "VENDITE")
    int numero = 0;        // its NUMFAT, or NUMERO for counter sales and receipts
    QString origine;       // the source's header table
    int numRegOrigine = 0; // the source's NUMREG
    int numeroOrigine = 0; // the source's NUMFAT
    QString suffissoOrigine;
    bool marcata = false;  // PAGATO set on the source by this conversion
    bool pagatoPrima = false;
    QString contatore = QStringLiteral("VENDITE"); // the counter NUMREG was taken from
    // The save that wrote it, to put the tables back byte for byte while nothing else has
    // written them since.
    std::shared_ptr<const db::CommittedSave> salvataggio;
};

// The header and line tables of a destination and of its source.
QString TestataDestinazione(Destinazione d);
QString RigheDestinazione(Destinazione d);
QString OrigineDestinazione(Destinazione d);

// One more than the sequence part of the highest NUMANNO of the whole table, whatever its
// suffix, kind or year; 1 for an empty table.
int NumeroDopoUltimo(db::Database &db, const QString &tabella);

// Writes the new document from the source with that NUMREG, all or nothing. DbError when the
// source is gone or a write fails: then nothing has changed.
Conversione Converti(db::Database &db, int numRegOrigine, Destinazione d);

// Takes the conversion back, all or nothing: while no table it wrote has been written since, every
// file as it was before it; otherwise the new document (header and lines) is removed, the source's
// mark and the counter put back and the record of it as waiting struck out.
void AnnullaConversione(db::Database &db, const Conversione &c);
