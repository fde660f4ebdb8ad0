#pragma once

// The deferred purchase invoice editor: the supplier's delivery notes not yet invoiced, the ones
// gathered into this invoice, totals from their lines with head discount and sundry costs, and
// the payment page. It stores a header in ACQUISTI (TIPO "S") and the links of its notes; it has
// no lines of its own. Embedded in the work panel; it opens by Apri (header table, new or stored).

#include "purchases/deferred/DifferitaAcquisto.h"
#include "sales/editor/EditorDocumento.h"

class QTableWidget;

// On the editor core with no lines: the core keeps the header state, the exit, the closing and
// the registration; the note lists, their detail and the supplier's payment term stay here.
class TFASemplice : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFASemplice(QWidget *parent = nullptr);
    ~TFASemplice() override;

    void DBClienteChange();
    void BAddClick();
    void BDelClick();
    void tsChange(int tab);
    void CalcoloFattura();
    void RecalcTable() override { CalcoloFattura(); }
    void BSalvaClick() override;
    void BUscitaClick() override; // drops the invoice without a question

    QList<BollaAcquisto> Bolle;  // in the invoice (SEMPLICE)
    QList<BollaAcquisto> Libere; // the supplier's notes not invoiced

    QLabel *lname, *LNetto;
    QToolButton *BAnnulla, *bsalva, *b1, *b2;
    plat::DBLookupCombo *DBCliente;
    plat::DBEdit *numfat, *datafat, *DBEdit1, *dbsconto, *dbspesei, *DBText2, *DBText3, *DBTotale;
    QTabWidget *ts;
    QWidget *PD;
    TPagamentoPanel *PP;
    QTableWidget *DBGrid1, *gdettaglio, *DBGrid2;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void apriDocumento() override;
    void documentoCaricato() override;
    void documentoPronto() override;
    void colonneGriglia() override {} // no line grid
    void riempiRiga(db::Table &, double, int) override {}

  private:
    void mostraLibere();
    void mostraDettaglio();
    void mostraBolle();
    void scriviSemplice();
};

extern TFASemplice *FASemplice;
