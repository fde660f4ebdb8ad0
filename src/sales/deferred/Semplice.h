#pragma once

// The deferred invoice editor: a customer's delivery notes not yet billed gathered into one
// invoice, with up to 50 extra lines, discount, expenses and payment terms. Embedded in the main
// window's work panel; the caller sets Testata and Nuovo and shows it.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "sales/deferred/FatturaDifferita.h"
#include "sales/deferred/StampaFattura.h"
#include "sales/editor/TotaliTestata.h"

#include <QWidget>

namespace plat {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace plat
class QLabel;
class QTabWidget;
class QToolButton;
class TPagamentoPanel;
struct GrigliaDocumento;

class TFSemplice : public QWidget {
    Q_OBJECT
  public:
    explicit TFSemplice(QWidget *parent = nullptr); // FormCreate
    ~TFSemplice() override;

    db::Table *Testata = nullptr;
    int Nuovo = 1;

    void OpenDocument();
    void FormHide();
    void DBClienteChange();
    void bc1Click();
    void dbsuffissoChange();
    void BAddClick();
    void BDelClick();
    void RxSpeedButton2Click();
    void tsChange(int tab);
    void totaliChange();
    void CalcoloFattura();
    void RecalcIVA();
    void BSalvaClick();
    void BUscitaClick();
    void SpeedButton3Click();    // Stampa
    void bantepClick();          // Anteprima
    void RxSpeedButton14Click(); // Invia
    void CloseEditor();
    bool Aperto() const { return TElementi.active(); }
    // Printed or mailed and not saved yet, or the header, the totals or the down payment changed.
    bool ModificheNonSalvate();
    // Leaving the program: as "Annulla", but asking before anything typed is dropped. True once
    // the editor is closed.
    bool Lascia();

    // What the page of this invoice shows, from the open editor.
    DatiFatturaDifferita DatiStampa();
    QList<BollaInFattura> bolleInFattura();

    int NumReg = 0;
    int NumFat = 0;
    double Totale = 0;
    int Caricamento = 0;
    int Emesso = 0;
    int Copie = 0;
    bool IsPrnBCode = false;
    QString Netto; // the goods net text (LNetto)

    db::Table TClienti, TArcFat, TArcArt, TBolle, TElementi;

    QLabel *lname;
    plat::DBEdit *numfat, *datafat;
    plat::DBComboBox *dbsuffisso;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bc1, *BAnnulla, *bsalva, *RxSpeedButton6, *RxSpeedButton7, *RxSpeedButton14, *b1, *b2,
        *RxSpeedButton2;
    QTabWidget *ts;
    QWidget *PD, *PC, *pe;
    TPagamentoPanel *PP;
    plat::DBGrid *gfatture, *gbolle, *gdettaglio, *gelementi;
    plat::DBEdit *dbaddress, *dbcap, *dbcitta, *dbprov, *dbpivacf, *dbcodfisc, *dbagente, *dbannotaz;
    plat::DBEdit *dbsconto, *dbspesei, *dbspeset, *dbimponibile, *dbimposta, *dbtotale, *dbutile;
    QWidget *PUtile;
    QLabel *pparziale;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    bool posizionaCliente();
    bool controlli(); // date, customer and number; false after the message
    void editTestata();
    void postaVoce(); // what the extra lines' grid still holds handed over
    GrigliaDocumento righeMostrate();
    void apriBolle(bool conSuffisso);
    void svuotaBolle();
    void dettaglio();
    TestataDifferita testataDifferita();
    std::vector<VoceDifferita> voci();
    QString pagamentoCliente();
    // Before a print or a mail: what is typed taken and the totals computed; false when they
    // could not be put in the header (after the message), else the invoice counts as issued.
    bool emetti();
    bool salva();  // the save itself; false after the error box
    void scarta(); // the pending header dropped, the editor closed

    QStringList m_testataIniziale; // the header as it was opened
    TotaliTestata m_totali;        // whether the last CalcoloFattura put its totals in the header
    double m_accontoIniziale = 0;
    int m_inApertura = 0; // events run while a document loads: nothing may close it then
    EditorRegistry::Registration m_registro;
};

extern TFSemplice *FSemplice;
