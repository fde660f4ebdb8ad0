#pragma once

// The screen the customer and supplier archives are built on: header band, tool bar, the code and
// name search edits over the grid of codes, names and balances, the totals row, the read-only
// detail pane with the notes, and the hidden period panel. Showing, resizing, reopening, filtering
// and the totals run here alike for both; each archive adds its buttons, fields and handlers.
//
// Customers are billed (Dare) and pay (Avere); suppliers bill us (Avere) and are paid (Dare): the
// balance columns and totals take the archive's side from `IsCliente`.

#include "db/Table.h"
#include "foundation/accounts/ArchivioConti.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {
class DBEdit;
class DBGrid;
} // namespace plat

class TArchivioConti : public QWidget {
    Q_OBJECT
  public:
    void FormShow();
    void OpenArchive(); // after the screen's own dialogs: the pending messages run first
    void RecalcTotals();

    // The name column takes the grid's width less the other columns; the name search as wide.
    void LayoutArchive();

    db::Table TTable; // tag NOME

    plat::DBGrid *g1;
    QLineEdit *ENome, *Ecodice;
    QLabel *pd, *pa, *ps;
    QFrame *PnFatturato;
    QLabel *pr1;
    QLineEdit *dei, *def;
    QWidget *Header, *ToolBar;

  protected:
    struct Modello {
        QString oggetto;      // object name: "FClienti"
        QString titolo;       // window title
        QString intestazione; // header band
        QString tabella;      // "CLIENTI.DBF"
        bool IsCliente = true;
        bool codicePrima = false;     // the code edit comes first in the tab order
        bool evidenziaCodice = false; // the code edit lights up while focused, as the name edit
    };
    TArchivioConti(const Modello &modello, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Filters by the two search edits and recomputes the totals.
    void filtra();

    // The opening balance column of the rows: DARE (customers) or AVERE (suppliers).
    QString apertura() const;

    // For the counterpart at the grid's row: its down payments and its instalments (the balances
    // follow what was changed there) and its sales or purchases chart.
    void apriAcconti();
    void apriRate();
    void apriIstogramma();

    // A tool button that takes no focus.
    static QToolButton *bottone(QWidget *parent, const char *name, const QString &text,
                                const QString &hint = {});
    // The tool bar: `pulsanti` from the left, `uscita` at the right end.
    void posaPulsanti(std::initializer_list<QToolButton *> pulsanti, QToolButton *uscita);
    // The buttons of the period panel, left to right.
    void posaPulsantiPeriodo(std::initializer_list<QToolButton *> pulsanti);

    // A caption and a read-only field on the next row of the detail pane.
    plat::DBEdit *campo(const QString &etichetta, const QString &colonna);
    // The address, VAT number, telephones, e-mail, payment and bank rows both archives show, the
    // VAT number under `etichettaPiva`; the postcode's field.
    plat::DBEdit *campiAnagrafica(const QString &etichettaPiva);
    // The notes caption and memo on the next two rows of the detail pane.
    void aggiungiNote();

    // Esc closes the period panel first, as its "Annulla" does; then it is `uscita`.
    void installaTasti(QToolButton *uscita, QToolButton *annulla);
    // The tool bar and the grid enabled or not while the period panel is open.
    virtual void abilita(bool on);
    // Deletes the row in view and its down payments in one save, named by `salvataggio` from the
    // row's code; an error is shown. The totals follow.
    void eliminaConAcconti(const std::function<QString(int codice)> &salvataggio);
    // Closes the archive's tables and the period panel, and hides the screen.
    void chiudiArchivio();

    // The list print over the rows in view: `e` with the firm's name, a row for each with its
    // name, its `colonna` and the balances of the archive's side.
    ElencoConti elencoInVista(ElencoConti e, const std::function<QString(db::Table &)> &nome,
                              const QString &colonna);
    // The export over the rows in view: the title, a blank row and the headings, then a row for
    // each with `celle` and the two balances (Dare, Avere) as numbers.
    QStringList righeExportInVista(const QString &titolo, const QString &intestazione,
                                   const std::function<QStringList(db::Table &)> &celle);

    SaldiConti m_saldi;
    QWidget *m_destra = nullptr;
    QGridLayout *m_dettaglio = nullptr;
    int m_riga = 0; // next free row of the detail pane

  private:
    void apri(bool passaCoda); // OpenArchive, passing the pending messages first or not
    bool m_cliente;
    QWidget *m_pulsantiPeriodo = nullptr;
    int m_rigaNote = -1;
    QLabel *m_didascalia = nullptr;
    QWidget *m_note = nullptr;
};
