#pragma once

// The sales document editor: one form for the immediate invoice (Modo 0), the delivery note (1),
// the quote (2) and the order confirmation (3). Embedded in the main window's work panel; it
// opens by Apri (header table, new or stored, Modo), and everything else happens when it shows.
//
// The cascades the old data controls made by themselves (customer -> payment term ->
// instalments, "Abbuono" -> discount -> totals, down payment -> payment term) are explicit calls
// here; Caricamento silences every handler while the editor sets itself up or closes.

#include "sales/editor/EditorDocumento.h"
#include "sales/editor/IstanzaEditor.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/Totali.h"
#include "sales/editor/TotaliTestata.h"

#include <tuple>
#include <vector>

namespace plat {
class DBCheckBox;
class DBComboBox;
class DBLookupCombo;
} // namespace plat
class QDate;
struct DocumentoStampa;
struct PageStyle;

class TFVendPage : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFVendPage(QWidget *parent = nullptr); // FormCreate

    void FitToPanel() override;
    void FormHide();

    // Header and customer.
    void DBClienteChange();
    void bclientiClick();
    void dbsuffissoChange();
    void dbconsegnaChange();
    void dbportoChange();
    void totaliChange(); // SCONTO, SPESEI, SPESET typed
    void TabSet1Change(int t);
    void bcausaleClick();
    void baspettoClick();
    void bvettoreClick();

    // Totals.
    void RecalcTable() override;
    void RecalcIVA();
    void bAbbuonoClick();
    std::vector<RigaTotali> righeTotali();
    TestataTotali testataTotali();

    // Lines.
    void civatoClick();
    void cmanualeClick();
    void bStoricoClick();
    void cbcategoriaChange();
    void bRimuoviCategoriaClick();
    void ShowListino();

    // Tool bar.
    void BSalvaClick() override;
    bool WriteDocumentHead();
    void BAnteprimaClick();
    void BStampaClick(); // the whole print: checks, copies, the head written, the pages, the save
    void BInviaClick();
    // What the print and the preview draw of the open document, read now.
    DocumentoStampa DocumentoDaStampare(const PageStyle &stile);

    // State (read by the print and the preview).
    int Emesso = 0;
    QString Tipo;
    QString DataOggi;
    QString Listino = QStringLiteral("1");
    bool IsEsente = false;
    bool IsIvato = false;
    bool IsCalcPeso = false;
    bool IsVocisped = false;
    bool IsPrnBCode = false;

    // Header strip.
    QLabel *lname;
    plat::DBEdit *numfat, *datafat, *datacons;
    plat::DBComboBox *dbsuffisso;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bclienti;
    QLabel *ldatacons;
    QTabWidget *TabSet1;
    QWidget *plinee, *pcliente, *pspedizione;
    TPagamentoPanel *ppagamento;
    // Customer page.
    plat::DBEdit *dbaddress, *dbcap, *dbcitta, *dbprov, *dbpivacf, *dbcodfisc, *dbagente, *dbdestinazio,
        *dbdestinazi1, *dbannotaz;
    // Shipping page.
    plat::DBComboBox *dbcausale, *dbaspetto, *dbconsegna, *dbvettore, *dbporto;
    plat::DBEdit *dbdatat, *dboratr, *dbcolli, *dbpeso, *dbspesei, *dbspeset;
    QToolButton *bcausale, *baspetto, *bvettore;
    // Bottom bar.
    QWidget *putile;
    plat::DBEdit *dbutile, *dbsconto, *dbimponibile, *dbimposta, *dbtotale;
    QToolButton *bAbbuono;
    QLabel *LNetto;
    // Tool bar.
    QToolButton *BStampa, *BAnteprima, *BInvia;
    // Lines page.
    QCheckBox *cmanuale, *civato;
    QToolButton *bStorico, *bElimina, *bArticoli, *bRimuoviCategoria;
    QComboBox *cbcategoria;

  protected:
    void apriDocumento() override;
    void documentoCaricato() override;
    void colonneGriglia() override;
    void riempiRiga(db::Table &articolo, double quantita, int colonna) override;
    bool rigaAmmessa() override;
    void preparaArticoli() override;
    bool emesso() const override { return Emesso != 0; }

  private:
    void creaRighe(QWidget *page);
    void creaCliente(QWidget *page);
    void creaSpedizione(QWidget *page);
    void caricaLookup();
    void caricaCategorie();
    void caricaListe();
    void nuovaVoce(db::Table &lista, const QString &titolo, const QString &prompt, const QString &colonna);
    bool posizionaCliente(); // TClienti on the document's customer
    bool clienteScelto();
    bool nessunCliente();              // the message when no customer is chosen; true then
    bool controlliStampa(QDate &data); // date, customer and number, with their messages
    // The typed line posted and every total recomputed; false when what the grid holds could not
    // be handed over (said).
    bool preparaStampa();
    void postaRiga();
    void abilitaSpedizione();
    void salvaInTransazione();
    void scriviTestata();
    ListinoCliente listino() const;
    bool totaliScritti(); // false, with the message shown, when the header misses its totals

    // What the line grid's columns were last made from: its room, the unit and barcode widths of
    // its type, the stock and VAT options and the price list.
    std::tuple<int, int, int, bool, bool, int> m_colonneFatte{-1, 0, 0, false, false, 0};
    IstanzaEditor m_istanza;
};

extern TFVendPage *FVendPage;
