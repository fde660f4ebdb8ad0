#pragma once

// The till: the counter sale "VENDITA AL BANCO". Articles are rung up by barcode, user code,
// description or the picker at VAT-inclusive prices; the sale is saved, printed as a slip or
// handed to the fiscal register. The caller sets Testata (the BANCO table) and Nuovo and shows
// the form; it sets itself up when shown. The receipt editor is built on this form and changes
// what differs through the virtual routines.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "sales/editor/TotaliTestata.h"
#include "sales/till/BancoGriglia.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace plat {
class DBCheckBox;
class DBEdit;
class DBGrid;
} // namespace plat
class CashRegister;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct RigaBanco;
struct GrigliaDocumento;

class TFBanco : public QWidget {
    Q_OBJECT
  public:
    explicit TFBanco(QWidget *parent = nullptr); // FormCreate
    ~TFBanco() override;

    // Set by the caller before showing.
    db::Table *Testata = nullptr;
    int Nuovo = 1;

    // Grid columns.
    using enum GrigliaBanco::Colonna;

    void FormShow();
    void FormHide();
    void LayoutGrid();
    virtual void OpenSale();
    void RecalcTable();
    virtual void BUscitaClick();      // "&Salva"
    void bannullaClick();             // "&Annulla"
    void BCassaClick();               // "S&contrino"
    virtual void SpeedButton3Click(); // "Stam&pa"
    void SpeedButton2Click();         // "Elimina"
    void AddPicked(int codice) { m_griglia->AddPicked(codice); } // a choice of the picker
    void IMClick() { m_griglia->IMClick(); }
    void CPrezzoChange();
    void LookUpCodiceInvio() { m_griglia->LookUpCodiceInvio(); } // Enter in the barcode box
    bool Aperto() const { return TElementi.active(); }
    // The header, its totals or its pieces changed since the sale was opened.
    bool ModificheNonSalvate();
    // Leaving the program: asks before anything typed is dropped, then saves or cancels. True
    // once the editor is closed.
    bool Lascia();
    // Loading a sale, or a register run from "S&contrino" until its sale is saved.
    bool InCorso() const;

    // State.
    int NumReg = 0;
    int Loading = 0;
    bool ShowStock = false;
    bool PrnBCode = false;
    double SaleTotal = 0;
    double AmountTendered = 0;
    double ImpoSpe = 0;
    bool VendBanco = false;

    db::Table TElementi, TArticoli, TCodice, TBarcode;

    QLabel *lname;
    plat::DBEdit *NumFat, *datafat;
    QToolButton *BCassa, *BStampa, *BUscita, *bannulla;
    plat::DBGrid *gvendita;
    QToolButton *RxSpeedButton3, *RxSpeedButton2, *bclear;
    QCheckBox *IM;
    QLabel *lprezzo;
    QComboBox *CPrezzo, *ccategorie;
    QComboBox *lookup, *LookCodedue;
    QLineEdit *LookUpCodice;
    QWidget *PUtile;
    plat::DBEdit *dbutile, *dbpezzi, *dbtotale;
    plat::DBCheckBox *isbanca;
    CashRegister *m_cassa;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // What the receipt editor changes.
    virtual QString tabellaRighe() const { return QStringLiteral("ARCART_D"); }
    virtual bool conReparto() const { return true; }
    // The end-of-sale code and the in-store price labels are read.
    virtual bool codiciNegozio() const { return true; }
    virtual int listino() const;
    // The price of an article for a new line; `dalPicker` when the picker chose it.
    virtual double prezzoArticolo(db::Table &articolo, bool dalPicker);
    // False (after its message) when lines may not be entered yet.
    virtual bool righeAmmesse() { return true; }
    virtual void scriviTestata();
    virtual void chiudiTabelle();

    // The shared pieces of the set-up and the save.
    void apriTabelle();
    void proponiNuovo();
    void finisciApertura();
    bool salvaRighe(); // lines and header in one transaction; false after the error box
    void CloseEditor(bool modifica);
    void postaRiga(); // what the grid still holds handed over
    bool consegnaRighe(); // postaRiga; false after the error box
    bool righePronte();   // consegnaRighe, and the sale holds a line
    bool dataValida();    // the date is one; else false with the date focused
    GrigliaDocumento righeMostrate();
    void nascondiOverlay();
    void coloriPrezzo(int lista);
    void setComandi(bool attivi);
    std::vector<RigaBanco> righeTotali();
    // Whether the last recalculation put its totals in the header; nothing is stored or rung up
    // when it did not.
    TotaliTestata m_totali;

    GrigliaBanco *m_griglia;

  private:
    std::unique_ptr<db::Table> m_lettore;
    QStringList m_testataIniziale; // the header as it was opened
    int m_inApertura = 0;          // events run while a sale loads: nothing may close it then
    EditorRegistry::Registration m_registro;
};

extern TFBanco *FBanco;
