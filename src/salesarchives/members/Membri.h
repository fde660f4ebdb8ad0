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

// Makes the five archives, hidden, in the work panel (once, at start-up).
void CreaArchiviVendita(QWidget *pm);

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
