#pragma once

// The article archive "Archivio Articoli", embedded in the main window's work panel: the
// articles with three price or stock columns chosen in the configuration, filters and orders,
// and the buttons that create, edit, delete, duplicate, print and export them and open the
// inventory, the under-stock list and the history.

#include "ArchivioArticoli.h"
#include "foundation/printing/ARCPREP.h"

#include <QWidget>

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
class QRadioButton;
class QToolButton;

class TFArcArticoli : public QWidget {
    Q_OBJECT
  public:
    explicit TFArcArticoli(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFArcArticoli() override;

    void FormShow();
    void ECercaChange(); // the filter
    void cVisualizzaClick();
    void chkClick(); // "IVA inclusa" and "Prezzi Scontati"
    void BNuovoClick();
    void BModificaClick();
    void BEliminaClick();
    void BDuplicaClick();
    void BSottoscortaClick();
    void BInventarioClick();
    void BStoricoClick();
    void BEtichetteClick();
    void BGraficoClick();
    void BVenditeClick();
    void BStampaClick();
    void BEsportaClick();
    void BUscitaClick();
    // The under-stock list or the statistics were closed: redraw, recounting the stock first.
    void Notifica();
    // Starts counting the stock its column shows (AvviaGiacenze), when the column set shows one:
    // the archives menu calls it as it is shown, so at the click on ARTICOLI the count is done or
    // under way. The opening still looks at the line files and counts again what changed since.
    void ContaGiacenzeInAnticipo();

    // The price list as the list layout prints it, on the filtered table.
    TSArcForm LayoutStampa();
    VistaArticoli Vista() const { return m_vista; }

    QLineEdit *EBarcode, *ECodice, *ECerca;
    QRadioButton *rCodice, *rBarcode, *rDescrizione, *rCategorie, *rFornitori;
    QComboBox *cFornitore, *cCategoria;
    QToolButton *BRimuoviFornitore, *BRimuoviCategoria;
    QCheckBox *chkconiva, *chkscontati;
    QToolButton *BNuovo, *BModifica, *BElimina, *BGrafico, *BInventario, *BSottoscorta, *BVendite, *BStorico,
        *BEtichette, *BDuplica, *BEsporta, *BStampa, *BUscita;
    plat::DBGrid *gArticoli;
    plat::DBMemo *DBNote;
    plat::DBImage *DBFoto;
    db::Table *TArticoli;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    int insiemeColonne() const; // the column set the configuration chooses (1 to 4)
    void colonne();
    void ordina();
    void ricalcolaGiacenze();
    void mostraInPannello(QWidget *form);
    bool vuoto() const;

    db::Database *m_db;
    bool m_guardia = true;
    VistaArticoli m_vista;
    int m_larghezze[6] = {85, 85, 0, 65, 65, 65}; // kept in "Dati.ini" as the columns were left
};

extern TFArcArticoli *FArcArticoli;
