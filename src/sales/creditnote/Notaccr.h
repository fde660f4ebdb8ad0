#pragma once

// The credit-note editor: a note against an invoice of this year, the lines taken back from it
// ("Articoli in restituzione") with their quantities corrected, and two free lines. Made once and
// shown modally by exec(numReg) (0 for a new note).

#include "db/Table.h"
#include "sales/creditnote/NotaAccreditoRoutines.h"
#include "sales/creditnote/StampaNota.h"
#include "sales/editor/EditorDocumento.h"

#include <optional>

class QEventLoop;

// On the editor core with free lines and no payment page: the core keeps the header state, the
// exit, the closing and the registration; the referred invoice, its lines, the two free lines and
// the print stay here. A window of its own, modal while exec() runs.
class TFNotaAccredito : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFNotaAccredito(QWidget *parent = nullptr); // FormCreate
    ~TFNotaAccredito() override;

    // Prepared on the note stored as `numReg` (0: a new note); false when it could not be.
    bool FormActivate(int numReg);
    void ENumFatChange();
    void DBClienteChange();
    void dbsuffissoChange();
    void DataFatExit();
    void isaccontiClick();
    void BAddClick();
    void BDelClick();
    void RecalcTable() override;
    void RecalcIVA();
    void BSalvaClick() override;
    void BUscitaClick() override;
    void SpeedButton3Click();
    void bantepClick();
    // Loaded on `numReg` (0: a new note), then shown modally until it closes; what done() was
    // given, else 1.
    int exec(int numReg);
    // Closed from outside, dropping what is pending as "Annulla" without a print does.
    void done(int risultato);

    DatiNota DatiStampa();

    bool NotaNuova = true;
    int Emesso = 0;
    int Copie = 0;
    bool IsPrnBCode = false;
    QString Netto;
    std::optional<QVariantMap> Fattura; // the referred invoice's head

    db::Table TVendita, TNota;

    plat::DBEdit *numfat, *datafat, *enumfat, *dbimponibile, *dbimposta, *dbtotale, *dbsconto;
    plat::DBComboBox *dbsuffisso;
    plat::DBLookupCombo *DBCliente;
    plat::DBCheckBox *isacconti, *saldata, *isbanca;
    QLabel *ldatafattura;
    plat::DBGrid *gnota, *gelementi;
    QToolButton *b1, *b2, *BAnnulla, *bsalva, *RxSpeedButton6, *RxSpeedButton7;
    QLineEdit *des[2], *qta[2], *prz[2], *iva[2];
    QLabel *limp[2];

  protected:
    void showEvent(QShowEvent *event) override; // loaded by exec(), not by the showing
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void apriDocumento() override;
    void documentoCaricato() override;
    void documentoPronto() override;
    void colonneGriglia() override {} // the two lists' columns are fixed
    void riempiRiga(db::Table &, double, int) override {}
    bool emesso() const override { return Emesso != 0; }
    void documentoChiuso() override;

  private:
    void creaLiberi();
    bool controlli();
    std::vector<RigaNota> righe();
    std::array<VoceLibera, 2> liberi();
    void LoadMatrix();
    bool salva();

    QEventLoop *m_ciclo = nullptr; // exec()'s, while it runs
    int m_risultato = 1;
};

extern TFNotaAccredito *FNotaAccredito;
