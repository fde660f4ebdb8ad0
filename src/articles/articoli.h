#pragma once

// The article picker "Archivio Articoli": a modal list from which a document editor takes articles
// one after another. Each "Aggiungi" hands the chosen article to the editor at once through
// `Chiamante` and the picker stays open until "Uscita".
//
// The caller, before exec(): sets FormatoPrezzo (DecFormat(0)), chkconiva, SetDisponibilita (after
// CalcGiacenze(false) when the stock is shown), Listino and Chiamante.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class DBGrid;
class DBImage;
class DBMemo;
struct GridColumn;
} // namespace plat
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// Prices shown with VAT, shared with the article archive.
extern bool ConIva;

class TFArticoli : public QDialog {
    Q_OBJECT
  public:
    explicit TFArticoli(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFArticoli() override;

    QString Listino = QStringLiteral("1"); // "0" purchase price, "1".."3" the sale lists
    // Called with CodiceScelto on each choice, before the picker goes on.
    std::function<void(int CodiceScelto)> Chiamante;
    int CodiceScelto = 0;
    QString FormatoPrezzo = QStringLiteral(",0.00"); // display format of the price column
    // The stock column: width 63 and form width 673, or hidden and 609.
    void SetDisponibilita(bool visibile);

    // Opens the article card Fcartella modally: Nuovo 1 for a new article, 0 for the row copied
    // into ARTICOLO. Tests put their own in its place.
    static std::function<void(int Nuovo)> ApriCartella;

    int exec() override; // one activation, then modal
    void FormActivate();
    void ECercaChange(); // the filter
    void chkconivaClick();
    void BAggiungiClick();
    void BNuovoClick();
    void BModificaClick();
    void BUscitaClick();
    void cCategoriaChange();
    void BRimuoviCategoriaClick();

    // Texts of the computed columns for the row a cursor is on.
    QString PrezzoText(db::Table &t) const;
    double Prezzo(db::Table &t) const;

    QLineEdit *ECerca;  // description, 30
    QLineEdit *ECodice; // user code, 15
    QRadioButton *rCodice, *rDescrizione;
    QComboBox *cCategoria;
    QToolButton *BRimuoviCategoria;
    QCheckBox *chkconiva;
    QPushButton *BNuovo, *BModifica, *BAggiungi, *BUscita;
    plat::DBGrid *gArticoli;
    plat::DBMemo *DBNote;
    plat::DBImage *DBFoto;
    db::Table *TArticoli;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override; // Esc works as Uscita

  private:
    void ordina();
    void caricaCategorie();
    void colonne();
    bool deposito(db::Table &t, double &valore) const;

    db::Database *m_db;
    bool m_guardia = true;
    int m_categoria = -1; // NUMREG of the chosen category; -1 none
    int m_decimali = 2;
    bool m_migliaia = true;
    bool m_disponibilita = false;
    std::vector<plat::GridColumn> m_colonne;
};

extern TFArticoli *FArticoli;

// "Nuovo" of the article archive and the picker: the card opened for a new article, then the list
// reread.
void NuovoArticolo(db::Table &articoli);
// Their "Modifica": the article under the cursor copied into the work card (a table error shown,
// no card opened) and its card opened, then the list reread; nothing on an empty list.
void ModificaArticolo(db::Database *db, db::Table &articoli);
