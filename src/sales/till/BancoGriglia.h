#pragma once

// The grid of the till and of the receipt editor: the columns, the overlays that take an article
// by barcode, user code or description, the picker, manual entry and the category filter. It
// knows no form: the editor hands it its controls and tables and says through a few rules what
// differs between the till and the receipt.

#include <QObject>

#include <functional>
#include <vector>

namespace db {
class Table;
}
namespace plat {
class DBGrid;
}
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;

class GrigliaBanco : public QObject {
  public:
    // The columns.
    enum Colonna {
        cBarcode,
        cCodedue,
        cDescrizione,
        cMisura,
        cQuantita,
        cPrezzo,
        cSconto,
        cImporto,
        cDeposito
    };

    // What the editor decides.
    struct Regole {
        std::function<bool()> righeAmmesse; // false (after its message) when lines may not be entered yet
        // The price of an article for a new line; the flag is set when the picker chose it.
        std::function<double(db::Table &, bool)> prezzoArticolo;
        std::function<int()> listino;
        std::function<bool()> conReparto;
        // The end-of-sale code and the in-store price labels are read.
        std::function<bool()> codiciNegozio;
        std::function<void()> fineVendita; // the end-of-sale code scanned
        std::function<void()> ricalcola;
    };
    // The article cursors: by description, by user code, by barcode.
    struct Articoli {
        db::Table *perDescrizione, *perCodice, *perBarcode;
    };
    // The bar under the grid.
    struct Barra {
        QToolButton *articoli, *elimina; // "Articoli", "Elimina"
        QCheckBox *IM;
        QComboBox *CPrezzo, *ccategorie;
        QToolButton *bclear;
    };

    // Watches `griglia` and makes the overlays; `caricamento` is the editor's loading flag (no
    // overlay and no recalculation while it is raised).
    GrigliaBanco(QWidget *form, plat::DBGrid *griglia, db::Table &righe, int &caricamento,
                 const Articoli &articoli, Regole regole);
    // The bar once it is built: its commands are connected, and so are the grid and the overlays.
    void collegaBarra(const Barra &barra);

    QComboBox *lookup = nullptr;
    QComboBox *LookCodedue = nullptr;
    QLineEdit *LookUpCodice = nullptr;

    // The columns laid out for the grid's width, with the stock column when `scorta`.
    void LayoutGrid(bool scorta);
    void coloriPrezzo(int lista);
    // A new document: the article lists are read again when first needed, the categories now.
    void nuovoDocumento();
    void nascondiOverlay();

    void LookupScelto(int codice);      // a description chosen
    void LookCodedueScelto(int codice); // a user code chosen
    void LookUpCodiceInvio();           // Enter in the barcode box
    void RxSpeedButton3Click();         // "Articoli"
    void AddPicked(int codice);         // a choice of the picker
    void SpeedButton2Click();           // "Elimina"
    void IMClick();
    void ccategorieChange();
    void bclearClick();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void caricaLookup();
    void caricaCategorie();
    void piazzaOverlay();
    void invioGriglia(); // Enter in the grid: next column, or next row from the discount on
    void scegliArticolo(int codice, int colonna); // a description or user-code choice
    bool codiceSpeciale(const QString &codice);   // true when the scanned code was the till's own
    void aggiungiArticolo(db::Table &articolo, double prezzo, double quantita, int colonna);

    QWidget *m_form;
    plat::DBGrid *gvendita;
    db::Table &TElementi;
    int &Loading;
    Articoli m_articoli;
    Regole m_regole;
    Barra m_barra{};
    bool m_scorta = false;
    int m_ritorno = 0; // the column the grid goes back to after an article
    std::vector<int> m_codiciDescr, m_codiciCodedue;
    bool m_listePronte = false;
    int m_listaColori = 1;
};
