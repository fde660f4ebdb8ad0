#pragma once

// The deferred invoice editor: a customer's delivery notes not yet billed gathered into one
// invoice, with up to 50 extra lines, discount, expenses and payment terms. Embedded in the main
// window's work panel; it opens by Apri (header table, new or stored).

#include "db/Table.h"
#include "sales/deferred/FatturaDifferita.h"
#include "sales/deferred/StampaFattura.h"
#include "sales/editor/EditorDocumento.h"
#include "sales/editor/IstanzaEditor.h"

namespace plat {
class DBComboBox;
class DBLookupCombo;
} // namespace plat

// On the editor core with free lines: the core keeps the header state, the exit, the closing and
// the registration; the notes to bill, their detail and the print stay here.
class TFSemplice : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFSemplice(QWidget *parent = nullptr); // FormCreate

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
    void RecalcTable() override { CalcoloFattura(); }
    void RecalcIVA();
    void BSalvaClick() override;
    void BUscitaClick() override;
    void SpeedButton3Click();    // Stampa
    void bantepClick();          // Anteprima
    void RxSpeedButton14Click(); // Invia

    // What the page of this invoice shows, from the open editor.
    DatiFatturaDifferita DatiStampa();
    QList<BollaInFattura> bolleInFattura();

    int Emesso = 0;
    int Copie = 0;
    bool IsPrnBCode = false;
    QString Netto; // the goods net text (LNetto)

    db::Table TArcFat, TArcArt, TBolle;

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
    void apriDocumento() override;
    void documentoCaricato() override;
    void documentoPronto() override;
    void colonneGriglia() override {} // the extra lines' columns are fixed
    void riempiRiga(db::Table &, double, int) override {}
    bool emesso() const override { return Emesso != 0; }
    void documentoChiuso() override;

  private:
    bool controlli(); // date, customer and number; false after the message
    bool postaVoce(); // what the extra lines' grid still holds handed over; false when refused
    void apriBolle(bool conSuffisso);
    void svuotaBolle();
    void dettaglio();
    SpeseTestata spese(); // the header's discount and expenses
    std::vector<VoceDifferita> voci();
    // Before a print or a mail: what is typed taken and the totals computed; false when they
    // could not be put in the header (after the message), else the invoice counts as issued.
    bool emetti();
    bool salva(); // the save itself; false after the error box

    IstanzaEditor m_istanza;
};

extern TFSemplice *FSemplice;
