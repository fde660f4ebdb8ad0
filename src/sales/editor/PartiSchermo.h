#pragma once

// Pieces of the editors' screens that several editors build alike: the row with the document's
// number, date and party, the foot with the margin and the totals, and the bar over the lines.

#include <QString>

#include <initializer_list>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace plat {
class DBComboBox;
class DBEdit;
class DBLookupCombo;
} // namespace plat

// The width of a box that shows a whole date "dd/mm/yyyy" in its font.
int LarghezzaData(const QWidget *casella);

// "Numero" with the number and the suffix, "Data" with the date, "Cliente" with the customer's
// lookup (taking the row's spare width) and the button "Clienti" to their archive.
// The editor's members it fills.
struct StrisciaNumero {
    plat::DBEdit *&numero;
    plat::DBComboBox *&suffisso;
    plat::DBEdit *&data;
    plat::DBLookupCombo *&anagrafica;
    QToolButton *&archivio;
};
void CreaStrisciaNumero(QWidget *form, QHBoxLayout *riga, const char *nomeArchivio,
                        const StrisciaNumero &membri);

// A box named `nome` at (`riga`, `colonna` + 1) of `g`, its caption before it.
plat::DBEdit *CampoGriglia(QWidget *pagina, QGridLayout *g, int riga, int colonna, const QString &nome,
                           const QString &etichetta);

// The customer's address, tax codes and agent (read only) on rows 0 to 6 of `g`, from column 0.
struct CampiCliente {
    plat::DBEdit *&address, *&cap, *&citta, *&prov, *&pivacf, *&codfisc, *&agente;
};
void CreaCampiCliente(QWidget *pagina, QGridLayout *g, const CampiCliente &membri);

// "Utile" and its box "dbutile" in a panel of their own (shown or not as the configuration says),
// added to `riga`.
QWidget *PannelloUtile(QWidget *form, QHBoxLayout *riga, plat::DBEdit *&utile);

// The foot of the sales editors: the margin panel, a stretch, `prima` (the editor's own tools),
// then "Sconto %" and the computed "Imponibile", VAT (under the caption `imposta`) and "Totale ".
struct PiedeVendita {
    QWidget *&pannelloUtile;
    plat::DBEdit *&utile, *&sconto, *&imponibile, *&imposta, *&totale;
};
// Returns the row, to be added under the editor's body.
QHBoxLayout *CreaPiedeVendita(QWidget *form, const QString &imposta, std::initializer_list<QWidget *> prima,
                              const PiedeVendita &membri);

// A box of the lines' bar.
QCheckBox *CasellaRighe(QWidget *pagina, const char *nome, const QString &testo);
// "Storico": the article's past documents with this party, as `suggerimento` says.
QToolButton *BottoneStorico(QWidget *pagina, const char *nome, const QString &suggerimento);

// The lines page's column with its bar: `caselle` on the left, after a stretch `filtro` and then
// `strumenti`. The grid goes under it.
QVBoxLayout *BarraRighe(QWidget *pagina, std::initializer_list<QWidget *> caselle,
                        std::initializer_list<QWidget *> filtro,
                        std::initializer_list<QToolButton *> strumenti);
