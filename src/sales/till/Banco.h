#pragma once

// The till: the counter sale "VENDITA AL BANCO". Articles are rung up by barcode, user code,
// description or the picker at VAT-inclusive prices; the sale is saved, printed as a slip or
// handed to the fiscal register. It opens by Apri (the BANCO table, new or stored); it sets
// itself up when shown. A document kind over the editor core: what is the
// till's own is the register run, the price list and category filter, the shop's own codes and
// the stock column. The receipt editor is built on this form and changes what differs through
// the virtual routines.

#include "sales/editor/EditorDocumento.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/IstanzaEditor.h"

#include <optional>

namespace plat {
class DBCheckBox;
} // namespace plat
class CashRegister;

class TFBanco : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFBanco(QWidget *parent = nullptr); // FormCreate

    // Grid columns; no VAT column here: the stock column takes its place.
    using enum ColonnaRiga;
    static constexpr int cDeposito = cIva;

    void FitToPanel() override;
    void FormHide();
    void LayoutGrid();
    void RecalcTable() override;
    void BSalvaClick() override;                    // "&Salva"
    void BUscitaClick() override { BSalvaClick(); } // "&Salva", by its old name
    void bannullaClick();                           // "&Annulla"
    void BCassaClick();                             // "S&contrino"
    virtual void SpeedButton3Click();               // "Stam&pa"
    void SpeedButton2Click() { bEliminaClick(); }   // "Elimina"
    void IMClick();
    void CPrezzoChange();
    void ccategorieChange();
    void bclearClick();
    // Leaving the program: asks before anything typed is dropped, then saves or cancels. True
    // once the editor is closed.
    bool Lascia();
    // Loading a sale, or a register run from "S&contrino" until its sale is saved.
    bool InCorso() const;

    // State.
    bool &ShowStock = IsDisponibilita;
    double &SaleTotal = Totale;
    bool PrnBCode = false;
    double AmountTendered = 0;
    double ImpoSpe = 0;
    bool VendBanco = false;

    QLabel *lname;
    plat::DBEdit *NumFat, *datafat;
    QToolButton *BCassa, *BStampa, *bannulla;
    QToolButton *RxSpeedButton3, *RxSpeedButton2, *bclear;
    QCheckBox *IM;
    QLabel *lprezzo;
    QComboBox *CPrezzo, *ccategorie;
    QComboBox *&lookup = Lookup;
    QWidget *PUtile;
    plat::DBEdit *dbutile, *dbpezzi, *dbtotale;
    plat::DBCheckBox *isbanca;
    CashRegister *m_cassa;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The shop's own codes first, then a price label or a barcode.
    bool aggiungiCodice(const QString &testo) override;

    void apriDocumento() override;
    void documentoPronto() override;
    void colonneGriglia() override { LayoutGrid(); }
    void riempiRiga(db::Table &articolo, double quantita, int colonna) override;
    void preparaArticoli() override;

    // What the receipt editor changes.
    virtual QString tabellaRighe() const { return QStringLiteral("ARCART_D"); }
    virtual bool conReparto() const { return true; }
    // The end-of-sale code and the in-store price labels are read.
    virtual bool codiciNegozio() const { return true; }
    virtual int listino() const;
    // The price of an article for a new line; `dalPicker` when the picker chose it.
    virtual double prezzoArticolo(db::Table &articolo, bool dalPicker);
    virtual void scriviTestata();

    // The shared pieces of the set-up and the save.
    void apriTabelle();
    void proponiNuovo();
    void caricaRighe(); // the stored lines of the header's NUMREG, for a sale changed
    void finisciApertura();
    bool salvaRighe(); // lines and header in one transaction; false after the error box
    // After a save or a cancel: a new sale of a permanent till starts the next one at once.
    void chiudiVendita(bool modifica);
    bool consegnaRighe();  // what the grid still holds handed over; false after the error box
    bool venditaPronta();  // consegnaRighe, and the sale holds a line
    bool dataValida();     // the date is one; else false with the date focused
    void coloriPrezzo(int lista);
    void setComandi(bool attivi);

  private:
    void caricaCategorie();
    bool codiceSpeciale(const QString &codice); // true when the scanned code was the till's own

    int m_listaColori = 1;
    std::optional<double> m_prezzoLetto; // the price of the article being scanned
    IstanzaEditor m_istanza;
};

extern TFBanco *FBanco;
