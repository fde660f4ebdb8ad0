#pragma once

// The deferred purchase invoice editor: the supplier's delivery notes not yet invoiced, the ones
// gathered into this invoice, totals from their lines with head discount and sundry costs, and
// the payment page. It stores a header in ACQUISTI (TIPO "S") and the links of its notes; it has
// no lines of its own. Embedded in the work panel; the opener sets Testata and Nuovo and shows it.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "purchases/deferred/DifferitaAcquisto.h"
#include "sales/editor/TotaliTestata.h"

#include <QWidget>

namespace plat {
class DBEdit;
class DBLookupCombo;
} // namespace plat
class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TPagamentoPanel;

class TFASemplice : public QWidget {
    Q_OBJECT
  public:
    explicit TFASemplice(QWidget *parent = nullptr);
    ~TFASemplice() override;

    db::Table *Testata = nullptr;
    int Nuovo = 1;

    void OpenDocument();
    void FitLayout();
    void DBClienteChange();
    void BAddClick();
    void BDelClick();
    void dbscontoChange();
    void tsChange(int tab);
    void CalcoloFattura();
    void BSalvaClick();
    void BUscitaClick();
    void CloseDocument();
    bool Aperto() const { return m_aperto; }

    int Caricamento = 0;
    int NumReg = 0;
    int NumFat = 0;
    double Totale = 0;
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
    db::Table TClienti;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    bool posizionaFornitore();
    QString pagamentoFornitore();
    void editTestata();
    void mostraLibere();
    void mostraDettaglio();
    void mostraBolle();
    void scriviSemplice();

    bool m_aperto = false;
    int m_inApertura = 0;
    QStringList m_testataIniziale;
    TotaliTestata m_totali; // whether the last CalcoloFattura put its totals in the header
    EditorRegistry::Registration m_registro;
};

extern TFASemplice *FASemplice;
