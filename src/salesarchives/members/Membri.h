#pragma once

// The sales archives as members of the archive browser.

#include "salesarchives/browser/Membro.h"

class QWidget;

MembroArchivio MembroFatture();  // "Archivio Fatture": invoices and deferred invoices
MembroArchivio MembroNote();     // credit notes
MembroArchivio MembroBolle();    // delivery notes
MembroArchivio MembroBanco();    // counter sales
MembroArchivio MembroRicevute(); // receipts and delivery vouchers
MembroArchivio MembroPreventivi();    // quotes
MembroArchivio MembroOrdiniClienti(); // customer order confirmations

// "Fattura" of the delivery-note archives: the browser's second cursor opened (on `tabella` in the
// order `indice` when a table is named), the grid following each save of the invoice once it is over (the invoice links
// the notes inside its save). The table stays open while the editor may still read it; the next
// "Fattura" or "Uscita" closes it. False, after the message, when it cannot be opened.
bool CursoreFatturaDifferita(TFArchivioBrowser &a, const QString &tabella, const QString &indice);

// Makes the five archives, hidden, in the work panel (once, at start-up).
void CreaArchiviVendita(QWidget *pm);

// The values every member gives first: its form's name, caption, heading band, header table and
// first order.
MembroArchivio NuovoMembro(const QString &nomeForm, const QString &titolo, const QString &intestazione,
                           const QString &tabella, const QString &tagIniziale);
// The name, caption and heading band of a member built from a shared one.
void nomina(MembroArchivio &m, const QString &nomeForm, const QString &titolo, const QString &intestazione);
// "Ordina per" of a document archive: the counterpart (`controparte`, its column in capitals), the
// number and the date, each with the tag it orders by.
std::vector<VoceOrdine> OrdiniDocumento(const QString &controparte, const QString &numero, const QString &tagNumero,
                                        const QString &data, const QString &tagData);

// Shared column helpers of the members.
ColonnaArchivio Colonna(const QString &campo, const QString &titolo);
ColonnaArchivio ColonnaImporto(const QString &campo, const QString &titolo);
ColonnaArchivio ColonnaResto(const QString &campo, const QString &titolo); // a name
// What the quotes and the order confirmations share: `tabella` with its lines in `righe`, in
// order of customer, number and date (the choices named `numero` and `data`), filtered by
// customer, number and "Solo non evasi", their columns ("Evaso": "Si" once converted) and their
// list's delivery-date column, opened in the sales editor as its document `tipo`.
MembroArchivio MembroDaEvadere(const QString &tabella, const QString &righe, const QString &numero,
                               const QString &data, int tipo);
ColonnaArchivio ColonnaNumero(const char *numero = "NUMFAT");
// "Solo non evasi" on PAGATO with "Nuovo" for a new document, and the column `nome` "Evaso":
// "Si" once the document was converted or loaded.
ColonnaArchivio NonEvasi(MembroArchivio &m, const QString &nome);
// How a member's documents are opened and deleted: `apri` opens a new one or the grid's,
// `rilascia` closes the editors before the tables go, a deletion names `oggetto` in its question
// and empties `righe` of the document's lines.
void Documenti(MembroArchivio &m, std::function<void(TFArchivioBrowser &, bool nuovo)> apri,
               std::function<void(TFArchivioBrowser &)> rilascia, const QString &oggetto, const QStringList &righe);
// The delivery-note archives: a note already invoiced is not deleted, the list (`titolo`) prints
// the invoice that includes a note in place of the payment, and "Fattura" starts a deferred
// invoice through `fattura`.
void DocumentiDiTrasporto(MembroArchivio &m, const QString &titolo, std::function<void(TFArchivioBrowser &)> fattura);
// NUMERO as a whole number, to the right.
ColonnaArchivio ColonnaNumeroIntero();
// The profit, shown with "Visualizza Utile".
ColonnaArchivio ColonnaUtile();
// `prima`, then the document's taxable amount, VAT and total.
std::vector<ColonnaArchivio> ConImporti(std::vector<ColonnaArchivio> prima);
