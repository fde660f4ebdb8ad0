#pragma once

// The credit-note editor: a note against an invoice of this year, the lines taken back from it
// ("Articoli in restituzione") with their quantities corrected, and two free lines. Made once and
// shown modally with NumReg set (0 for a new note).

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "sales/creditnote/NotaAccreditoRoutines.h"
#include "sales/creditnote/StampaNota.h"
#include "sales/editor/TotaliTestata.h"

#include <QDialog>

#include <optional>

namespace plat {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace plat
class QLabel;
class QLineEdit;
class QToolButton;
struct GrigliaDocumento;

class TFNotaAccredito : public QDialog {
    Q_OBJECT
  public:
    explicit TFNotaAccredito(QWidget *parent = nullptr); // FormCreate
    ~TFNotaAccredito() override;

    int NumReg = 0;

    bool FormActivate(); // false when the note could not be prepared
    void ENumFatChange();
    void DBClienteChange();
    void dbsuffissoChange();
    void DataFatExit();
    void isaccontiClick();
    void BAddClick();
    void BDelClick();
    void RecalcTable();
    void RecalcIVA();
    void BSalvaClick();
    void BUscitaClick();
    void SpeedButton3Click();
    void bantepClick();
    int exec() override; // activates first
    bool Aperto() const { return isVisible() && TVendita.active(); }
    // Printed and not saved yet, or the note's header or totals changed.
    bool ModificheNonSalvate();
    // Leaving the program: as "Annulla", but asking before anything typed is dropped. True once
    // the editor is closed.
    bool Lascia();

    DatiNota DatiStampa();

    int NumFat = 0;
    bool NotaNuova = true;
    int Caricamento = 0;
    int Emesso = 0;
    int Copie = 0;
    bool IsPrnBCode = false;
    QString Netto;
    std::optional<QVariantMap> Fattura; // the referred invoice's head

    db::Table TVendita, TNota, TElementi, TClienti;

    plat::DBEdit *numfat, *datafat, *enumfat, *dbimponibile, *dbimposta, *dbtotale, *dbsconto;
    plat::DBComboBox *dbsuffisso;
    plat::DBLookupCombo *DBCliente;
    plat::DBCheckBox *isacconti, *saldata, *isbanca;
    QLabel *ldatafattura;
    plat::DBGrid *gnota, *gelementi;
    QToolButton *b1, *b2, *BAnnulla, *bsalva, *RxSpeedButton6, *RxSpeedButton7;
    QLineEdit *des[2], *qta[2], *prz[2], *iva[2];
    QLabel *limp[2];

  private:
    bool controlli();
    void editTestata();
    void postaRiga(); // what the lines' grid still holds handed over
    GrigliaDocumento righeMostrate();
    bool posizionaCliente();
    std::vector<RigaNota> righe();
    std::array<VoceLibera, 2> liberi();
    void LoadMatrix();
    bool salva();
    void chiudi();
    void scarta(); // the pending header dropped, the editor closed

    QStringList m_testataIniziale; // the header as it was opened
    TotaliTestata m_totali;        // whether the last RecalcTable put its totals in the header
    EditorRegistry::Registration m_registro;
};

extern TFNotaAccredito *FNotaAccredito;
